// Setting parameters over real INI files: reads, caching, writes, and the
// rate-file check.
#include "config/setting_params.h"

#include <gtest/gtest.h>

#include "platform/dates.h"
#include "settings_test_support.h"

using settings_test::Folder;

namespace {

// Builds expected dates with the platform's own encoder, so they compare exactly with what a
// parameter returns. An impossible date marks the test as failed and gives 0.
TDateTime Ymd(int y, int m, int d) {
  TDateTime out = 0;
  EXPECT_TRUE(platform::TryEncodeDate(y, m, d, out));
  return out;
}

}  // namespace

// Any integer other than 0 counts as true, so 2 and -1 do too. Text that is no integer, an empty
// value and a missing key all give the default, which is why "yes" is tried with both defaults.
TEST(SettingParams, BooleanReadsIntegersOnly) {
  struct {
    const char *line;  // nullptr: key missing
    bool def;
    bool expected;
  } cases[] = {
      {"K=1", false, true},   {"K=0", true, false},   {"K=2", false, true}, {"K=-1", false, true},
      {"K=yes", false, false}, {"K=yes", true, true},  {"K=", true, true},   {nullptr, true, true},
      {nullptr, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line ? c.line : "(missing)");
    Folder dir;
    platform::TIniFile ini(dir.Write("t.ini", std::string("[S]\n") + (c.line ? c.line : "") + "\n"));
    // Section and key are given in lower case while the file has "S" and "K", so the lookup must
    // ignore case.
    TBooleanParam p(&ini, "s", "k", c.def);
    EXPECT_EQ(p.GetValue(), c.expected);
  }
}

TEST(SettingParams, ValuesAreCachedAfterTheFirstRead) {
  Folder dir;
  const std::string file = dir.Write("t.ini", "[S]\nB=1\nI=7\nT=abc\n");
  platform::TIniFile ini(file);
  TBooleanParam b(&ini, "S", "B", false);
  TIntegerParam i(&ini, "S", "I", 0);
  TStringParam t(&ini, "S", "T", "");
  // Binding a parameter does not read the file; the first GetValue does, and sets Loaded.
  EXPECT_FALSE(b.Loaded);
  EXPECT_TRUE(b.GetValue());
  EXPECT_EQ(i.GetValue(), 7);
  EXPECT_EQ(t.GetValue(), "abc");
  dir.Write("t.ini", "[S]\nB=0\nI=8\nT=xyz\n");  // another program changes the file
  // All three still give their first values. Code that holds a parameter therefore does not see
  // changes that another program makes to the file during a run.
  EXPECT_TRUE(b.GetValue());
  EXPECT_EQ(i.GetValue(), 7);
  EXPECT_EQ(t.GetValue(), "abc");
}

TEST(SettingParams, IntegerSetterLeavesTheFileAlone) {
  Folder dir;
  // Written with CRLF line ends and compared as whole text below, so even a rewrite that kept the
  // value but changed the layout would show.
  const std::string text = "[S]\r\nN=3\r\n";
  const std::string file = dir.Write("t.ini", text);
  platform::TIniFile ini(file);
  TIntegerParam n(&ini, "S", "N", 0);
  // The setter also marks the parameter as loaded. Otherwise the next GetValue would read the 3
  // from the file over the 5.
  n.SetValue(5);
  EXPECT_TRUE(n.Loaded);
  EXPECT_EQ(n.GetValue(), 5);
  EXPECT_EQ(ReadFile(file), text);
}

TEST(SettingParams, WritingSettersWriteAtOnce) {
  Folder dir;
  const std::string file = dir.Write("t.ini", "[S]\n");
  platform::TIniFile ini(file);
  TBooleanParam b(&ini, "S", "B", true);
  TStringParam t(&ini, "S", "T", "");
  TDateParam d(&ini, "S", "D", 0);
  TResellerPOSModeParam pos(&ini, "System Settings", "Reseller POS Mode", 0);
  EXPECT_TRUE(b.SetValue(false));
  EXPECT_TRUE(t.SetValue("C:\\IMPORT"));
  EXPECT_TRUE(d.SetValue(Ymd(2024, 3, 9)));
  EXPECT_TRUE(pos.SetValue(2));
  // A second TIniFile reads the file back, so the values checked are those on disk and not
  // something held by the first object or the parameters.
  platform::TIniFile check(file);
  EXPECT_EQ(check.ReadString("S", "B", ""), "0");
  EXPECT_EQ(check.ReadString("S", "T", ""), "C:\\IMPORT");
  // Dates are stored as eight digits with month and day padded: 9 March 2024 becomes 20240309, the
  // form that the date test below reads in pieces.
  EXPECT_EQ(check.ReadString("S", "D", ""), "20240309");
  EXPECT_EQ(check.ReadString("System Settings", "Reseller POS Mode", ""), "2");
  EXPECT_FALSE(b.GetValue());
  EXPECT_EQ(pos.GetValue(), 2);
}

// Only the low byte is kept: 257 is 256 + 1 and reads as 1. Text that is no number and a missing
// key give 0, even though 5 is bound as the default.
TEST(SettingParams, CodesReadALowByteWithDefaultZero) {
  struct {
    const char *line;
    uint8_t expected;
  } cases[] = {{"Mode=1", 1}, {"Mode=257", 1}, {"Mode=x", 0}, {"", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    Folder dir;
    platform::TIniFile ini(dir.Write("t.ini", std::string("[System Settings]\n") + c.line + "\n"));
    TModeParam mode(&ini, "System Settings", "Mode", 5);  // the bound default is not used
    EXPECT_EQ(mode.GetValue(), c.expected);
  }
}

// The text is cut into four, two and two characters, and each piece is converted by itself.
// 2024xx15 gives year 2024, month 1, day 15, so bad characters do not lead to the default. Pieces
// that are numbers but form no date do, as in 20230229.
TEST(SettingParams, DatesFromTheirPieces) {
  // Differs from all dates that the other rows expect, so a fallback to the default cannot pass
  // for a parsed date.
  const TDateTime def = Ymd(2023, 7, 1);
  struct {
    const char *line;
    TDateTime expected;
  } cases[] = {
      {"", def},                        // missing key
      {"D=20240229", Ymd(2024, 2, 29)},  // leap day
      {"D=abcd0512", Ymd(1, 5, 12)},     // a piece that is no number counts as 1
      {"D=2024xx15", Ymd(2024, 1, 15)},
      {"D=20241301", def},  // numbers, but no date
      {"D=20240431", def},
      {"D=20230229", def},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    Folder dir;
    platform::TIniFile ini(dir.Write("t.ini", std::string("[Shipments Setup]\n") + c.line + "\n"));
    TDateParam d(&ini, "Shipments Setup", "D", def);
    EXPECT_EQ(d.GetValue(), c.expected);
  }
}

TEST(SettingParams, RateSourceFollowsTheRateFiles) {
  // Every combination of the three files, for each code the key may hold.
  const char *combos[] = {"", "P", "N", "M", "PN", "PM", "NM", "PNM"};
  // The row is the code in the file and the column the entry of combos at the same index, so the
  // two must keep their order. Key 1 with P and M present but no N gives 2; key 0 with N and M
  // gives 1.
  const int expected[3][8] = {
      {0, 0, 1, 0, 0, 0, 1, 0},  // key 0
      {0, 0, 1, 0, 1, 2, 1, 1},  // key 1
      {0, 0, 1, 0, 0, 2, 2, 2},  // key 2 (only NRATES: NRATES on every read)
  };
  struct Case {
    int key;
    const char *files;  // P, N, M: PRATES, NRATES, MRATES present
    int expected;
  };
  std::vector<Case> cases;
  // Three keys by eight combinations make 24 cases, and the code above the known range makes 25.
  for (int key = 0; key < 3; ++key)
    for (int i = 0; i < 8; ++i) cases.push_back({key, combos[i], expected[key][i]});
  cases.push_back({5, "", 5});  // above 2: unchanged
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " files " << c.files);
    Folder dir;
    const std::string text = "[System Settings]\r\nVisual Rate Source=" + std::to_string(c.key) + "\r\n";
    const std::string file = dir.Write("t.ini", text);
    const std::string rating = dir.HostPath("ZNRT");
    // One letter creates one empty file. The names are written in mixed case, so finding them must
    // not depend on the spelling, and their content plays no part.
    for (const char *f = c.files; *f; ++f)
      dir.Write(std::string("ZNRT/") + (*f == 'P' ? "PRATES.DBF" : *f == 'N' ? "nrates.dbf" : "MRATES.DBF"), "");
    platform::TIniFile ini(file);
    TRateSourceParam source(&ini, "System Settings", "Visual Rate Source", 0, &rating);
    EXPECT_EQ(source.GetValue(), c.expected);
    // The second read must agree with the first: correcting a value that was already corrected may
    // not move it again.
    EXPECT_EQ(source.GetValue(), c.expected);
    EXPECT_EQ(ReadFile(file), text);  // the correction stays in memory
  }
}

// The last argument of TReference chooses the section: true for "Package Reference n", false for
// "Reference n". The default name is "Reference n" for both, which is why package reference 3
// shows that text although its own section has no Name.
TEST(SettingParams, ReferenceSectionsAndDefaults) {
  Folder dir;
  platform::TIniFile ini(dir.Write("t.ini",
                                   "[Reference 3]\nName=Order\nRequired=1\n"
                                   "[Package Reference 3]\nVisible=0\n"
                                   "[Package Reference 4]\nName=Weight\n"));
  TReference package3(&ini, 3, true);
  EXPECT_EQ(package3.Name.Section, "Package Reference 3");
  EXPECT_EQ(package3.Name.GetValue(), "Reference 3");  // not the shipment reference's name
  EXPECT_FALSE(package3.Required.GetValue());
  EXPECT_FALSE(package3.Visible.GetValue());
  EXPECT_EQ(TReference(&ini, 4, true).Name.GetValue(), "Weight");

  TReference shipment3(&ini, 3, false);
  EXPECT_EQ(shipment3.Name.GetValue(), "Order");
  EXPECT_TRUE(shipment3.Required.GetValue());
  // Holds the six keys that [Reference 3] does not set. With Name and Required, read above, that
  // covers the eight keys of a reference.
  struct {
    TBooleanParam &param;
    const char *key;
    bool def;
  } keys[] = {{shipment3.Visible, "Visible", true},          {shipment3.PrintOnLabel, "Print on Label", true},
              {shipment3.PrintBarCode, "Print BarCode", false}, {shipment3.Unique, "Unique", true},
              {shipment3.Locked, "Locked", false},            {shipment3.Enabled, "Enabled", false}};
  for (const auto &k : keys) {
    EXPECT_EQ(k.param.Key, k.key);
    EXPECT_EQ(k.param.GetValue(), k.def) << k.key;
  }
}

TEST(SettingParams, RefusedWriteKeepsTheValueAndIsReportedOnceDuringARun) {
  Folder dir;
  std::filesystem::create_directory(dir / "t.ini");  // a folder: every write is refused
  platform::TIniFile ini(dir / "t.ini");
  RecordingUI ui;
  TIniWriteMonitor monitor;
  // In the Run phase a refused write is shown to the user; the next test covers the two phases
  // that stay silent.
  monitor.SetPhase(TIniWriteMonitor::Phase::Run);
  TBooleanParam b(&ini, "AutoImport", "AutoPrint", true, &monitor);
  TStringParam t(&ini, "AutoImport", "ImportPath", "", &monitor);
  EXPECT_FALSE(b.SetValue(false));
  EXPECT_FALSE(t.SetValue("/orders"));
  // The new values stay in use in memory although SetValue returned false, so the rest of the run
  // works with what the user chose.
  EXPECT_FALSE(b.GetValue());
  EXPECT_EQ(t.GetValue(), "/orders");
  // Two parameters were refused but only one box appears, because both report to the same monitor.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.Shown(": ")[0], "Error ...: Unable to write to " + (dir / "t.ini"));
  // A failure during the run does not count as a failed start.
  EXPECT_FALSE(monitor.StartupFailed());
}

TEST(SettingParams, RefusedWriteAtStartupAndShutdownShowsNothing) {
  Folder dir;
  std::filesystem::create_directory(dir / "t.ini");
  platform::TIniFile ini(dir / "t.ini");
  RecordingUI ui;
  TIniWriteMonitor monitor;
  // SetPhase has not been called yet, so this write falls in the monitor's first phase, startup.
  // There the error is kept for the caller to fetch through StartupFailed and StartupError.
  TBooleanParam b(&ini, "S", "B", true, &monitor);
  EXPECT_FALSE(b.SetValue(false));
  EXPECT_TRUE(monitor.StartupFailed());
  EXPECT_EQ(monitor.StartupError(), "Unable to write to " + (dir / "t.ini"));
  monitor.SetPhase(TIniWriteMonitor::Phase::Shutdown);
  EXPECT_FALSE(b.SetValue(true));
  EXPECT_TRUE(ui.boxes.empty());
}

// Each field of the table is read on first use and then kept. Once the table is removed, CA_LB
// still gives 166, while CA_KG, not asked for before, gives 0 just as a missing field does.
TEST(SettingParams, DimensionalWeightTableIsReadOnce) {
  settings_test::Host host("settings_dimfact");
  Folder program;
  settings_test::Environment env(program.path());
  TSystemSettings &s = env.Start(host.path());
  EXPECT_EQ(s.Number("dimfact", "CA_LB"), 166);  // the first record
  EXPECT_EQ(s.Number("dimfact", "CA_AIR_LB"), 139.5);
  EXPECT_EQ(s.Number("dimfact", "CA_AIR_KG"), 0);  // no such field
  std::filesystem::remove(platform::ResolveTablePath(s.RatingDir + "\\dimfact"));
  EXPECT_EQ(s.Number("dimfact", "CA_LB"), 166);  // not opened again
  EXPECT_EQ(s.Number("dimfact", "CA_KG"), 0);    // first read now: no table
}
