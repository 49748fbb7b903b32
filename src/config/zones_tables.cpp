#include "config/zones_tables.h"

#include "config/postal_codes.h"
#include "config/settings.h"

TRatingTable::TRatingTable(std::string_view name, const char *tag)
    : table_(mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\" + std::string(name), tag)) {}

TRatingTable::~TRatingTable() { d4close(table_); }

bool SeekRange(DATA4 table, std::string_view key) {
  int rc = d4seek(table, key);
  return rc == r4success || rc == r4after;
}

bool IsCanadianPostalCode(std::string_view postalCode) {
  return MatchesPostalMask(postalCode, "A9A 9A9") || MatchesPostalMask(postalCode, "A9A9A9");
}
