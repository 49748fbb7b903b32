// The settings object's start-up over an INI pair: values written every start,
// directories, declaration lists, units, and refused writes.
#include "config/settings.h"
#include "config/settings_install.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "settings_test_support.h"

using settings_test::CopyFixture;
using settings_test::Environment;
using settings_test::Folder;
using settings_test::IniValue;
using settings_test::InstallTemplate;

namespace {

// A host folder and a program folder holding the installation settings file.
struct Installation {
  // Passing false leaves the program folder without the settings file, which is how the freight
  // test gets an installation that has no values to offer.
  Installation(bool withInstallFile = true) : env(program.path()) {
    if (withInstallFile) std::filesystem::copy_file(InstallTemplate(), program / "orderproc-install.ini");
  }
  std::string Host() const { return host / "TOLVARIN.INI"; }
  std::string System() const { return host / "TVSystem.ini"; }
  // Reads from disk and not from the settings object, so tests can tell a value that was written
  // from one that is only held in memory. An absent key comes back as "<missing>".
  std::string Value(const std::string &section, const std::string &key) const {
    return IniValue(Host(), section, key);
  }
  Folder host;
  Folder program;
  // Must stay below program: members are initialised in the order they are declared, and env takes
  // the path of that folder. Destruction runs the other way round, so env goes before the folders
  // are destroyed, which matters because the settings write to the host folder when they end.
  Environment env;
};

// Takes the expected freight values from the template itself, so the tests hold no copy of them
// and go on working when the template changes.
std::string InstallValue(const char *key) {
  return platform::TIniFile(InstallTemplate()).ReadString("Freight", key, "");
}

}  // namespace

TEST(SettingsStart, WritesEveryStartOnTheFixturePair) {
  Installation inst;
  CopyFixture("settings_start", inst.host);
  TSystemSettings &s = inst.env.Start(inst.host.path());
  ASSERT_TRUE(s.Ok());

  // The version is written with a prefix that depends on the edition: "KQ" here, "KW" in the
  // retail test below.
  EXPECT_EQ(inst.Value("System Settings", "EXE Version"), "KQ" + s.HostVersion);
  for (const char *key : {"Show CSE_CC", "Show CSE", "Show CC"})
    EXPECT_EQ(IniValue(inst.System(), "CSE / CC", key), "0") << key;
  EXPECT_EQ(IniValue(inst.System(), "US Direct", "Show US Direct"), "0");
  EXPECT_EQ(IniValue(inst.System(), "CSE / CC", "Invoice Capture"), "1");  // only read

  // "Freight Default" on: the installation's values replace the set ones.
  for (const char *key : {"ALN", "UID", "PWD", "URL"}) {
    // An empty template value would equal an empty setting, and the comparison on the next line
    // would then prove nothing.
    ASSERT_FALSE(InstallValue(key).empty()) << key;
    EXPECT_EQ(inst.Value("System Settings", std::string("Freight ") + key), InstallValue(key)) << key;
  }
  EXPECT_EQ(inst.Value("Invoice", "CaptureInvoice"), "1");
  EXPECT_EQ(inst.Value("Shipper Information", "UNITS"), "Metric");
  // The word in the file and the number in memory have to agree: Metric goes with 1, Imperial with
  // 0.
  EXPECT_EQ(s.Units, 1);
  EXPECT_TRUE(s.RSTemporary);
  EXPECT_EQ(s.Int("Printer Setup", "PkgPrintType"), 3);
  EXPECT_EQ(s.Int("Printer Setup", "IDGPrintType"), 1);
}

// Without a directory section all folders come from the host folder, but not in one form. Data,
// Customer and Export end in a backslash, SystemDir and RatingDir do not, so code that joins paths
// must know which one it has.
TEST(SettingsStart, DefaultDirectoriesKeepTheirBackslash) {
  Installation inst;
  CopyFixture("settings_start", inst.host);
  TSystemSettings &s = inst.env.Start(inst.host.path());
  const std::string folder = inst.host.path();
  EXPECT_EQ(s.SystemDir, folder);
  EXPECT_EQ(s.DataDir, folder + "\\");
  EXPECT_EQ(s.CustomerDir, folder + "\\");
  EXPECT_EQ(s.ExportDir, folder + "\\");
  EXPECT_EQ(s.MultiShipperDir, s.DataDir);
  EXPECT_EQ(s.RatingDir, folder + "\\ZNRT");
  // The literal stands for two backslashes: one ends DataDir and one is put before the file name.
  // The path must stay usable in this form, which the next check proves by reading a key whose
  // default is false.
  EXPECT_EQ(s.SystemIni->FileName(), folder + "\\\\TVSystem.ini");
  EXPECT_TRUE(s.Bool("CSE / CC", "Invoice Capture"));  // read through the doubled separator
}

TEST(SettingsStart, DirectoriesFromTheirSection) {
  Installation inst;
  Folder data, multi;
  // The system file is placed in the data folder and not in the host folder. Show RLX is off by
  // default, so reading it as true below shows which folder was used.
  data.Write("TVSystem.ini", "[RLX]\nShow RLX=1\n");
  inst.host.Write("TOLVARIN.INI", "[System Directories]\nRating=/r/ZNRT\nCustomer=/c\nData=" + data.path() +
                                      "\nExport=/e\nMulti-Shipper=" + multi.path() +
                                      "\n[System Settings]\nMultiShipper=1\n");
  TSystemSettings &s = inst.env.Start(inst.host.path());
  EXPECT_EQ(s.RatingDir, "/r/ZNRT");
  EXPECT_EQ(s.CustomerDir, "/c");
  // Folders named in the file are taken as they stand, without the backslash that the defaults
  // get.
  EXPECT_EQ(s.DataDir, data.path());
  EXPECT_EQ(s.ExportDir, "/e");
  EXPECT_EQ(s.MultiShipperDir, multi.path());
  EXPECT_TRUE(s.Bool("RLX", "Show RLX"));
  // The values written at start go to the same system file, in the data folder.
  EXPECT_EQ(IniValue(data / "TVSystem.ini", "US Direct", "Show US Direct"), "0");
}

TEST(SettingsStart, RetailEditionIsAResellerWithoutMultiShipper) {
  Installation inst;
  Folder multi;
  // Every key that the start must change holds the opposite value here: MultiShipper goes from 1
  // to 0, the POS mode from 3 to 0, and Reseller, which is absent, becomes 1.
  inst.host.Write("TOLVARIN.INI", "[System Settings]\nQORRetail=1\nMode=1\nMultiShipper=1\nReseller POS Mode=3\n"
                                  "[System Directories]\nMulti-Shipper=" + multi.path() + "\n");
  inst.host.Write("TVSystem.ini", "[CSE / CC]\nShow CSE_CC=1\n[US Direct]\nShow US Direct=1\n");
  TSystemSettings &s = inst.env.Start(inst.host.path());
  EXPECT_EQ(inst.Value("System Settings", "Reseller"), "1");
  EXPECT_EQ(inst.Value("System Settings", "Reseller POS Mode"), "0");
  EXPECT_EQ(inst.Value("System Settings", "MultiShipper"), "0");
  EXPECT_EQ(inst.Value("System Settings", "EXE Version"), "KW" + s.HostVersion);
  EXPECT_EQ(IniValue(inst.System(), "CSE / CC", "Show CSE_CC"), "0");
  // Memory and file must agree after the correction, so the values are checked in both places.
  EXPECT_FALSE(s.Bool("System Settings", "MultiShipper"));
  EXPECT_EQ(s.Int("System Settings", "Reseller POS Mode"), 0);
  // The folder named in the file is kept even though MultiShipper itself ends as 0.
  EXPECT_EQ(s.MultiShipperDir, multi.path());
  // With Mode 1 the default print type is 1, where Mode 0 gives 3. The type for IDG is 1 in both
  // modes.
  EXPECT_EQ(s.Int("Printer Setup", "PkgPrintType"), 1);
  EXPECT_EQ(s.Int("Printer Setup", "IDGPrintType"), 1);
}

// Whatever the spelling, the file ends up with one of two words. "kg" counts as metric, and a
// missing key is written as Imperial.
TEST(SettingsStart, UnitsAreNormalised) {
  struct {
    const char *line;
    const char *written;
    uint8_t units;
  } cases[] = {{"UNITS=METRIC", "Metric", 1},     {"UNITS=metric", "Metric", 1}, {"UNITS=kg", "Metric", 1},
               {"UNITS=IMPERIAL", "Imperial", 0}, {"", "Imperial", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    Installation inst;
    inst.host.Write("TOLVARIN.INI", std::string("[Shipper Information]\n") + c.line + "\n");
    TSystemSettings &s = inst.env.Start(inst.host.path());
    EXPECT_EQ(inst.Value("Shipper Information", "UNITS"), c.written);
    EXPECT_EQ(s.Units, c.units);
    // 1 - units picks the other unit: from 1 it sets 0 and the file must say Imperial, from 0 it
    // sets 1 and the file must say Metric.
    ASSERT_TRUE(s.SetUnits(1 - c.units));
    EXPECT_EQ(inst.Value("Shipper Information", "UNITS"), c.units ? "Imperial" : "Metric");
  }
}

// With "Freight Default" off, the user's values stay as long as none is blank. One blank value,
// here two spaces, makes the start replace the others too, so ALN changes although it was set. In
// the last case the default applies, which is on, but there is no installation file to copy from.
TEST(SettingsStart, FreightCredentials) {
  struct {
    const char *name;
    const char *settings;
    bool installFile;
    bool rewritten;
  } cases[] = {
      {"default off, all set", "Freight Default=0\nFreight ALN=A\nFreight UID=U\nFreight PWD=P\n", true, false},
      {"default off, one blank", "Freight Default=0\nFreight ALN=A\nFreight UID=  \nFreight PWD=P\n", true, true},
      {"no installation file", "Freight ALN=A\nFreight UID=U\nFreight PWD=P\n", false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(c.installFile);
    inst.host.Write("TOLVARIN.INI", std::string("[System Settings]\nFreight URL=https://host.example/ws\n") + c.settings);
    TSystemSettings &s = inst.env.Start(inst.host.path());
    // A missing installation file is no error; the start goes on with the values it has.
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(inst.Value("System Settings", "Freight URL"), "https://host.example/ws");
    EXPECT_EQ(inst.Value("System Settings", "Freight PWD"), c.rewritten ? InstallValue("PWD") : "P");
    EXPECT_EQ(inst.Value("System Settings", "Freight ALN"), c.rewritten ? InstallValue("ALN") : "A");
  }
}

TEST(SettingsStart, InstallationFileIsShippedBesideTheProgram) {
  const std::string shipped = std::string(ORDERS_BINARY_DIR) + "/bin/orderproc-install.ini";
  ASSERT_TRUE(std::filesystem::exists(shipped));
  // Compares the whole text, so a stale copy beside the program is noticed after the template
  // changes.
  EXPECT_EQ(ReadFile(shipped), ReadFile(InstallTemplate()));
  const TInstallSettings read = ReadInstallSettings(std::string(ORDERS_BINARY_DIR) + "/bin");
  EXPECT_TRUE(read.Found);
  EXPECT_EQ(read.FreightPWD, InstallValue("PWD"));
  // The folder above bin has no such file. The reader looks only in the folder it is given and
  // reports the miss through Found.
  EXPECT_FALSE(ReadInstallSettings(std::string(ORDERS_BINARY_DIR)).Found);
}

// Turning on electronic customs documents forces invoice capture on, but only where the file has
// it off. In the last case the key stays missing, so the start does not write a value that the
// default already gives.
TEST(SettingsStart, CaptureInvoiceFollowsElectronicCustomsDocs) {
  struct {
    const char *lines;
    const char *expected;
  } cases[] = {{"Electronic Customs Docs=1\nCaptureInvoice=0\n", "1"},
               {"Electronic Customs Docs=0\nCaptureInvoice=0\n", "0"},
               {"Electronic Customs Docs=1\n", "<missing>"}};  // already on by default
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lines);
    Installation inst;
    inst.host.Write("TOLVARIN.INI", std::string("[Invoice]\n") + c.lines);
    inst.env.Start(inst.host.path());
    EXPECT_EQ(inst.Value("Invoice", "CaptureInvoice"), c.expected);
  }
}

// The fixture has goods entries 1, 2 and 4. Reading stops at the missing 3, so the list holds two
// texts, and writing back touches only those: entry 3 stays missing and entry 4 keeps its text.
TEST(SettingsStart, DeclarationListsAreReadToTheFirstGapAndWrittenBack) {
  Installation inst;
  CopyFixture("settings_start", inst.host);
  {
    TSystemSettings &s = inst.env.Start(inst.host.path());
    ASSERT_EQ(s.DeclarationsOfGoods, (std::vector<std::string>{"Goods one", "Goods two"}));
    ASSERT_EQ(s.DeclarationStatements, (std::vector<std::string>{"Statement one"}));
    s.DeclarationsOfGoods[1] = "Goods two, changed";
    // The lists are written when the settings object is destroyed, not when an element changes.
    // The reference s is dead from here on, hence the inner block.
    inst.env.settings.reset();
  }
  EXPECT_EQ(inst.Value("Commercial Invoice", "Declaration Of Goods 1"), "Goods one");
  EXPECT_EQ(inst.Value("Commercial Invoice", "Declaration Of Goods 2"), "Goods two, changed");
  EXPECT_EQ(inst.Value("Commercial Invoice", "Declaration Of Goods 3"), "<missing>");
  EXPECT_EQ(inst.Value("Commercial Invoice", "Declaration Of Goods 4"), "Goods four");
  EXPECT_EQ(inst.Value("Commercial Invoice", "Declaration Statement 1"), "Statement one");
}

TEST(SettingsStart, TypedAccessBySectionAndKey) {
  Installation inst;
  inst.host.Write("TOLVARIN.INI",
                  "[autoimport]\nAutoPrint=0\n[Reference 2]\nName=PO number\n[System Settings]\nZebraPrinter=1\n");
  TSystemSettings &s = inst.env.Start(inst.host.path());
  EXPECT_FALSE(s.Bool("AutoImport", "AutoPrint"));
  EXPECT_TRUE(s.SetBool("AutoImport", "AutoPrint", true));
  EXPECT_EQ(inst.Value("AutoImport", "AutoPrint"), "1");
  EXPECT_EQ(s.Str("Reference 2", "Name"), "PO number");
  // References counts from 0, so index 1 is "Reference 2". Both ways of access must reach the same
  // value.
  EXPECT_EQ(s.References[1]->Name.GetValue(), "PO number");
  EXPECT_EQ(s.Str("Package Reference 4", "Name"), "Reference 4");
  // "System settings" and "System Settings" are one section.
  EXPECT_EQ(s.Str("System Settings", "Default NACB SrvLvl"), "SKYVAULT");
  EXPECT_EQ(s.Str("System settings", "Language"), "US");
  EXPECT_EQ(s.Date("Shipments Setup", "ReleaseDate"), platform::Today());
  EXPECT_EQ(s.Str("System Settings", "ZebraPrinter"), "1");  // the host's own key, read as text
  EXPECT_FALSE(s.SetStr("System Settings", "ZebraPrinter", "0"));  // and never written

  EXPECT_TRUE(s.SetInt("System Settings", "Default Package Type", 4));
  EXPECT_EQ(s.Int("System Settings", "Default Package Type"), 4);
  // Integers change in memory only, so the file has no such key although the getter returns 4.
  // Callers must not count on SetInt to last beyond the run.
  EXPECT_EQ(inst.Value("System Settings", "Default Package Type"), "<missing>");
  EXPECT_FALSE(s.SetInt("System Settings", "Mode", 1));  // codes have no setter
  EXPECT_EQ(inst.Value("System Settings", "Mode"), "<missing>");

  // Unbound keys and kinds that do not match answer the empty value.
  EXPECT_FALSE(s.Bool("AutoImport", "NoSuchKey"));
  EXPECT_EQ(s.Int("AutoImport", "AutoPrint"), 0);
  EXPECT_EQ(s.Str("AutoImport", "AutoPrint"), "");
  // Compares the pointers: spelling in another case must lead to the same parameter object, or a
  // value set through one would not be seen through the other.
  EXPECT_EQ(s.ParamOf<TBooleanParam>("AutoImport", "AutoPrint"), s.ParamOf<TBooleanParam>("autoimport", "AUTOPRINT"));
  // A type that does not match the binding gives nullptr, so callers of ParamOf have to check the
  // result.
  EXPECT_EQ(s.ParamOf<TStringParam>("AutoImport", "AutoPrint"), nullptr);
}

TEST(SettingsWriteRefused, AtStartTheConstructionFailsWithOneMessage) {
  Installation inst;
  // A folder with the name of the INI file makes each write to it fail.
  std::filesystem::create_directory(inst.host / "TOLVARIN.INI");
  RecordingUI ui;
  const std::string log = inst.program / "log.txt";
  ::setenv("ORDERS_LOG", log.c_str(), 1);
  inst.env.Start(inst.host.path());
  // Ends the settings before the counts are taken, so the shutdown is covered too: it may add no
  // second box.
  inst.env.settings.reset();
  ::unsetenv("ORDERS_LOG");
  // The start attempts several writes, yet the user sees a single message.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.Shown(": ")[0], "Error ...: Unable to write to " + inst.host.path() + "\\TOLVARIN.INI");
  // The freight password is written at start; it is never shown or logged.
  const std::string logged = ReadFile(log);
  EXPECT_NE(logged.find("Unable to write to"), std::string::npos);
  EXPECT_EQ(logged.find(InstallValue("PWD")), std::string::npos);
}

TEST(SettingsWriteRefused, ReportsFailureToTheCaller) {
  Installation inst;
  std::filesystem::create_directory(inst.host / "TOLVARIN.INI");
  RecordingUI ui;
  // Start hands back the settings object even when its writes failed, so the caller has to ask Ok
  // before using it; ErrorText then names the file.
  TSystemSettings &s = inst.env.Start(inst.host.path());
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(s.ErrorText(), "Unable to write to " + inst.host.path() + "\\TOLVARIN.INI");
}

TEST(SettingsWriteRefused, DuringARunTheValueIsKeptAndReportedOnce) {
  Installation inst;
  CopyFixture("settings_start", inst.host);
  RecordingUI ui;
  TSystemSettings &s = inst.env.Start(inst.host.path());
  ASSERT_TRUE(s.Ok());
  ASSERT_TRUE(ui.boxes.empty());
  std::filesystem::remove(inst.Host());
  // The file gives way to a folder only after a good start, so the failures below belong to the
  // run and not to the startup.
  std::filesystem::create_directory(inst.Host());
  EXPECT_FALSE(s.SetBool("AutoImport", "AutoPrint", false));
  EXPECT_FALSE(s.SetStr("AutoImport", "ImportPath", "/orders"));
  // AutoPrint is on by default, so reading false shows that the refused value was kept in memory.
  EXPECT_FALSE(s.Bool("AutoImport", "AutoPrint"));
  EXPECT_EQ(s.Str("AutoImport", "ImportPath"), "/orders");
  EXPECT_EQ(ui.boxes.size(), 1u);
  inst.env.settings.reset();  // the declaration lists cannot be written back: logged only
  EXPECT_EQ(ui.boxes.size(), 1u);
}
