#pragma once
// Opening the carrier's reference tables of the rating directory, and the seek
// of the range tables, which are keyed by the last value of each range.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The filters of an area lookup over one country's rows, tried in order: the
// destination's city, province or postal range (any of them), then the
// country's "ALL OTHER POINTS" row, then any row of the country. Every value
// is trimmed and enters as a quoted literal, so none can change what a filter
// selects. TrimRanges compares ALLTRIM of the range fields.
std::vector<std::string> AreaFilters(std::string_view countryCode, std::string_view city, std::string_view province,
                                     std::string_view postalCode, bool TrimRanges);
// Reads the first record of the table that satisfies expr; false when none does.
bool FirstMatch(DATA4 table, const std::string &expr, const std::function<void()> &read);
