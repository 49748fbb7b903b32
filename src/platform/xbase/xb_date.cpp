/*
 * Converts calendar dates to and from Julian day numbers with integer arithmetic, and to and from
 * eight-digit text. Parsing validates the text before applying the calendar formula; formatting
 * runs the inverse and turns unusable day numbers into blanks. No state is shared, so calls may
 * come in any order.
 */
#include "platform/xbase/xb_date.h"

#include <cstdio>

namespace xbase {

int64_t JdnFromYmd(int year, int month, int day) {
  // Proleptic Gregorian calendar (Fliegel and Van Flandern).
  int64_t a = (14 - month) / 12;
  // Years are counted from March, so the leap day falls last: a is 1 for January and February,
  // else 0. For 1899-12-30, y = 6699 and m = 9, giving 2415019.
  int64_t y = static_cast<int64_t>(year) + 4800 - a;
  int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void YmdFromJdn(int64_t jdn, int &year, int &month, int &day) {
  int64_t a = jdn + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * d / 4;
  int64_t m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

bool ParseYmd(std::string_view text, int64_t &jdn) {
  if (text.size() != 8) return false;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v[i] = text[i] - '0';
  }
  int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  int month = v[4] * 10 + v[5];
  int day = v[6] * 10 + v[7];
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Reached only with a valid date, so a failed parse leaves the caller's jdn unchanged.
  jdn = JdnFromYmd(year, month, day);
  return true;
}

std::string FormatYmd(int64_t jdn) {
  if (jdn <= 0) return std::string(8, ' ');
  int y, m, d;
  YmdFromJdn(jdn, y, m, d);
  if (y < 0 || y > 9999) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

int64_t JdnOfDouble(double jdn) {
  // Written as a negation so that NaN also gives 0; the upper limit keeps the cast in range.
  if (!(jdn > 0) || jdn > 1e8) return 0;
  return static_cast<int64_t>(jdn);
}

}  // namespace xbase
