/*
 * Converts calendar dates to day numbers, weekdays and yyyymmdd text and back, then checks the
 * replaceable clock. One table sends each date through every conversion, while a second test feeds
 * in impossible dates and malformed text and expects the output variable to stay untouched. The
 * clock override is global, so the last test clears it before reading the real date.
 */
#include "platform/dates.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Dates, DayNumbers) {
  struct {
    int y, m, d;
    double days;
    // Counts from 1 for Sunday to 7 for Saturday.
    int dayOfWeek;
    const char *ymd;
  } cases[] = {
      {1899, 12, 30, 0, 7, ""},  // day 0, a Saturday, is "no date"
      {1899, 12, 31, 1, 1, "18991231"},
      {1899, 12, 29, -1, 6, "18991229"},
      {1900, 3, 1, 61, 5, "19000301"},
      {2000, 2, 29, 36585, 3, "20000229"},
      {2024, 2, 29, 45351, 5, "20240229"},
      {2026, 12, 19, 46375, 7, "20261219"},
      {1, 1, 1, -693593, 2, "00010101"},
      {9999, 12, 31, 2958465, 6, "99991231"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ymd);
    // Matches no row, so an encode that returned true without writing would be noticed.
    TDateTime date = -1e9;
    ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, date));
    EXPECT_EQ(date, c.days);
    int y, m, d;
    // The time of day does not move the date (before day 0 the fraction counts away from it).
    DecodeDate(date < 0 ? date - 0.75 : date + 0.75, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    EXPECT_EQ(DayOfWeek(date), c.dayOfWeek);
    EXPECT_EQ(DateToYmd(date), c.ymd);
    // Day 0 has empty text, which YmdToDate refuses, so that row skips the way back.
    if (*c.ymd) {
      TDateTime back = 0;
      ASSERT_TRUE(YmdToDate(c.ymd, back));
      EXPECT_EQ(back, c.days);
    }
  }
}

TEST(Dates, InvalidDates) {
  const int bad[][3] = {{2023, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1}, {2024, 1, 0}, {0, 1, 1}, {1900, 2, 29}};
  for (const auto &b : bad) {
    TDateTime out = 123;
    EXPECT_FALSE(IsValidDate(b[0], b[1], b[2]));
    EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], out));
    EXPECT_EQ(out, 123);
  }
  for (const char *text : {"", "2024022", "202402290", "2024-2-1", "abcd0512", "20241301", "20230229"}) {
    SCOPED_TRACE(text);
    TDateTime out = 123;
    EXPECT_FALSE(YmdToDate(text, out));
    EXPECT_EQ(out, 123);
  }
  EXPECT_EQ(DateToYmd(1e12), "");
}

TEST(Dates, InjectedClock) {
  SetClockForTests([] { return 45351.625; });
  EXPECT_EQ(Now(), 45351.625);
  // The fraction .625 is 15:00, and Today drops it.
  EXPECT_EQ(Today(), 45351);
  SetClockForTests(nullptr);
  const TDateTime real = Today();
  EXPECT_GT(real, 45000);  // a date of this century
  EXPECT_EQ(real, static_cast<double>(static_cast<int64_t>(real)));
}

}  // namespace
