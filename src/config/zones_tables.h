#pragma once
// Opening the carrier's reference tables of the rating directory, and the seek
// of the range tables, which are keyed by the last value of each range.
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

// One table of the rating directory, open on a tag for the life of the object.
class TRatingTable {
 public:
  TRatingTable(std::string_view name, const char *tag);
  ~TRatingTable();
  TRatingTable(const TRatingTable &) = delete;
  TRatingTable &operator=(const TRatingTable &) = delete;
  DATA4 get() const { return table_; }
  operator DATA4() const { return table_; }

 private:
  DATA4 table_;
};

// "A9A 9A9" or "A9A9A9": the only codes the Canadian zone lookups accept.
bool IsCanadianPostalCode(std::string_view postalCode);

// True when the key was found or the seek stopped on the next record in key
// order: that record is the range that may hold the key.
bool SeekRange(DATA4 table, std::string_view key);
