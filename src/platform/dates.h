#pragma once
// The platform's date: days since 30 December 1899 as a 64-bit float,
// the whole part being the date. 0 also stands for "no date".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

using TDateTime = double;

namespace platform {

bool IsValidDate(int year, int month, int day);
// False (and out untouched) when the pieces form no date.
bool TryEncodeDate(int year, int month, int day, TDateTime &out);
void DecodeDate(TDateTime date, int &year, int &month, int &day);
int DayOfWeek(TDateTime date);  // 1 Sunday .. 7 Saturday, as the platform counts

// "yyyymmdd"; a 0 date gives "".
std::string DateToYmd(TDateTime date);
// "yyyymmdd" to a date; false for text that is not a valid date.
bool YmdToDate(std::string_view text, TDateTime &out);

// Today's date from one clock. Tests inject a fixed day.
TDateTime Today();
TDateTime Now();
void SetClockForTests(std::function<TDateTime()> clock);  // empty restores the real clock

}  // namespace platform
