/*
 * Opens rating tables and finds rows in them in two ways: by a seek on range ends, and by filter
 * expressions. AreaFilters only builds the filter texts; FirstMatch runs one of them over an open
 * table and lets a callback read the record. Callers try the texts in order and stop at the first
 * match, so that order decides which row wins.
 */
#include "config/zones_tables.h"

#include "config/postal_codes.h"
#include "config/settings.h"
#include "platform/utility.h"

// SystemSettings must be loaded before a table is constructed, since the path comes from it.
TRatingTable::TRatingTable(std::string_view name, const char *tag)
    : table_(mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\" + std::string(name), tag)) {}

TRatingTable::~TRatingTable() { d4close(table_); }

bool SeekRange(DATA4 table, std::string_view key) {
  int rc = d4seek(table, key);
  // With range ends "B9" and "H9", the key "C1" stops at "H9". That range may still start after
  // the key, so the caller has to compare its start.
  return rc == r4success || rc == r4after;
}

bool IsCanadianPostalCode(std::string_view postalCode) {
  return MatchesPostalMask(postalCode, "A9A 9A9") || MatchesPostalMask(postalCode, "A9A9A9");
}

namespace {
std::string Equals(const char *field, std::string_view value) { return std::string(field) + " = " + XbLiteral(value); }
const char *const kAllOtherPoints = "ALL OTHER POINTS";
}  // namespace

std::vector<std::string> AreaFilters(std::string_view countryCode, std::string_view cityIn, std::string_view provinceIn,
                                     std::string_view postalCodeIn, bool TrimRanges) {
  const std::string postalCode = util::Trim(postalCodeIn);
  const std::string city = util::Trim(cityIn);
  const std::string province = util::Trim(provinceIn);
  std::vector<std::string> alternatives;
  if (!city.empty()) alternatives.push_back(Equals("city", city));
  if (!province.empty()) alternatives.push_back(Equals("prov_state", province));
  if (!postalCode.empty()) {
    const std::string from = TrimRanges ? "ALLTRIM(post_from)" : "post_from";
    const std::string to = TrimRanges ? "ALLTRIM(post_to)" : "post_to";
    alternatives.push_back(from + " <= " + XbLiteral(postalCode) + " .and. " + to + " >= " + XbLiteral(postalCode));
  }
  // Without this, three blank inputs would leave empty parentheses in the first filter.
  if (alternatives.empty()) alternatives.push_back(Equals("prov_state", kAllOtherPoints));
  std::string any;
  // The range test needs no parentheses of its own, because .and. binds tighter than .or. in these
  // expressions.
  for (const std::string &a : alternatives) any += (any.empty() ? "" : " .or. ") + a;

  const std::string country = Equals("c_code", util::Trim(countryCode));
  return {country + " .and. (" + any + ")", country + " .and. " + Equals("prov_state", kAllOtherPoints), country};
}

bool FirstMatch(DATA4 table, const std::string &expr, const std::function<void()> &read) {
  RELATE4 relation = relate4init(table);
  bool found = relate4querySet(relation, expr) == 0 && relate4top(relation) == 0;
  // The callback runs before the relation is freed, while the table is on the matching record. A
  // refused expression ends like one without a match: no read, and false.
  if (found) read();
  relate4free(relation, 0);
  return found;
}
