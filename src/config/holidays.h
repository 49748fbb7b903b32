#pragma once
// Holidays of a province and country from the carrier's HOLIDAY table, and
// business days. The plain forms read the table in the settings' rating
// directory; the ...In forms take the directory.
#include <string_view>

#include "platform/dates.h"

bool IsHoliday(std::string_view province, std::string_view country, TDateTime date);
// The first date after `date` that is neither a weekend day nor a holiday.
TDateTime NextBusinessDay(std::string_view province, std::string_view country, TDateTime date);

bool IsHolidayIn(std::string_view ratingDir, std::string_view province, std::string_view country, TDateTime date);
TDateTime NextBusinessDayIn(std::string_view ratingDir, std::string_view province, std::string_view country,
                            TDateTime date);
