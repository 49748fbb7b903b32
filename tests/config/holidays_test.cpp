#include <gtest/gtest.h>

#include <memory>

#include "config/holidays.h"
#include "config/messages_test_host.h"
#include "config/settings.h"
#include "platform/dates.h"

namespace {

TDateTime Ymd(const char *text) {
  TDateTime d = 0;
  EXPECT_TRUE(platform::YmdToDate(text, d)) << text;
  return d;
}

class HolidaysTest : public ::testing::Test {
 protected:
  void SetUp() override { UseTestDatabase(); }
  std::string Dir() { return FixtureHost("holidays") + "/ZNRT"; }
};

TEST_F(HolidaysTest, NextBusinessDaySkipsWeekendsAndTheHolidaysThatApply) {
  struct Case {
    const char *province, *country, *from, *expected;
  } cases[] = {
      {"ON", "CA", "20240515", "20240516"},  // a plain weekday
      {"ON", "CA", "20240517", "20240521"},  // Friday, then a "*C" Monday
      {"NY", "US", "20240517", "20240520"},  // "*C" is not a US holiday
      {"ON", "CA", "20240524", "20240527"},  // "*U" is not a Canadian holiday
      {"NY", "US", "20240524", "20240528"},
      {"PR", "PR", "20240524", "20240528"},  // "*U" covers PR as well
      {"QC", "CA", "20240531", "20240603"},  // an "ON" row is not a QC holiday
      {"ON", "CA", "20240531", "20240604"},
      {"on", "CA", "20240531", "20240603"},  // provinces compare exactly
      {"QC", "CA", "20240621", "20240625"},
      {"BC", "XX", "20240628", "20240702"},  // "**" applies everywhere
      {"ON", "CA", "20240705", "20240708"},  // a Saturday holiday is just a weekend day
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.province) + "/" + c.country + " after " + c.from);
    EXPECT_EQ(platform::DateToYmd(NextBusinessDayIn(Dir(), c.province, c.country, Ymd(c.from))), c.expected);
  }
}

TEST_F(HolidaysTest, IsHolidayMatchesDateAndProvinceRules) {
  EXPECT_TRUE(IsHolidayIn(Dir(), "MB", "CA", Ymd("20240520")));
  EXPECT_FALSE(IsHolidayIn(Dir(), "MB", "CA", Ymd("20240521")));
  EXPECT_FALSE(IsHolidayIn(Dir(), "NY", "US", Ymd("20240520")));
  EXPECT_TRUE(IsHolidayIn(Dir(), "ON", "CA", Ymd("20240706")));
  // A pickup date is a business day exactly when it follows from the day before.
  TDateTime monday = Ymd("20240520");
  EXPECT_NE(NextBusinessDayIn(Dir(), "ON", "CA", monday - 1), monday);
  EXPECT_EQ(NextBusinessDayIn(Dir(), "NY", "US", monday - 1), monday);
}

TEST_F(HolidaysTest, WithoutTheTableEveryWeekdayIsABusinessDay) {
  std::string none = Dir() + "/missing";
  EXPECT_FALSE(IsHolidayIn(none, "ON", "CA", Ymd("20240701")));
  EXPECT_EQ(platform::DateToYmd(NextBusinessDayIn(none, "ON", "CA", Ymd("20240628"))), "20240701");
}

TEST_F(HolidaysTest, PlainFormsReadTheSettingsRatingDirectory) {
  TSystemSettings settings(FixtureHost("holidays") + "/TOLVARIN.INI", false);
  TSystemSettings *previous = SystemSettings;
  SystemSettings = &settings;
  EXPECT_TRUE(IsHoliday("ON", "CA", Ymd("20240603")));
  EXPECT_EQ(platform::DateToYmd(NextBusinessDay("ON", "CA", Ymd("20240531"))), "20240604");
  SystemSettings = previous;
}

}  // namespace
