// The further rules, the ship-to postal check and vague descriptions.
#include "rules_test_host.h"

namespace {

using rulestest::BreakCase;
using rulestest::First;
using rulestest::CheckMore;
using rulestest::PassingShipment;
using rulestest::RulesTest;
using rulestest::SetParty;
using rulestest::ToBuffalo;
using S = TShipment;
using V = std::vector<std::string>;


// A sold-to of its own, so that its rules run.
void OwnSoldTo(S &s) {
  // A filled party lets a case clear one field without making the whole sold-to blank. A blank
  // sold-to is replaced by the ship-to, and the rule under test would then find nothing to report.
  SetParty(s.SoldToParty, "B1", "S12345", "Buyer Ltd", "7 Bay St", "M5V 2T6", "Toronto", "ON", "CA");
}

// Three invoice lines abroad, the third without its part number.
void ThreeLines(S &s) {
  ToBuffalo(s);
  for (int i = 0; i < 2; ++i) {
    // Copies the line itself and not the pointer, so that clearing the part number of one line
    // leaves the others intact.
    auto line = std::make_unique<TInvoiceLine>(*s.InvoiceLines[0]);
    s.InvoiceLines.push_back(std::move(line));
  }
  s.InvoiceLines[2]->part_num = "";
  // A fourth line at its defaults follows the faulty one. Just one message is expected, so the
  // check has to stop at the first line that fails.
  auto bad = std::make_unique<TInvoiceLine>();
  s.InvoiceLines.push_back(std::move(bad));
}

// Pickup cases that are to reach the date rules run at this level; at level 0 the same kind of
// shipment is refused as not supported.
const std::vector<IniSetting> kPickupsSupported = {{"System Settings", "RS Temporary Level", "3"}};

// Today is Friday 5 June 2026.
void Pickup(S &s, int year, int month, int day) {
  // A case that wants another return service must assign RS after this call, as the three attempts
  // case does with 5.
  s.RS = 4;
  // Nothing here checks that the date could be encoded, so pass only dates that exist in the
  // calendar.
  platform::TryEncodeDate(year, month, day, s.rele_date);
}

TEST_F(RulesTest, FurtherRulesOneAtATime) {
  // The dates separate the pickup rules from one another. Counting from 5 June 2026, 6 June is
  // tomorrow but a Saturday; 1 July is a Wednesday 26 days ahead, so only the holiday stands
  // against it; 6 July is a Monday 31 days ahead, one day past the limit. Several amounts likewise
  // sit just above their limits, such as 201 against 200 and 1000 against 999.
  const std::vector<BreakCase> cases = {
      {"sold-to name", [](S &s) { OwnSoldTo(s), s.SoldToParty.Name = ""; }, {"Sold To Company cannot be blank."},
       {"12250"}},
      {"sold-to city", [](S &s) { OwnSoldTo(s), s.SoldToParty.City = ""; }, {"Sold To City cannot be blank."},
       {"12251"}},
      {"sold-to street", [](S &s) { OwnSoldTo(s), s.SoldToParty.Address[0] = ""; },
       {"Sold To Address Line 1 cannot be blank."}, {"12253"}},
      {"sold-to country", [](S &s) { OwnSoldTo(s), s.SoldToParty.Country = ""; }, {"Sold To Country cannot be blank."},
       {"12255"}},
      {"sold-to postal code", [](S &s) { OwnSoldTo(s), s.SoldToParty.SetPostalCode("123"); },
       {"Sold To Postal Code is invalid."}, {"12256"}},
      {"a reseller's sold-to contact", [](S &s) { OwnSoldTo(s), s.SoldToParty.Contact = ""; },
       {"Sold To Contact cannot be blank."}, {"-1"}, {{"System Settings", "Reseller", "1"}}},
      {"a shipper id the table lacks", [](S &s) { s.ShipperParty.ShipperId = "NOPE"; },
       {"Invalid Shipper ID.  Shipper cannot be found."}, {"-1"}, {{"System Settings", "MultiShipper", "1"}}},
      {"an empty shipper id", [](S &s) { s.ShipperParty.ShipperId = ""; },
       {"Invalid Shipper ID.  Shipper cannot be found."}, {"-1"}, {{"System Settings", "Reseller", "1"}}},
      {"ship-to name", [](S &s) { s.ShipToParty.Name = ""; }, {"Ship To Company cannot be blank."}, {"12260"}},
      {"ISC types within Canada", [](S &s) { s.isc_types = "GF"; },
       {"ISC identification is not required for shipments within the same country"}, {"-1"}},
      {"ISC types the destination refuses", [](S &s) { ToBuffalo(s), s.isc_types = "SMDCGF"; },
       {"You cannot ship the following ISC types to the selected destination:\r\n\r\n- Documents"}, {"12261"}},
      {"a malformed ISC type", [](S &s) { ToBuffalo(s), s.isc_types = "S'"; },
       {"You cannot ship the following ISC types to the selected destination:\r\n\r\n- "}, {"12261"}},
      {"invoice number", [](S &s) { ToBuffalo(s), s.invoice_no = " "; }, {"Invoice number cannot be blank."},
       {"12228"}},
      {"currency", [](S &s) { ToBuffalo(s), s.curr_type = ""; }, {"Currency cannot be blank."}, {"12229"}},
      {"terms of sale in lower case", [](S &s) { ToBuffalo(s), s.terms_sale = "fob"; },
       {"Terms of sale are invalid."}, {"12230"}},
      {"the third line without part number; the fourth not reported", ThreeLines, {"Part Number Must Be Entered"},
       {"-1"}},
      {"a line without value", [](S &s) { ToBuffalo(s), s.InvoiceLines[0]->unit_value = 0; },
       {"Invoice line unit value must be greater than 0."}, {"-1"}},
      {"two paks", [](S &s) {
         s.pkg_type = 2;
         // The added package stays at its defaults, because only the number of pieces matters
         // here; pkg_count is then set by hand to agree with it.
         s.AddPackage(std::make_unique<TPackage>());
         s.pkg_count = 2;
       },
       {"Only shipments with a Package Type of Package can have multiple pieces."}, {"12231"}},
      {"pickups not supported at level 0", [](S &s) { Pickup(s, 2026, 6, 8); },
       {"QOR Tallowby shipments are not supported."}, {"-1"}},
      {"three attempts at level 1", [](S &s) { Pickup(s, 2026, 6, 8), s.RS = 5; },
       {"QOR 3 Attempts shipments are not supported."}, {"-1"}, {{"System Settings", "RS Temporary Level", "1"}}},
      {"electronic label without e-mail", [](S &s) { s.RS = 2, s.rele_date = platform::Today(); },
       {"Electronic Return Label shipment requires a valid E-mail address."}, {"-1"}},
      {"pickup contact", [](S &s) { s.RS = 1, s.rele_date = platform::Today(), s.ShipperParty.Phone = ""; },
       {"For QOR Tallowby, the PICKUP FROM contact name and phone number are required."}, {"-1"}},
      {"upload yesterday", [](S &s) { s.RS = 1, s.rele_date = platform::Today() - 1; },
       {"Future uploading date cannot be a past date."}, {"12233"}},
      {"pickup today", [](S &s) { Pickup(s, 2026, 6, 5); }, {"Future pickup date cannot be older than tomorrow."},
       {"-1"}, kPickupsSupported},
      {"pickup tomorrow, a Saturday", [](S &s) { Pickup(s, 2026, 6, 6); },
       {"Future pickup date cannot be on a weekend or holiday."}, {"-1"}, kPickupsSupported},
      {"pickup on a holiday", [](S &s) { Pickup(s, 2026, 7, 1); },
       {"Future pickup date cannot be on a weekend or holiday."}, {"-1"}, kPickupsSupported},
      {"pickup on a weekday 31 days ahead", [](S &s) { Pickup(s, 2026, 7, 6); },
       {"Future pickup date cannot be more than 30 calendar days in advance."}, {"-1"}, kPickupsSupported},
      {"pallet declared at 100000.01",
       [](S &s) { s.pkg_type = 7, s.srv_lvl = "65", First(s).DECL_VAL = 100000.01; },
       {"Declared Value per Pallet cannot exceed $100,000.00."}, {"12232"}},
      {"retail envelope declared at 201", [](S &s) { s.pkg_type = 1, First(s).DECL_VAL = 201; },
       {"Declared Value for Envelopes or Documents Only cannot exceed $200.00."}, {"12232"},
       {{"System Settings", "QORRetail", "1"}}},
      {"package declared at 50001", [](S &s) { First(s).DECL_VAL = 50001; },
       {"Declared value per package cannot exceed 50000.00."}, {"12232"}},
      {"a return label's package declared at 1000",
       [](S &s) { s.RS = 1, s.rele_date = platform::Today(), First(s).DECL_VAL = 1000; },
       {"Declared value per package cannot exceed 999.00."}, {"12232"}},
      {"C.O.D. of 50001", [](S &s) { First(s).COD_AMT = 50001; }, {"C.O.D. amount cannot exceed 50000."}, {"-1"}},
      {"a return with C.O.D.", [](S &s) { s.RS = 1, s.rele_date = platform::Today(), First(s).COD_AMT = 5; },
       {"Return Services cannot be combined with C.O.D."}, {"-1"}},
      {"an envelope with C.O.D.", [](S &s) { s.pkg_type = 1, First(s).COD_AMT = 5; },
       {"Envelopes cannot carry a declared value or C.O.D."}, {"-1"}},
  };
  ExpectEach(PassingShipment, cases, [](S &s) { return CheckMore(s); });
}

TEST_F(RulesTest, FurtherRulesThatPass) {
  // The near side of the rules above: 100000 passes where 100000.01 does not, and Monday 8 June is
  // a working day three days ahead. ISC types are read two characters at a time, so "GFD" gives GF
  // and a lone D that is dropped. In the reseller case the sold-to is a copy of the ship-to, and
  // its empty contact is let through.
  const std::vector<BreakCase> cases = {
      {"abroad with its invoice", ToBuffalo, {}, {}},
      {"FOB and no terms pass", [](S &s) { ToBuffalo(s), s.terms_sale = ""; }, {}, {}},
      {"an odd last ISC character is ignored", [](S &s) { ToBuffalo(s), s.isc_types = "GFD"; }, {}, {}},
      {"a pallet declared at 100000", [](S &s) { s.pkg_type = 7, s.srv_lvl = "65", First(s).DECL_VAL = 100000; },
       {}, {}},
      {"a pickup on Monday", [](S &s) { Pickup(s, 2026, 6, 8); }, {}, {}, kPickupsSupported},
      {"documents need no invoice", [](S &s) { ToBuffalo(s), s.documents = true, s.invoice_no = ""; }, {}, {}},
      {"a reseller whose sold-to is copied is not asked for its contact", [](S &s) { s.ShipToParty.Contact = ""; }, {},
       {}, {{"System Settings", "Reseller", "1"}}},
  };
  ExpectEach(PassingShipment, cases, [](S &s) { return CheckMore(s); });
}

TEST_F(RulesTest, BlankSoldToBecomesTheShipTo) {
  // The copied flag tells whether the one field set by fill still leaves the sold-to blank. A
  // country or a fax alone does not count as content; a contact or a third address line does, and
  // then the party's own rules run.
  struct Case {
    const char *what;
    void (*fill)(TShipperInfo &);
    bool copied;
  } cases[] = {
      {"only a country", [](TShipperInfo &p) { p.Country = "US"; }, true},
      {"only a fax", [](TShipperInfo &p) { p.Fax = "555"; }, true},
      {"a contact", [](TShipperInfo &p) { p.Contact = "Bo"; }, false},
      {"a third address line", [](TShipperInfo &p) { p.Address[2] = "Unit 4"; }, false},
  };
  for (const Case &c : cases) {
    // A new shipment per case is needed because CheckMore can write the ship-to into the sold-to
    // of the shipment it is given.
    auto s = PassingShipment();
    c.fill(s->SoldToParty);
    const auto f = CheckMore(*s);
    EXPECT_EQ(s->SoldToParty.Name == "Receiver Inc", c.copied) << c.what;
    if (c.copied) {
      EXPECT_FALSE(f.Answer) << c.what;
      // In the first case the sold-to held US before the check, so CA here proves that the whole
      // party is replaced and not just its empty fields.
      EXPECT_EQ(s->SoldToParty.Country, "CA") << c.what;
      EXPECT_EQ(s->SoldToParty.PostalCode, "M5V 2T6") << c.what;
    } else {
      // Only the first message is compared, as a party with a single field filled can break
      // further sold-to rules.
      EXPECT_EQ(f.Messages.front(), "Sold To Company cannot be blank.") << c.what;
    }
  }
}

TEST_F(RulesTest, ReturnsBeforeTheirTime) {
  // The clock is moved before the check, since the current date decides whether return services
  // exist at all. The pickup is for the next day, a Tuesday, so neither the tomorrow rule nor the
  // weekend rule applies.
  platform::SetClockForTests([] { return Day(2001, 1, 1); });
  auto s = PassingShipment();
  Pickup(*s, 2001, 1, 2);
  EXPECT_EQ(CheckMore(*s).Messages, V{"Return Services shipments are not supported."}) << "the level rules skipped";
}

TEST_F(RulesTest, ShipToPostalCodeFound) {
  // The codes show how the lookup key is made: with or without its space the Canadian code is
  // found, 14201-1234 is cut to 14201, and 9021 is looked up as it stands. An empty code fails for
  // Canada.
  struct Case {
    const char *country, *postal;
    bool fails;
  } cases[] = {
      {"CA", "M5V 2T6", false}, {"CA", "M5V2T6", false}, {"CA", "H2X 1Y4", false},  // its area's record
      {"CA", "M4B 1A1", true},  {"CA", "", true},        {"US", "14201", false},
      {"US", "14201-1234", false},  // ZIP+4 by its first five
      {"US", "9021", false},        // shorter codes whole
      {"US", "90210", true},    {"GB", "anything", false},
  };
  for (const Case &c : cases) {
    auto s = PassingShipment();
    s->ShipToParty.Country = c.country;
    s->ShipToParty.PostalCode = c.postal;
    ValidationErrors e;
    // The function returns true when the code is invalid, hence the comparison with fails. The
    // collector is new for each case, so its count is zero or one.
    EXPECT_EQ(ValidateShipToPostal(*s, e), c.fails) << c.country << " " << c.postal;
    EXPECT_EQ(e.Count(), c.fails ? 1u : 0u);
    EXPECT_FALSE(e.Codes.has_value()) << "no codes for this check";
    if (c.fails) {
      EXPECT_EQ(e.First(), "Ship To Postal Code is invalid.");
    }
  }
}

TEST_F(RulesTest, VagueDescriptions) {
  auto s = PassingShipment();
  ToBuffalo(*s);
  // Matching ignores case and surrounding spaces but takes the whole text, so "parts" is vague and
  // "SPARE PARTS" is not. One letter, alone or repeated as in AA and zzz, is vague too, while AB
  // passes.
  struct Case {
    const char *description;
    bool vague;
  } cases[] = {
      {"SAMPLES", true},  {"parts", true},       {"Personal Goods", true}, {" clothe ", true},
      {"WEARING APPAREL", true}, {"AA", true}, {"zzz", true},            {"X", true},
      {"", true},         {"SPARE PARTS", false}, {"PERSONAL GOODSS", false}, {"AB", false},
  };
  for (const Case &c : cases) EXPECT_EQ(IsVagueDescription(*s, "US", c.description, false), c.vague) << c.description;
  EXPECT_FALSE(IsVagueDescription(*s, "US", "", true)) << "empty allowed";
  // The country argument decides here; the shipment itself still goes to Buffalo.
  EXPECT_FALSE(IsVagueDescription(*s, "CA", "SAMPLE", false)) << "the installation's own country";
  s->RS = 1;
  EXPECT_FALSE(IsVagueDescription(*s, "US", "SAMPLE", false)) << "a return";
  // Undone so that the next result rests on the carrier and the setting, not on the return.
  s->RS = 0;
  s->CARRIER = 1;
  Restart({{"Invoice", "CaptureNACBInvoice", "0"}});
  EXPECT_FALSE(IsVagueDescription(*s, "US", "SAMPLE", false)) << "no invoice for the courier";
}

TEST_F(RulesTest, FrenchTextsOfTheLaterRules) {
  // Of the three checks below, only the dry ice destination is expected in French, so the language
  // setting alone does not decide how a message reads.
  Restart({{"System Settings", "Language", "FR"}});
  auto pallet = PassingShipment();
  pallet->pkg_type = 7;
  pallet->srv_lvl = "65";
  First(*pallet).DECL_VAL = 100000.01;
  EXPECT_EQ(CheckMore(*pallet).Messages, V{"Declared Value per Pallet cannot exceed $100,000.00."})
      << "the pair is English in both languages";
  auto dryIce = PassingShipment();
  rulestest::ToCountry(*dryIce, "GB");
  First(*dryIce).DRY_ICE = true;
  First(*dryIce).DRYICE_WGT = 1;
  EXPECT_EQ(rulestest::CheckParcel(*dryIce).Messages, V{"Pays de destination invalide"})
      << "the dry-ice destination's numbered message comes from the table";
  auto dg = PassingShipment();
  // The flag is set with no reference added, which is enough to draw the fixed English text.
  dg->IDG = true;
  EXPECT_EQ(rulestest::CheckParcel(*dg).Messages,
            V{"For Dangerous Goods Shipment, at least one Dangerous Goods Reference for a Package must be entered."})
      << "fixed texts stay English";
}

}  // namespace
