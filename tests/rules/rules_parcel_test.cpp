// Destination, description, addresses, packages, references, services,
// containers and return services: one shipment per broken rule.
#include "rules_test_host.h"

namespace {

using rulestest::BreakCase;
using rulestest::First;
using rulestest::CheckParcel;
using rulestest::PassingShipment;
using rulestest::RulesTest;
using rulestest::ToBuffalo;
using rulestest::ToCountry;
using S = TShipment;
using V = std::vector<std::string>;


// A 200 lb pallet of 2 pieces by express saver to Buffalo.
void Pallet(S &s) {
  // The destination has to change first: the passing shipment stays in Canada, and a pallet within
  // Canada breaks a rule of its own, so the cases built on this helper would no longer break just
  // the rule they name.
  ToBuffalo(s);
  s.pkg_type = 7;
  s.srv_lvl = "65";
  // The shipment total and the package's own weight are set separately because different rules
  // read them. The 150 lb and 68 kg cases lower only the total and get the shipment weight
  // message, while the 0.02 case lowers only WGT and gets the pallet weight message.
  s.tot_wgt = 200;
  TPackage &p = First(s);
  p.CARTONS = 2;
  p.WGT = 200;
  // All three sides need a value, since a height of zero alone is enough for the missing
  // dimensions error.
  p.LENGTH = p.WIDTH = p.HEIGHT = 40;
}

// Sets the flag together with the kind, because a kind without DEL_CONF is ignored: economy with
// kind 1 alone passes in ParcelRulesThatPass, but gives an error through this helper. The cases
// use 1 for plain confirmation, 2 for signature and 3 for adult signature.
void Confirmation(S &s, uint8_t kind) {
  First(s).DEL_CONF = true;
  First(s).DelConfKind = kind;
}

// A return picked up in Ottawa and sent to Toronto, print-label kind.
void Return(S &s) { s.RS = 1; }

// The baseline for the tables below. They compare whole lists, so a message this shipment gave by
// itself would turn up in case after case; look here first when many of them fail at once.
TEST_F(RulesTest, PassingShipmentPassesEveryRule) {
  auto s = PassingShipment();
  const auto f = CheckParcel(*s);
  EXPECT_FALSE(f.Answer);
  // ListsCreated is true as soon as either list exists, even an empty one, so this asks for more
  // than two empty lists would.
  EXPECT_FALSE(f.ListsCreated) << "the lists stay absent";
}

// Each row goes through ExpectEach, which compares the complete message and code lists, so a
// change that sets off a second rule fails its row. That is why many changes touch several fields:
// the other rules must stay satisfied. A code of -1 is listed as the text "-1", not left out.
TEST_F(RulesTest, ParcelRulesOneAtATime) {
  // A row without INI values runs on the installation's file as built, where weights count as
  // pounds and 151 is too heavy. With UNITS set to Metric, 69 is already too heavy, and 60 is
  // refused when the dimensional weight is 114, so the actual weight is not the only one checked.
  const std::vector<BreakCase> cases = {
      {"destination missing from country", [](S &s) { ToCountry(s, "ZZ"); },
       {"Shipto country is not a valid QOR destination"}, {"12998"}},
      {"destination not valid", [](S &s) { ToCountry(s, "KP"); }, {"Shipto country is not a valid QOR destination"},
       {"12998"}},
      {"express freight within Canada",
       [](S &s) {
         Pallet(s);
         // Starts from a new party, so that nothing of the Buffalo address set by Pallet can
         // remain in a field SetParty does not write. The invoice data that came with Buffalo
         // stays on the shipment, and the row expects no message about it.
         s.ShipToParty = TShipperInfo(kPartyShipTo);
         rulestest::SetParty(s.ShipToParty, "C1", "A12345", "Receiver Inc", "1 Main St", "M5V 2T6", "Toronto", "ON",
                             "CA");
       },
       {"Ship To country is not a valid QOR Express Freight destination."}, {"12998"}},
      {"vague description abroad", [](S &s) { ToBuffalo(s), s.customs_d = "samples"; },
       {"Description Invalid, Please be more specific"}, {"12999"}},
      {"ship-to city", [](S &s) { s.ShipToParty.City = " "; }, {"Ship To City cannot be blank."}, {"12200"}},
      {"US ship-to state", [](S &s) { ToBuffalo(s), s.ShipToParty.Province = ""; },
       {"Ship To Province cannot be blank."}, {"12201"}},
      {"ship-to street", [](S &s) { s.ShipToParty.Address[0] = "\t"; }, {"Ship To Address Line 1 cannot be blank."},
       {"12202"}},
      {"ship-to postal code", [](S &s) { s.ShipToParty.SetPostalCode("M5V2T"); }, {"Ship To Postal Code is invalid."},
       {"12203"}},
      {"reseller's shipper name", [](S &s) { s.ShipperParty.Name = ""; }, {"Shipper Company cannot be blank."},
       {"12102"}, {{"System Settings", "Reseller", "1"}}},
      {"reseller's shipper province, whatever the country",
       [](S &s) { s.ShipperParty.Province = "", s.ShipperParty.Country = "GB"; },
       {"Shipper Province cannot be blank"}, {"12104"}, {{"System Settings", "Reseller", "1"}}},
      {"return's pickup name", [](S &s) { Return(s), s.ShipperParty.Name = ""; },
       {"Ship From Company cannot be blank"}, {"12102"}},
      {"return's pickup city", [](S &s) { Return(s), s.ShipperParty.City = ""; }, {"Ship From City cannot be blank"},
       {"12103"}},
      {"no packages", [](S &s) { s.pkg_count = 0; }, {"At least one package must be entered."}, {"12204"}},
      {"ISC envelope", [](S &s) { s.pkg_type = 1, s.isc_types = "GF"; },
       {"Invalid Package type for an ISC shipment"}, {"-1"}},
      {"pallet of exactly 150 lb", [](S &s) { Pallet(s), s.tot_wgt = 150; },
       {"Express Freight Shipment Weight must be greater than 150 LBS"}, {"12205"}},
      {"pallet of 68 kg", [](S &s) { Pallet(s), s.tot_wgt = 68; },
       {"Express Freight Shipment Weight must be greater than 68 KGS"}, {"12205"},
       {{"Shipper Information", "UNITS", "Metric"}}},
      {"pallet without pieces", [](S &s) { Pallet(s), First(s).CARTONS = 0; },
       {"Number of Pieces per Pallet must be entered"}, {"12205"}},
      {"pallet of 0.02", [](S &s) { Pallet(s), First(s).WGT = 0.02; }, {"All Pallet weights MUST be > than 0.0"},
       {"12205"}},
      {"pallet without height", [](S &s) { Pallet(s), First(s).HEIGHT = 0; },
       {"All Pallet dimensions must be entered"}, {"12205"}},
      {"package of 0.02, and a second one as bad",
       [](S &s) {
         First(s).WGT = 0.02;
         // The row expects one message and one code for two bad packages: the weight error is
         // reported once for the shipment, not once per package.
         s.AddPackage(std::make_unique<TPackage>());
         // The count is kept by hand beside AddPackage, as in PassingShipment. The "no packages"
         // row sets it to 0 with the package still in the list and gets the error, so that rule
         // goes by the count.
         s.pkg_count = 2;
       },
       {"Package weight must be greater than 0."}, {"12205"}},
      {"package of 151 lb", [](S &s) { First(s).WGT = 151; }, {"Package weight exceeds the maximum."}, {"12206"}},
      {"package of 69 kg", [](S &s) { First(s).WGT = 69; }, {"Package weight exceeds the maximum."}, {"12206"},
       {{"Shipper Information", "UNITS", "Metric"}}},
      {"60 kg with a dimensional weight of 114", [](S &s) { First(s).WGT = 60, First(s).DIM_WGT = 114; },
       {"Package weight exceeds the maximum."}, {"12206"}, {{"Shipper Information", "UNITS", "Metric"}}},
      {"confirmation by economy", [](S &s) { s.srv_lvl = "12", Confirmation(s, 1); },
       {"Delivery confirmation is not available with this service level."}, {"12998"}},
      {"confirmation where the country takes none", [](S &s) { ToCountry(s, "DE"), Confirmation(s, 2); },
       {"Delivery Confirmation is only available for domestic or approved international destinations."}, {"12999"}},
      {"plain confirmation abroad", [](S &s) { ToCountry(s, "GB"), Confirmation(s, 1); },
       {"Only Signature Required or Adult Signature Required is available for this international destination."},
       {"12999"}},
      {"signature with combined entry", [](S &s) { ToCountry(s, "GB"), Confirmation(s, 2), s.CSE = true; },
       {"Delivery Confirmation is not available for Combined Shipment Entry."}, {"-1"}},
      {"Quillance abroad", [](S &s) { ToBuffalo(s), First(s).QUILLANCE = true; },
       {"Invalid Origin and Destination combination for QOR Quillance."}, {"-1"}},
      {"Quillance by economy", [](S &s) { s.srv_lvl = "12", First(s).QUILLANCE = true; },
       {"Invalid Service level for QOR Quillance"}, {"12998"}},
      {"Quillance with one pickup", [](S &s) { s.RS = 4, First(s).QUILLANCE = true; },
       {"Invalid Return Service option for QOR Quillance"}, {"-1"}},
      {"Quillance with adult signature", [](S &s) { Confirmation(s, 3), First(s).QUILLANCE = true; },
       {"Signature Required or Adult Signature Required cannot be combined with QOR Quillance"}, {"-1"}},
      {"required reference", [](S &s) {}, {"Reference 1 is required."}, {"12207"},
       {{"Reference 1", "Required", "1"}}},
      {"required reference with its name", [](S &s) { s.reference0 = "R1"; }, {"Trailer is required."}, {"12207"},
       {{"Reference 2", "Required", "1"}, {"Reference 2", "Name", " Trailer "}}},
      {"standard abroad without a broker", [](S &s) { ToBuffalo(s), s.srv_lvl = "11"; },
       {"Customs broker must be supplied for Standard service"}, {"-1"}},
      {"express box by three-day", [](S &s) { s.pkg_type = 3, s.srv_lvl = "03"; },
       {"Cannot ship Express Boxes or Tubes with this service level"}, {"12211"}},
      {"express tube by expedited abroad", [](S &s) { ToBuffalo(s), s.pkg_type = 6, s.srv_lvl = "02"; },
       {"Cannot ship Express Boxes or Tubes with this service level"}, {"12211"}},
      {"pak by standard", [](S &s) { s.pkg_type = 2, s.srv_lvl = "11"; },
       {"Envelopes and Paks cannot ship with this service level."}, {"12211"}},
      {"pallet by express", [](S &s) { Pallet(s), s.srv_lvl = "01"; },
       {"Cannot ship Express Freight Pallets with this service level."}, {"12211"}},
      {"electronic label picked up in Britain",
       [](S &s) {
         // For a return the shipper party is the pickup side. Its country alone becomes GB while
         // the Ottawa address stays, and that is enough for the error.
         s.RS = 2;
         s.ShipperParty.Country = "GB";
       },
       {"\"Pickup From\" Country is not valid for this type of International Returns"}, {"-1"}},
      {"electronic label returned to Britain", [](S &s) { ToCountry(s, "GB"), s.RS = 2; },
       {"\"Return To\" Country is not valid for this type of International Returns"}, {"-1"}},
      {"return between two foreign countries",
       [](S &s) {
         // Puts the ship-to in Britain, and SetParty below moves the pickup to Buffalo, so neither
         // end is in Canada. The bill-to and duty payer were copied from the shipper earlier and
         // keep the Ottawa address.
         ToCountry(s, "GB");
         s.RS = 1;
         rulestest::SetParty(s.ShipperParty, "SH1", "4RT52X", "Sender", "9 Main St", "14201", "Buffalo", "NY", "US");
       },
       {"Invalid Origin and Destination combination for International Returns."}, {"-1"}},
      {"return of a pallet", [](S &s) { Pallet(s), s.RS = 1; },
       {"Return Services are not available for Express Freight shipments."}, {"-1"}},
  };
  // PassingShipment is handed over as a function, so each row changes a shipment of its own.
  // CheckParcel needs the lambda around it because its default argument is lost when it is called
  // through a function object.
  ExpectEach(PassingShipment, cases, [](S &s) { return CheckParcel(s); });
}

// Near misses of the rules above, with empty lists and a false answer expected. For example, a
// total of 150 lb is refused and 150.5 passes, so the limit itself is excluded; an express tube by
// "02" is refused abroad, while an express box by "02" passes within Canada.
TEST_F(RulesTest, ParcelRulesThatPass) {
  const std::vector<BreakCase> cases = {
      {"pallet of 150.5 lb", [](S &s) { Pallet(s), s.tot_wgt = 150.5; }, {}, {}},
      {"confirmation kind without its flag", [](S &s) { s.srv_lvl = "12", First(s).DelConfKind = 1; }, {}, {}},
      {"express box by expedited within Canada", [](S &s) { s.pkg_type = 3, s.srv_lvl = "02"; }, {}, {}},
      {"a vague description at home", [](S &s) { s.customs_d = "SAMPLE"; }, {}, {}},
      {"standard abroad with documents only", [](S &s) { ToBuffalo(s), s.srv_lvl = "11", s.documents = true; }, {},
       {}},
  };
  ExpectEach(PassingShipment, cases, [](S &s) { return CheckParcel(s); });
}

TEST_F(RulesTest, ServiceMustReachTheDestination) {
  struct Case {
    const char *what;
    // A plain function pointer is enough as long as the lambdas capture nothing; one with a
    // capture would not convert to it.
    void (*change)(S &);
    V messages, codes;
  } cases[] = {
      {"Canada", [](S &) {}, {"Service not available for this Canadian destination."}, {"12208"}},
      {"the US", [](S &s) { ToBuffalo(s); }, {"Service not available for this U.S. destination."}, {"12209"}},
      {"elsewhere", [](S &s) { ToCountry(s, "GB"); }, {"Service not available for this international destination."},
       {"12210"}},
      {"a freight courier is not asked", [](S &s) { s.CARRIER = 2; }, {}, {}},
  };
  for (const Case &c : cases) {
    auto s = PassingShipment();
    c.change(*s);
    // Bit 1 is the slot of the passing shipment's service "01". Clearing it turns 0x7F into 0x7D,
    // so the chosen service is the one that is missing, and the destination decides which of the
    // three messages is given.
    const auto f = CheckParcel(*s, 0x7F & ~(1 << 1));  // all but express
    EXPECT_EQ(f.Messages, c.messages) << c.what;
    EXPECT_EQ(f.Codes, c.codes) << c.what;
  }
}

TEST_F(RulesTest, MessagesComeInRuleOrder) {
  auto s = PassingShipment();
  // The fields are broken in a different order from the expected messages: the package count goes
  // first here, yet the city message leads the list. The order comes from the rules, not from the
  // assignments.
  s->pkg_count = 0;
  s->ShipToParty.City = "";
  s->srv_lvl = "99";  // no such service: not available, and none chosen
  s->bill_opt = "";
  const auto f = CheckParcel(*s);
  EXPECT_EQ(f.Messages, (V{"Ship To City cannot be blank.", "At least one package must be entered.",
                           "Service not available for this Canadian destination.",
                           "Billing option is missing or invalid.", "Please Select a Service Level"}));
  // The codes run parallel to the messages, so the third code, 12208, belongs to the third
  // message. Moving a rule changes both lists.
  EXPECT_EQ(f.Codes, (V{"12200", "12204", "12208", "12212", "12271"}));
}

TEST_F(RulesTest, FrenchTextsWhereThePartsGiveThem) {
  // Must come before the checks, as it replaces the settings object. ExpectEach is not used here
  // because it restarts with each row's own INI values, which would drop the language again.
  Restart({{"System Settings", "Language", "FR"}});
  struct Case {
    const char *what;
    void (*change)(S &);
    V messages;
  } cases[] = {
      {"numbered message from the table", [](S &s) { ToCountry(s, "ZZ"); }, {"Pays de destination invalide"}},
      {"numbered message without default", [](S &s) { s.ShipToParty.City = ""; }, {"Ville du destinataire obligatoire"}},
      {"a pair", [](S &s) { s.pkg_type = 3, s.srv_lvl = "03"; },
       {"Impossibilité d'expédier des emballages Tube ou Boîte par ce type de service."}},
      {"a fixed text stays English", [](S &s) { Pallet(s), s.srv_lvl = "01"; },
       {"Cannot ship Express Freight Pallets with this service level."}},
      {"a message the table lacks names its number", [](S &s) { s.pkg_count = 0; }, {"Message 5223"}},
  };
  for (const Case &c : cases) {
    auto s = PassingShipment();
    c.change(*s);
    // Only the texts are compared. A number the table lacks gives "Message 5223" and does not fall
    // back to the English text, while a text without a table entry of its own stays English.
    EXPECT_EQ(CheckParcel(*s).Messages, c.messages) << c.what;
  }
}

TEST_F(RulesTest, TableTextIsFilledOnlyByTheCheckedFormatter) {
  Restart({{"System Settings", "Language", "FR"}, {"Reference 1", "Required", "1"}, {"Reference 1", "Name", "Commande"}});
  auto s = PassingShipment();
  // The configured name is filled into the text, but %n has to come out as two ordinary
  // characters. A printf call would take it as a conversion and print nothing for it.
  EXPECT_EQ(CheckParcel(*s).Messages, V{"Référence Commande obligatoire %n"});
}

TEST_F(RulesTest, CODIsSeenOnlyInThePackageLoop) {
  auto s = PassingShipment();
  First(*s).COD_AMT = 10;
  // Called for its side effect: the check itself sets HasCOD on the shipment, and the returned
  // lists are not looked at.
  CheckParcel(*s);
  EXPECT_TRUE(s->HasCOD);
  auto envelope = PassingShipment();
  // The amount is the same as above, so the package type alone makes the difference.
  envelope->pkg_type = 1;
  First(*envelope).COD_AMT = 10;
  CheckParcel(*envelope);
  EXPECT_FALSE(envelope->HasCOD) << "an envelope never reaches the package rules";
}

}  // namespace
