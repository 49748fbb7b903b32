/*
 * Converts between calendar dates and day numbers, and supplies the current time. Encoding and
 * decoding both go through days since 1970, shifted by kEpochOffset to the platform's day 0. Dates
 * outside years 1 to 9999 are refused on the way in and give zeros or an empty text on the way
 * out. Now and Today share one replaceable clock, guarded by a mutex.
 */
#include "platform/dates.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the year before, so a leap day is the last day of its
  // year and shifts no other month.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int &year, int &month, int &day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days, so that the last day of a 4, 100 or 400 year cycle
  // does not spill into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March as 0: 9 is December, and 10 is January of the following year.
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(yoe + era * 400 + (month <= 2));
}

// This is -25569, so subtracting it turns 1970-01-01 into day 25569.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 of the platform

// Day numbers of years 1..9999, the platform's range.
bool InRange(TDateTime date) {
  // Truncated first, so a time of day on the last date, such as 2958465.75, is still in range.
  return std::isfinite(date) && std::trunc(date) >= -693593.0 && std::trunc(date) <= 2958465.0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

TDateTime RealNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  const double days = double(DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - kEpochOffset);
  return days + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

std::mutex gClockMutex;
std::function<TDateTime()> gClock;

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime &out) {
  if (!IsValidDate(year, month, day)) return false;
  out = double(DaysFromCivil(year, month, day) - kEpochOffset);
  return true;
}

void DecodeDate(TDateTime date, int &year, int &month, int &day) {
  if (!InRange(date)) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(int64_t(std::trunc(date)) + kEpochOffset, year, month, day);
}

int DayOfWeek(TDateTime date) {
  if (!InRange(date)) return 0;
  const int64_t d = int64_t(std::trunc(date));
  // Adding 13 keeps the sum positive for days before day 0: day -1 gives 12 % 7 + 1 = 6, a Friday,
  // and day 0 gives 7.
  return int(((d % 7) + 13) % 7) + 1;  // day 0 was a Saturday
}

std::string DateToYmd(TDateTime date) {
  if (date == 0 || !InRange(date)) return {};
  int y, m, d;
  DecodeDate(date, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

bool YmdToDate(std::string_view text, TDateTime &out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() != 8) return false;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v[i] = text[i] - '0';
  }
  const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  return TryEncodeDate(year, v[4] * 10 + v[5], v[6] * 10 + v[7], out);
}

TDateTime Now() {
  std::function<TDateTime()> clock;
  {
    std::lock_guard<std::mutex> lock(gClockMutex);
    // Copied under the lock but called outside it, so a clock function may itself call
    // SetClockForTests without a deadlock.
    clock = gClock;
  }
  return clock ? clock() : RealNow();
}

TDateTime Today() { return std::trunc(Now()); }

void SetClockForTests(std::function<TDateTime()> clock) {
  std::lock_guard<std::mutex> lock(gClockMutex);
  gClock = std::move(clock);
}

}  // namespace platform
