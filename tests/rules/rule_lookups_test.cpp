// What destinations accept, chemicals, couriers and ISC types, from the
// carrier's reference tables.
#include "rules/rule_lookups.h"
#include "rules_test_host.h"
#include "shipments/dg_document_type.h"

namespace {

using rulestest::RulesTest;

// The lookups run while the table itself is being built, so all answers come from the one
// installation the fixture set up, and the loop below only compares them. A pair of rows with
// opposite results for two countries shows that a lookup reads its column and does not give a
// fixed answer.
TEST_F(RulesTest, CountryLookups) {
  struct Case {
    const char *what;
    // Return service kinds run from 1 to 5. The rows for 0 and 6 ask for CA, where every column is
    // true, so a false there can only come from the range check on the kind.
    bool answer, expected;
  } cases[] = {
      {"collect: FRT_COLL", CountryAllowsTerm("CA", "COL"), true},
      {"F/C is collect too", CountryAllowsTerm("GB", "F/C"), false},
      {"free domicile: FREE_DOM", CountryAllowsTerm("GB", "SDT"), true},
      {"F/D is free domicile too", CountryAllowsTerm("DE", "F/D"), false},
      {"DDP reads VAT", CountryAllowsTerm("US", "DDP"), false},
      {"SDV reads VAT", CountryAllowsTerm("GB", "SDV"), true},
      {"prepaid is no term", CountryAllowsTerm("CA", "PRE"), false},
      {"third party is no term", CountryAllowsTerm("CA", "TPB"), false},
      {"the code is trimmed", CountryAllowsTerm(" CA ", "COL"), true},
      {"unknown country", CountryAllowsTerm("ZZ", "COL"), false},
      {"third party", CountryAllowsThirdParty("GB"), true},
      {"no third party", CountryAllowsThirdParty("DE"), false},
      {"return label: RS_RETURN", CountryAllowsReturnService("GB", 1), true},
      {"electronic label: RS_ELECT", CountryAllowsReturnService("GB", 2), false},
      {"mailed label: RS_PM", CountryAllowsReturnService("DE", 3), true},
      {"one pickup: RS_13", CountryAllowsReturnService("GB", 4), false},
      {"three pickups: RS_13", CountryAllowsReturnService("US", 5), true},
      {"kind 0 with every column true", CountryAllowsReturnService("CA", 0), false},
      {"kind 6 with every column true", CountryAllowsReturnService("CA", 6), false},
      {"electronic invoice", CountryAllowsEInvoice("US"), true},
      {"no electronic invoice", CountryAllowsEInvoice("CA"), false},
      {"empty code", CountryAllowsEInvoice(""), false},
      {"carbon charge", CountryHasCarbonCharge("CA"), true},
      {"no carbon charge", CountryHasCarbonCharge("GB"), false},
      {"signature confirmation", CountryAllowsDeliveryConfirmation("GB"), true},
      {"no signature confirmation", CountryAllowsDeliveryConfirmation("DE"), false},
      {"valid destination", IsValidDestination("FR"), true},
      {"refused destination", IsValidDestination("KP"), false},
      {"missing destination", IsValidDestination("ZZ"), false},
      {"express freight", IsExpressFreightDestination("GB"), true},
      {"no express freight", IsExpressFreightDestination("DE"), false},
      {"dry ice", CountryAllowsDryIce("DE"), true},
      {"no dry ice", CountryAllowsDryIce("GB"), false},
  };
  for (const Case &c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;

  // With true the currency comes from the Tradequill entry, with false from the ordinary one. A
  // blank Tradequill entry is returned blank, as CA shows, and is not replaced by the ordinary
  // currency.
  EXPECT_EQ(GetCountryCurrency("GB", false), "GBP");
  EXPECT_EQ(GetCountryCurrency("US", true), "USD");
  EXPECT_EQ(GetCountryCurrency("CA", true), "") << "a blank Tradequill entry";
  EXPECT_EQ(GetCountryCurrency("ZZ", false), "");
  // Without a row the two lookups differ: the currency of ZZ is blank, but its IATA code is the
  // code that was asked for.
  EXPECT_EQ(IATACodeOf("FR"), "FX");
  EXPECT_EQ(IATACodeOf("ZZ"), "ZZ") << "the country itself without a row";
}

TEST_F(RulesTest, MissingOptionalColumnsCountAsFalse) {
  // The path is used for everything that follows, so an empty one ends the test here with ASSERT.
  const std::string lean = BuildHost("rules/lean");
  ASSERT_FALSE(lean.empty());
  ScopedSettings settings(lean + "\\TOLVARIN.INI", false);
  // This column is present in the lean table. A true answer proves that the table was found, so
  // the false answers below come from the absent columns.
  EXPECT_TRUE(CountryAllowsTerm("GB", "COL"));
  EXPECT_FALSE(CountryAllowsThirdParty("GB"));
  EXPECT_FALSE(CountryAllowsReturnService("GB", 1));
  EXPECT_FALSE(CountryAllowsEInvoice("GB"));
  EXPECT_FALSE(CountryHasCarbonCharge("GB"));
  EXPECT_FALSE(CountryAllowsDryIce("GB"));
  // The missing Tradequill column gives a blank, while the ordinary currency of the same country
  // is still read.
  EXPECT_EQ(GetCountryCurrency("GB", true), "");
  EXPECT_EQ(GetCountryCurrency("GB", false), "GBP");
  // The same chemical is exempt in the full table. Without the column the answer turns to false,
  // so goods are not taken as exempt for want of data.
  EXPECT_FALSE(IsExemptChemical(lean + "\\ZNRT\\QOR_Chem", "UN1263", "3", "II")) << "no TDG_EXEMPT column";
  EXPECT_EQ(CourierDescription(3, "US"), "") << "no COUNTRY column";
}

// Exempt is the answer whenever no row matches, be it an unknown reference, a blank one or a
// packing group that is not listed. UN1263 is listed for more than one group, so the search must
// go on past its first row: group II is exempt, group III is not.
TEST_F(RulesTest, ExemptChemicals) {
  const std::string table = dir_ + "\\ZNRT\\QOR_Chem";
  struct Case {
    const char *reference, *hazard, *group;
    bool exempt;
  } cases[] = {
      {"UN1263", "3", "II", true},
      {"UN1263", "3", "III", false},  // the second row of the reference
      {"UN1263", "3", "I", true},     // listed only with other packing groups
      {"UN1993", "3", "II", false},
      {"UN9999", "3", "II", true},  // not listed
      {"", "3", "II", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsExemptChemical(table, c.reference, c.hazard, c.group), c.exempt)
        << c.reference << " " << c.hazard << " " << c.group;
}

TEST_F(RulesTest, CouriersAndISCTypes) {
  EXPECT_EQ(CourierDescription(3, "US"), "US Courier A");
  EXPECT_EQ(CourierDescription(4, "US"), "US Courier B");
  // Courier numbers without a row give a blank: 5 lies above the two US couriers, 2 and 0 below
  // them.
  EXPECT_EQ(CourierDescription(5, "US"), "");
  EXPECT_EQ(CourierDescription(3, "MX"), "Mexico Courier");
  EXPECT_EQ(CourierDescription(3, "PR"), "US Courier A") << "Puerto Rico is looked for as the US";
  EXPECT_EQ(CourierDescription(2, "US"), "");
  EXPECT_EQ(CourierDescription(0, "US"), "");
  // With VelmarchNB on, PR is looked for under its own code, so courier 3 changes from the US name
  // to the Puerto Rican one. The restart is needed for the setting to count, and the ISC lookups
  // below run under it too.
  Restart({{"System Settings", "VelmarchNB", "1"}});
  EXPECT_EQ(CourierDescription(3, "PR"), "Puerto Rico Courier");

  EXPECT_EQ(ISCTypeName("GF"), "Gifts and presents") << "the last row wins";
  EXPECT_EQ(ISCTypeName("SM"), "Samples");
  // Asked after two hits, so a name kept from the previous call would show up here.
  EXPECT_EQ(ISCTypeName("ZZ"), "") << "also after a name was found";
}

// The lane depends on both countries and the service together: service 11 gives 3 within Canada, 4
// to the US and 0 to Mexico. Zero stands for no lane, also for an unknown service such as 99 and
// for a shipment that starts in the US.
TEST_F(RulesTest, DangerousGoodsLanes) {
  struct Case {
    const char *from, *to, *service;
    int lane;
  } cases[] = {
      {"CA", "CA", "01", 2}, {"CA", "CA", "02", 2}, {"CA", "CA", "11", 3}, {"CA", "CA", "03", 0},
      {"CA", "CA", "12", 0}, {"CA", "US", "03", 1}, {"CA", "US", "11", 4}, {"CA", "MX", "11", 0},
      {"CA", "GB", "12", 0}, {"CA", "GB", "99", 0}, {"US", "CA", "01", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DGDocumentType(c.from, c.to, c.service), c.lane) << c.from << "-" << c.to << " " << c.service;
}

TEST_F(RulesTest, RefusedISCTypesAreReadAsColumns) {
  struct Case {
    const char *what, *key, *types;
    // The refused codes are expected in the order in which they were asked.
    std::vector<std::string> refused;
  } cases[] = {
      {"the destination's own row", "US-NY", "GFSMDC", {"DC"}},
      {"an odd last character is ignored", "US-NY", "GFD", {}},
      {"the ALL row for others", "MX", "GFSM", {"GF"}},
      {"a code that is not two letters or digits", "GB", "G+SM", {"G+"}},
      {"an expression is not evaluated", "GB", ".T", {".T"}},
      {"a code without its column", "GB", "ZZ", {"ZZ"}},
      {"nothing asked", "GB", "", {}},
  };
  // The types are read two characters at a time: GFSMDC is GF, SM and DC, of which US-NY refuses
  // DC. GFD is GF with a D left over, which is dropped. A code that cannot be a column name, or
  // has no column, counts as refused.
  for (const Case &c : cases) EXPECT_EQ(RefusedISCTypes(c.key, c.types), c.refused) << c.what;
}

}  // namespace
