// The after-save updates of a printed shipment: trackout.txt byte for byte and
// the customers' last-used dates.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <locale>
#include <memory>
#include <string>

#include "orders/after_save_updates.h"
#include "orders/tracking_output.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/temp_dir.h"

namespace {

// Runs the after-save step on the tables of a built host and checks its two results, the lines in
// trackout.txt and the LAST_USED dates of the customers. A test calls Use to write the settings
// and load them, then Saved with a shipment id, and then compares the file or asks StampOf. The
// clock is replaced by a counter shared through readings, so a stamp tells both that it was made
// and in which order.
class TrackOut : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    host = BuildHost("printing/trackout");
    ASSERT_FALSE(host.empty());
    out = host + "/out";
    std::filesystem::create_directories(out);
    // Every reading of the clock is the next day, so that each stamp shows which reading it took.
    ASSERT_TRUE(platform::TryEncodeDate(2026, 12, 19, firstDay));
    // The first reading gives firstDay itself and the next one firstDay + 1, so StampOf counts
    // from 0.
    platform::SetClockForTests([this] { return firstDay + readings++; });
  }
  void TearDown() override {
    // The test clock holds a pointer to this fixture, so it must be removed before the fixture
    // goes.
    platform::SetClockForTests({});
    settings.reset();
  }
  void Use(std::vector<IniSetting> values = {}) {
    // The defaults go in front of the caller's values; a test that gives TrackOutPath again relies
    // on the later entry being the one in force.
    values.insert(values.begin(), {{"System Directories", "Data", host + "/"},
                                   {"System Directories", "Rating", host + "/ZNRT"},
                                   {"System Directories", "Customer", host + "/"},
                                   {"AutoImport", "TrackOutPath", out}});
    ASSERT_TRUE(WriteIniSettings(host + "\\TOLVARIN.INI", values));
    settings = std::make_unique<ScopedSettings>(host + "\\TOLVARIN.INI", false);
    readings = 0;  // the settings object may have read the clock
  }
  void Saved(int32_t id) { AfterShipmentSaved(host + "\\SHIPMENT", host + "\\PACKAGE", id); }
  std::string Written() const { return ReadFile(out + "/trackout.txt"); }
  bool Exists() const { return std::filesystem::exists(out + "/trackout.txt"); }
  // Days after the first reading of the clock; -1 for the fixture's old date.
  int StampOf(const char *customer) const {
    CODE4 db = CodeBaseHandle;
    DATA4 t = mOpen(db, host + "\\CUSTOMER", "CUST_ID");
    // A customer that is not found gives -99, which matches no expected value, so a missing row
    // cannot pass for an unstamped one.
    int day = -99;
    if (d4seek(t, customer) == r4success) {
      const TDateTime stamp = dtfetch(t, "LAST_USED");
      day = stamp < firstDay ? -1 : static_cast<int>(stamp - firstDay);
    }
    d4close(t);
    return day;
  }
  void SetText(int32_t id, const char *field, std::string_view value) {
    DATA4 t = mOpen(CodeBaseHandle, host + "\\SHIPMENT", "SHIPMENTID");
    ASSERT_EQ(d4seekDouble(t, id), r4success);
    ASSERT_TRUE(replace(t, field, value));
    d4close(t);
  }

  std::string host, out;
  TDateTime firstDay = 0;
  int readings = 0;
  std::unique_ptr<ScopedSettings> settings;
};

// The accented letters are single bytes, not UTF-8, and the quote inside 5" tube is written as it
// stands, not doubled. Text is in quotes and numbers are bare; 13.13 is the same on the three
// lines, while the last two numbers differ by package.
const std::string kShipmentOne =
    "\"PO-1\",\"Z11\",\"5\" tube\",1,3,\"EXPRESS\",\"Soci\xE9t\xE9 G\xE9n\xE9rale\",\"1 Main St\",13.13,2.3,0.0\r\n"
    "\"PO-1\",\"Z12\",\"5\" tube\",2,3,\"EXPRESS\",\"Soci\xE9t\xE9 G\xE9n\xE9rale\",\"1 Main St\",13.13,10.0,12.5\r\n"
    "\"PO-1\",\"Z13\",\"5\" tube\",3,3,\"EXPRESS\",\"Soci\xE9t\xE9 G\xE9n\xE9rale\",\"1 Main St\",13.13,0.5,1.0\r\n";

TEST_F(TrackOut, AThreePackageShipmentGivesThreeLinesAndStampsEachCustomerOnce) {
  Use();
  Saved(1);
  EXPECT_EQ(Written(), kShipmentOne);
  // Ship-to C1 first, then sold-to C2; the bill-to is C2 again and is not stamped twice.
  EXPECT_EQ(StampOf("C1"), 0);
  EXPECT_EQ(StampOf("C2"), 1);
  EXPECT_EQ(StampOf("C3"), -1);
  Saved(3);  // ship-to, sold-to and bill-to all C3: one stamp
  EXPECT_EQ(StampOf("C3"), 2);
  // Two stamps for shipment 1 and one for shipment 3 make three, so writing the tracking lines
  // took no reading of the clock.
  EXPECT_EQ(readings, 3);
}

TEST_F(TrackOut, NoServiceNameForFreightOrAnUnknownCodeAndNoLineBreakInsideALine) {
  Use();
  WriteFile(out + "/trackout.txt", "earlier line\r\n");
  // The length of 14 is given because the text holds a NUL, which would otherwise end it after the
  // 9. CR, LF and NUL each become one blank, hence the two blanks before the 9 in the expected
  // line.
  SetText(3, "st_addr1", std::string_view("Unit 4\r\n9\0Side", 14));
  Saved(2);
  Saved(3);
  EXPECT_EQ(Written(),
            "earlier line\r\n"
            "\"PO-2\",\"Z21\",\"\",1,1,\"\",\"Freight Co\",\"9 Dock Rd\",100.00,150.5,0.0\r\n"
            "\"PO-3\",\"Z31\",\"\",1,1,\"\",\"Third Ltd\",\"Unit 4  9 Side\",1.00,1.0,1.0\r\n");
}

TEST_F(TrackOut, NumbersKeepTheirPointInAFrenchLocale) {
  // The machine may have no French locale installed; one is built for the test.
  TempDir locales;
  const std::string build = "localedef -i fr_CA -f UTF-8 " + locales.path() + "/fr_CA.UTF-8 >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0) GTEST_SKIP() << "no French locale can be built here";
  // LOCPATH must be set before the locale is asked for by name. Both the C and the C++ locale are
  // switched, so a number formatted by either would show a decimal comma, which would also split
  // the field.
  setenv("LOCPATH", locales.path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "fr_CA.UTF-8"), nullptr);
  const std::locale previous = std::locale::global(std::locale("fr_CA.UTF-8"));
  Use();
  Saved(1);
  std::locale::global(previous);
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(Written(), kShipmentOne);
}

TEST_F(TrackOut, NothingIsWrittenWithoutTheOutputTheShipmentOrItsPackages) {
  struct Case {
    const char *what;
    std::vector<IniSetting> ini;
    int32_t id;
    int stampsOfC3;  // clock readings taken
  };
  for (const Case &c : std::vector<Case>{
           {"tracking output off: customers still stamped", {{"AutoImport", "TrackOut", "0"}}, 3, 1},
           {"no tracking output folder", {{"AutoImport", "TrackOutPath", ""}}, 3, 1},
           {"a folder that does not exist", {{"AutoImport", "TrackOutPath", host + "/missing"}}, 3, 1},
           {"a shipment without packages", {}, 4, 1},
           {"a shipment not in the table", {}, 99, 0},
       }) {
    SCOPED_TRACE(c.what);
    // The fixture is torn down and set up again for each case, because the earlier ones stamp C3
    // and the last case expects its old date.
    TearDown();
    SetUp();
    Use(c.ini);
    Saved(c.id);
    EXPECT_FALSE(Exists());
    EXPECT_FALSE(std::filesystem::exists(host + "/missing"));
    // The stamps do not depend on the tracking output: C3 is stamped even when no line can be
    // written, and only a shipment missing from the table leaves it alone.
    EXPECT_EQ(readings, c.stampsOfC3);
    EXPECT_EQ(StampOf("C3"), c.stampsOfC3 ? 0 : -1);
  }
}

TEST_F(TrackOut, ALineThatCannotBeWrittenIsLoggedOncePerRun) {
  TempDir logs;
  setenv("ORDERS_LOG", (logs / "log.txt").c_str(), 1);
  const auto logged = [&] {
    const std::string log = ReadFile(logs / "log.txt");
    size_t count = 0;
    for (size_t at = log.find("Tracking output not written"); at != std::string::npos;
         at = log.find("Tracking output not written", at + 1))
      ++count;
    return count;
  };
  Use({{"AutoImport", "TrackOutPath", host + "/missing"}});
  platform::StartLogRun();
  Saved(1);  // three packages, three lines lost
  Saved(2);
  // Four lines are lost in this run, three of shipment 1 and one of shipment 2, yet the log names
  // the failure once.
  EXPECT_EQ(logged(), 1u);
  platform::StartLogRun();  // the next run
  Saved(2);
  // The count covers the whole log, so 2 is the entry of the first run plus one for the new run.
  EXPECT_EQ(logged(), 2u);
  unsetenv("ORDERS_LOG");
}

}  // namespace
