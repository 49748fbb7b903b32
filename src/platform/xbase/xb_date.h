#pragma once
// Dates inside the engine are Julian day numbers (0 = empty date), the value
// that date keys hold; D fields store "yyyymmdd".
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

constexpr int64_t kJdnOfDayZero = 2415019;  // 1899-12-30, the platform's day 0

int64_t JdnFromYmd(int year, int month, int day);
void YmdFromJdn(int64_t jdn, int &year, int &month, int &day);
// "yyyymmdd" to a day number; false for text that is no valid date.
bool ParseYmd(std::string_view text, int64_t &jdn);
// "yyyymmdd", or 8 blanks for 0.
std::string FormatYmd(int64_t jdn);
// A computed day number as an integer: 0 for none, NaN or out of every calendar.
int64_t JdnOfDouble(double jdn);

}  // namespace xbase
