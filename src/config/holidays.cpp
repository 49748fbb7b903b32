/*
 * Tells holidays by scanning the HOLIDAY table row by row, and finds the next business day by
 * trying one day after another with that scan. The plain forms read the directory through
 * SystemSettings, so it must be set before they are called.
 */
#include "config/holidays.h"

#include <cmath>
#include <string>

#include "config/settings.h"
#include "platform/xbase/table_access.h"

namespace {

// A row counts for its own province, for everyone with "**", for Canada with "*C", and for US and
// PR with "*U".
bool RowApplies(std::string_view prov, std::string_view province, std::string_view country) {
  return prov == province || prov == "**" || (country == "CA" && prov == "*C") ||
         ((country == "US" || country == "PR") && prov == "*U");
}

}  // namespace

bool IsHolidayIn(std::string_view ratingDir, std::string_view province, std::string_view country,
                 TDateTime date) {
  // The host's table has no tag for this lookup, so the rows are scanned.
  DATA4 table = mOpen(CodeBaseHandle, std::string(ratingDir) + "\\HOLIDAY", nullptr);
  // The time of day is dropped on both sides, so 45000.75 matches a row dated 45000.
  double day = std::floor(date);
  bool holiday = false;
  for (int rc = d4top(table); rc == r4success && !holiday; rc = d4skip(table, 1))
    holiday = std::floor(dtfetch(table, "DAT_E")) == day && RowApplies(fetch(table, "PROV"), province, country);
  d4close(table);
  return holiday;
}

TDateTime NextBusinessDayIn(std::string_view ratingDir, std::string_view province, std::string_view country,
                            TDateTime date) {
  // Starts one day on, so the given date is not itself an answer; its time of day carries over
  // into the result.
  TDateTime d = date + 1;
  for (;;) {
    // Days 1 and 7 are the weekend.
    int dow = platform::DayOfWeek(d);
    // The weekend test comes first, so the table is read for weekdays only.
    if (dow != 1 && dow != 7 && !IsHolidayIn(ratingDir, province, country, d)) return d;
    d += 1;
  }
}

bool IsHoliday(std::string_view province, std::string_view country, TDateTime date) {
  return IsHolidayIn(SystemSettings->RatingDir, province, country, date);
}

TDateTime NextBusinessDay(std::string_view province, std::string_view country, TDateTime date) {
  return NextBusinessDayIn(SystemSettings->RatingDir, province, country, date);
}
