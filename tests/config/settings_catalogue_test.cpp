// Every catalogue key bound once, with its kind and default, read against an
// INI pair that sets none of them.
#include "config/settings_catalogue.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "platform/utility.h"
#include "settings_test_support.h"

using settings_test::Environment;
using settings_test::Folder;

namespace {

// One row per key that has a kind other than BoundOnly. Both tests walk the same table: the first
// compares the kinds with the catalogue, the second starts the settings and reads the values.
// There is no column for the INI file, because lookups take just section and key.
struct Expected {
  const char *section;
  const char *key;
  SettingKind kind;
  // Read according to the kind, so "3" is compared as a number and "F" as a truth value. For a
  // Date, a Number, a StringList or an Encrypted key the text is only a note: the second test does
  // not look at it.
  const char *def;  // "T"/"F" for Booleans, decimal for integers and codes, text for strings
};

using K = SettingKind;

// The keys other code reads or writes, with the defaults they must give.
const Expected kExpected[] = {
    {"System Settings", "VelmarchNB", K::Boolean, "F"},
    {"System Settings", "QORRetail", K::Boolean, "F"},
    {"System Settings", "Mode", K::Code, "0"},
    {"System Settings", "MultiShipper", K::Boolean, "F"},
    {"System Settings", "Reseller", K::Boolean, "F"},
    {"System Settings", "Reseller POS Mode", K::ResellerPOSCode, "0"},
    {"System Settings", "Tradequill", K::Boolean, "F"},
    {"System Settings", "Language", K::String, "US"},
    {"System Settings", "Print Receipt Tramble Regular", K::Boolean, "F"},
    {"System Settings", "Print RS PRL Receipt", K::Boolean, "T"},
    {"System Settings", "Print Receipt Velmarch", K::Boolean, "F"},
    {"System Settings", "Kelvadra Total Weight", K::Boolean, "F"},
    {"System Settings", "Allow EAS Discounts", K::Boolean, "F"},
    {"System settings", "Default Domestic SrvLvl", K::String, "EXPRESS"},
    {"System settings", "Default International SrvLvl", K::String, "EXPRESS"},
    {"System settings", "Default U.S.A. SrvLvl", K::String, "EXPRESS"},
    {"System settings", "Default NACB SrvLvl", K::String, "SKYVAULT"},
    {"System settings", "Show NACB", K::Boolean, "F"},
    {"System Settings", "Use Mail List Bill Opt", K::Boolean, "F"},
    {"System Settings", "Use Mail List Ref Opt", K::Boolean, "F"},
    {"System Settings", "Use Mail List Srv Lvl", K::Boolean, "F"},
    {"System Settings", "Dry Ice", K::Boolean, "F"},
    {"System Settings", "Default to Dry Ice", K::Boolean, "F"},
    {"System Settings", "Default Dry Ice Weight", K::Integer, "0"},
    {"System Settings", "Default Dry Ice Unit", K::Integer, "1"},
    {"System Settings", "Validate Reseller Reference", K::Boolean, "F"},
    {"System Settings", "Section 321", K::Boolean, "F"},
    {"System Settings", "Default Package Type", K::Integer, "0"},
    {"System Settings", "Delivery Conf Always On", K::Boolean, "F"},
    {"System Settings", "Default Delivery Conf", K::Integer, "2"},
    {"System Settings", "Force SR", K::Boolean, "F"},
    {"System Settings", "EnableEmail", K::Boolean, "T"},
    {"System Settings", "Visual Rate Source", K::RateSource, "0"},
    {"System Settings", "RS Temporary Level", K::Integer, "0"},
    {"System Settings", "Freight Default", K::Boolean, "T"},
    {"System Settings", "Freight ALN", K::String, ""},
    {"System Settings", "Freight UID", K::String, ""},
    {"System Settings", "Freight PWD", K::String, ""},
    {"System Settings", "Freight URL", K::String, ""},
    {"Rating Options", "Standard US Direct", K::Boolean, "F"},
    {"Rating Options", "USSaver", K::Boolean, "F"},
    {"Rating Options", "IntlSaver", K::Boolean, "F"},
    {"Rating Options", "Add Fuel Surcharge", K::Boolean, "F"},
    {"COD Options", "Use Express COD", K::Boolean, "T"},
    {"COD Options", "Use Tagless COD", K::Boolean, "T"},
    {"COD Options", "COD Reference Mapping", K::Integer, "0"},
    {"Invoice", "CaptureInvoice", K::Boolean, "T"},
    {"Invoice", "CaptureNACBInvoice", K::Boolean, "T"},
    {"Invoice", "Electronic Customs Docs", K::Boolean, "F"},
    {"Invoice", "EOD NACB Invoices", K::Boolean, "F"},
    {"Direct To Eltron Setup", "Length", K::Integer, "8"},
    {"Printer Setup", "PackagePrinter", K::String, "Windows Default"},
    {"Printer Setup", "CommInvoicePrinter", K::String, "Windows Default"},
    {"Printer Setup", "KeyentryPrinter", K::String, "Windows Default"},
    {"Printer Setup", "ARSLabelPrinter", K::String, "Windows Default"},
    {"Printer Setup", "ARSManifestPrinter", K::String, "Windows Default"},
    {"Printer Setup", "ECODReceiptPrinter", K::String, "Windows Default"},
    {"Printer Setup", "ShipReceiptPrinter", K::String, "Windows Default"},
    {"Printer Setup", "EodPrinter", K::String, "Windows Default"},
    {"Printer Setup", "ReportPrinter", K::String, "Windows Default"},
    {"Printer Setup", "PickupSummaryPrinter", K::String, "Windows Default"},
    {"Printer Setup", "RLXPackagePrinter", K::String, "Windows Default"},
    {"Printer Setup", "IntlReturnsPrinter", K::String, "Windows Default"},
    {"Printer Setup", "IDGDocumentPrinter", K::String, "Windows Default"},
    {"Printer Setup", "codPrinter", K::String, "<< none >>"},
    {"Printer Setup", "fcodxpressPrinter", K::String, "<< none >>"},
    {"Printer Setup", "PkgPrintType", K::Integer, "3"},  // "Mode" 0
    {"Printer Setup", "InvPrintType", K::Integer, "3"},
    {"Printer Setup", "KeyPrintType", K::Integer, "3"},
    {"Printer Setup", "PSBPrintType", K::Integer, "3"},
    {"Printer Setup", "ECODReceiptPrintType", K::Integer, "3"},
    {"Printer Setup", "ShipReceiptPrintType", K::Integer, "3"},
    {"Printer Setup", "IDGPrintType", K::Integer, "1"},
    {"Printer Setup", "Invoice Copies", K::Integer, "1"},
    {"Printer Setup", "KeyEntry Copies", K::Integer, "1"},
    {"Printer Setup", "BOL/Line Haul Summary Copies", K::Integer, "3"},
    {"Printer Setup", "Laser IATA Declaration Copies", K::Integer, "3"},
    {"Printer Setup", "TDG Shipping Documents Copies", K::Integer, "1"},
    {"Printer Setup", "RLX No Over Label", K::Boolean, "F"},
    {"AutoImport", "ImportPath", K::String, ""},
    {"AutoImport", "TrackOut", K::Boolean, "T"},
    {"AutoImport", "TrackOutPath", K::String, ""},
    {"AutoImport", "AutoPrint", K::Boolean, "T"},
    {"AutoImport", "SaveErrors", K::Boolean, "T"},
    {"AutoImport", "OverwriteOrder", K::Boolean, "F"},
    {"Shipments Setup", "ReleaseDate", K::Date, "today"},
    {"IDG", "Default Title of Signatory", K::String, ""},
    {"IDG", "Default Place", K::String, ""},
    {"EOD Custom Reports", "DailyReport", K::StringList, ""},
    {"EOD Custom Reports", "WeeklyReport", K::StringList, ""},
    {"Internet Settings", "Direct Access - Password", K::Encrypted, ""},
    // TVSystem.ini
    {"US Direct", "Show US Direct", K::Boolean, "F"},
    {"CSE / CC", "Show CSE_CC", K::Boolean, "F"},
    {"CSE / CC", "Show CSE", K::Boolean, "F"},
    {"CSE / CC", "Show CC", K::Boolean, "F"},
    {"CSE / CC", "Invoice Capture", K::Boolean, "F"},
    {"RLX", "Show RLX", K::Boolean, "F"},
    {"RLX", "Print Child Invoices US Air", K::Boolean, "T"},
    {"RLX", "Print Child Invoices US Ground", K::Boolean, "T"},
    {"RLX", "Print Child Invoices WW", K::Boolean, "T"},
    {"RLX", "Print Child EOD US Air", K::Boolean, "F"},
    {"RLX", "Print Child EOD US Ground", K::Boolean, "F"},
    {"RLX", "Print Child EOD WW", K::Boolean, "F"},
    {"RLX", "Lookup Sold To", K::Boolean, "F"},
    {"IDG", "Show IDG", K::Boolean, "F"},
    // the rating directory's dimfact table
    {"dimfact", "CA_LB", K::Number, "0"},
    {"dimfact", "CA_KG", K::Number, "0"},
    {"dimfact", "CA_AIR_LB", K::Number, "0"},
    {"dimfact", "CA_AIR_KG", K::Number, "0"},
};

// Keys bound only (the host's own), counted per file and section.
const std::map<std::string, int> kBoundOnly = {
    {"H:system settings", 87}, {"H:rating options", 1},       {"H:cod options", 2},
    {"H:invoice", 6},          {"H:return settings", 1},      {"H:shipper information", 12},
    {"H:export file options", 3}, {"H:odprocess", 3},         {"H:odtrigger", 3},
    {"H:version info", 8},     {"H:async", 10},               {"H:direct to eltron setup", 3},
    {"H:printer setup", 18},   {"H:package", 1},              {"H:odbc settings", 2},
    {"H:internet settings", 4}, {"H:idg", 9},                 {"S:cse / cc", 2},
    {"S:system settings", 1},  {"S:rlx", 5},                  {"S:pos", 2},
};

// Makes names comparable without regard to case, which is needed because the table spells one
// section both "System Settings" and "System settings". The cast to unsigned char is required,
// since std::tower with a negative char has undefined behaviour.
std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Three checks close the catalogue from all sides: no key appears twice, the keys that are only
// bound have the expected count per section, and the rows with a kind match kExpected. The sum at
// the end then leaves no room for a row that neither table knows.
TEST(SettingsCatalogue, EveryKeyOnceWithItsKind) {
  std::set<std::string> seen;
  std::map<std::string, int> boundOnly;
  for (const SettingRow &row : SettingsCatalogue()) {
    // The file is left out of the id, so one section and key bound in both INI files would count
    // as a duplicate. A section may still occur in both: "IDG" does, with different keys.
    const std::string id = Lower(row.Section) + "|" + Lower(row.Key);
    EXPECT_TRUE(seen.insert(id).second) << "bound twice: " << id;
    // Bound-only keys are not listed by name, only counted, with "S:" for the system file and "H:"
    // for the rest. A key moved to another section or file changes two counts.
    if (row.Kind == K::BoundOnly)
      ++boundOnly[(row.File == SettingFile::System ? "S:" : "H:") + Lower(row.Section)];
  }
  // Compares whole maps, so a section that is new or has gone fails as well as one with a wrong
  // count.
  EXPECT_EQ(boundOnly, kBoundOnly);
  size_t withKind = 0;
  for (const Expected &e : kExpected) {
    const SettingRow *row = FindSettingRow(e.section, e.key);
    // Has to stop the test, because the next line reads through the pointer.
    ASSERT_NE(row, nullptr) << e.section << " / " << e.key;
    EXPECT_EQ(row->Kind, e.kind) << e.key;
    ++withKind;
  }
  // Here 109 rows with a kind and 183 bound-only keys make 292. A key added to the catalogue with
  // a kind but not to kExpected passes the checks above and is caught only by this sum, so extend
  // the table together with the catalogue.
  EXPECT_EQ(withKind + [] {
    int n = 0;
    for (const auto &[section, count] : kBoundOnly) n += count;
    return static_cast<size_t>(n);
  }(), SettingsCatalogue().size());
}

TEST(SettingsCatalogue, DefaultsAgainstAnEmptyInstallation) {
  Folder host, program;
  // 45500 is the day that this environment gives as today. A fixed number keeps the check on
  // ReleaseDate independent of the real date.
  Environment env(program.path(), 45500);
  // The host file holds a comment and nothing else, and the program folder stays empty. Without an
  // installation settings file there, the start has no freight values to write, so those strings
  // keep their empty defaults.
  host.Write("TOLVARIN.INI", "; nothing set\r\n");
  TSystemSettings &s = env.Start(host.path());
  // Everything below reads through s, so a start that failed would only add misleading errors.
  ASSERT_TRUE(s.Ok());
  // Six references of eight keys each come on top of the catalogue.
  EXPECT_EQ(s.BindingCount(), SettingsCatalogue().size() + 6 * 8);
  for (const Expected &e : kExpected) {
    SCOPED_TRACE(std::string(e.section) + " / " + e.key);
    const TSystemSettings::Binding *b = s.Find(e.section, e.key);
    ASSERT_NE(b, nullptr);
    // Checked before the value, because a getter of the wrong kind answers with an empty value.
    // Bool on a string key gives false and would agree with a default of "F".
    EXPECT_EQ(b->Kind, e.kind);
    switch (e.kind) {
      case K::Boolean: EXPECT_EQ(s.Bool(e.section, e.key), std::string(e.def) == "T"); break;
      case K::Integer:
      case K::Code:
      case K::ResellerPOSCode:
      // Integers, codes and the rate source share one getter, so these four kinds share one
      // comparison.
      case K::RateSource: EXPECT_EQ(s.Int(e.section, e.key), util::atoi(e.def)); break;
      case K::String: EXPECT_EQ(s.Str(e.section, e.key), e.def); break;
      case K::Date: EXPECT_EQ(s.Date(e.section, e.key), 45500); break;
      case K::Number: EXPECT_EQ(s.Number(e.section, e.key), 0); break;  // no dimfact table
      // StringList and Encrypted keys end up here: for them the binding and its kind are checked,
      // but no value is read.
      default: break;
    }
  }
  // The shipment references are numbered 1 and 2, and their default name equals the section name.
  for (int n = 1; n <= 2; ++n) {
    const std::string section = "Reference " + std::to_string(n);
    EXPECT_EQ(s.Str(section, "Name"), section);
    EXPECT_FALSE(s.Bool(section, "Required"));
    EXPECT_TRUE(s.Bool(section, "Print on Label"));
  }
  for (int n = 1; n <= 4; ++n) {
    const std::string section = "Package Reference " + std::to_string(n);
    // A package reference is named without the word "Package", so here name and section differ:
    // "Package Reference 4" gives "Reference 4".
    EXPECT_EQ(s.Str(section, "Name"), "Reference " + std::to_string(n));
    EXPECT_TRUE(s.Bool(section, "Unique"));
  }
  EXPECT_FALSE(s.RSTemporary);
  // 0 goes with "Imperial", the unit used when the file names none.
  EXPECT_EQ(s.Units, 0);
}
