// Billing option and payers, return billing, Saturday delivery, C.O.D., the
// entry and clearance options, consolidated clearance and Tradequill.
#include "rules_test_host.h"

namespace {

using rulestest::BreakCase;
using rulestest::First;
using rulestest::CheckParcel;
using rulestest::PassingShipment;
using rulestest::RulesTest;
using rulestest::SetParty;
using rulestest::ToBuffalo;
using rulestest::ToCountry;
using S = TShipment;


// Changes the account and leaves the rest of the party filled in, so a case that breaks an account
// rule does not break the name or address rules with it.
void Account(TShipperInfo &p, const char *account) { p.Account = account; }

// A return from Germany to France, two countries of one customs union,
// billed to a French third party.
void UnionReturn(S &s) {
  // Only the destination is set here. The origin of a return is the shipper party below, which
  // makes the lane Germany to France. The billing option stays the prepaid one of the passing
  // shipment, as a union return needs.
  ToCountry(s, "FR");
  s.RS = 1;
  SetParty(s.ShipperParty, "SH1", "4RT52X", "Absender", "1 Hauptstr", "10115", "Berlin", "", "DE");
  SetParty(s.BillToParty, "TP1", "FR1234", "Payeur", "1 Rue Neuve", "75001", "Paris", "", "FR");
  // Payer 3 is the third party. With 1 the same return is refused with "Freight Payer option is
  // invalid."
  s.BILL_FRT = 3;
}

// A child of a consolidation to one country through Buffalo that opens it,
// imported by a Canadian non-resident with its tax id.
void CorvellaChild(S &s) {
  ToBuffalo(s);
  s.RLX = 1;
  // The asterisk marks the child that opens the consolidation, so there is no lead to compare it
  // with. Any other value has to match a lead: NOLEAD brings the message that RLXN does not match.
  s.track_no = "*";
  // The port has to be a current one and lie in the country of the sold-to party. LHR fails both
  // tests and so brings two messages.
  s.PORT_CODE = "BUF";
  SetParty(s.SoldToParty, "IOR1", "IOR123", "Importer", "5 King St", "M5V 2T6", "Toronto", "ON", "CA");
  // The importer is Canadian while the goods enter the US, so a tax id is required. Blanking it
  // breaks that rule alone.
  s.SoldToParty.TaxId = "NRI123";
}

// Standard to Buffalo with free domicile and a broker: what combined entry needs.
void CombinedEntry(S &s) {
  ToBuffalo(s);
  // Service 11 is Standard, the one service that combined entry takes. A case below switches to 01
  // to break this.
  s.srv_lvl = "11";
  // Free domicile is accepted here because the shipment leaves the country. The same SDT on a
  // domestic shipment is an invalid billing option.
  s.bill_opt = "SDT";
  s.cst_broker = "BRK1";
  s.CSE = true;
}

// The combined entry and US Direct trailer cases pass these settings as the last member of their
// row. Without them the combined entry options are not checked at all: CombinedEntry sent to GB by
// service 01 then passes.
const std::vector<IniSetting> kMultiShipperEdition = {{"System Settings", "Mode", "1"},
                                                       {"System Settings", "MultiShipper", "1"}};

// Each row gives a name, the change made to a passing shipment, the expected messages, the codes
// that go with them and, if needed, settings. Messages and codes are parallel lists, so a row with
// two messages needs two codes. When a new rule is added, a row must still break nothing but what
// it lists. Account lengths are taken after trimming: " 12345678 " counts as 8 and is refused,
// where 6 and 10 pass.
TEST_F(RulesTest, BillingRulesOneAtATime) {
  const std::vector<BreakCase> cases = {
      {"no billing option, and no further billing rule", [](S &s) { s.bill_opt = ""; },
       {"Billing option is missing or invalid."}, {"12212"}},
      {"free domicile at home", [](S &s) { s.bill_opt = "SDT"; }, {"Billing option is missing or invalid."}, {"12212"}},
      {"third party by economy", [](S &s) { s.bill_opt = "TPB", s.srv_lvl = "12"; },
       {"Billing option is missing or invalid."}, {"12212"}},
      {"collect where the country takes none", [](S &s) { ToCountry(s, "GB"), s.bill_opt = "COL"; },
       {"Billing option FREIGHT COLLECT is not available for this destination."}, {"12215"}},
      {"no freight payer, and no account rules", [](S &s) { s.BILL_FRT = 0, Account(s.BillToParty, "1"); },
       {"Freight Payer option is invalid."}, {"-1"}},
      {"freight payer account of 8", [](S &s) { Account(s.BillToParty, " 12345678 "); },
       {"Freight payer account must be 6 or 10 characters."}, {"-1"}},
      {"third party where the country takes none",
       [](S &s) {
         // Payer 3 makes the bill-to party a third party. Its account DE1234 has six characters
         // and its name, city and postal code are filled in, so what remains to be reported is
         // that Germany takes no third party billing.
         s.BILL_FRT = 3;
         SetParty(s.BillToParty, "TP1", "DE1234", "Zahler", "1 Hauptstr", "10115", "Berlin", "", "DE");
       },
       {"Third party billing is not available in the freight payer's country."}, {"-1"}},
      {"freight payer name", [](S &s) { s.BillToParty.Name = ""; }, {"Freight Payer's Company Name cannot be blank."},
       {"-1"}},
      {"freight payer city", [](S &s) { s.BillToParty.City = ""; }, {"Freight Payer's City cannot be blank."}, {"-1"}},
      {"freight payer country", [](S &s) { s.BillToParty.Country = ""; }, {"Freight Payer's Country cannot be blank."},
       {"-1"}},
      {"freight payer postal code", [](S &s) { s.BillToParty.SetPostalCode("XYZ"); },
       {"Freight Payer's Postal/ZIP Code is invalid."}, {"-1"}},
      {"third party who is the consignee", [](S &s) { s.BILL_FRT = 3, Account(s.BillToParty, "A12345"); },
       {"Third Party Freight Payer cannot be the same as Shipper or Consignee"}, {"-1"}},
      {"collect on a domestic return", [](S &s) { s.RS = 1, s.bill_opt = "COL"; },
       {"Return Services shipments billing options must be Prepaid or Third Party Billed."}, {"-1"}},
      {"prepaid return within a foreign country",
       [](S &s) {
         // The destination moves to Buffalo and the shipper is put there as well, so both ends of
         // the return lie in the US. The prepaid option that the passing shipment carries is then
         // refused.
         ToBuffalo(s);
         s.RS = 1;
         SetParty(s.ShipperParty, "SH1", "4RT52X", "Sender", "9 Main St", "14201", "Buffalo", "NY", "US");
       },
       {"Invalid Billing Option Selected"}, {"12212"}},
      {"third-party return billed abroad",
       [](S &s) {
         // Country, ZIP code and province are changed together. A US payer who kept a Canadian
         // postal code would also break the postal code rule and bring a second message.
         s.RS = 1, s.bill_opt = "TPB";
         s.BillToParty.Country = "US", s.BillToParty.SetPostalCode("14201"), s.BillToParty.Province = "NY";
       },
       {"Invalid country selected in Third Party billing option."}, {"-1"}},
      {"union return not prepaid", [](S &s) { UnionReturn(s), s.bill_opt = "TPB"; },
       {"Invalid Billing Option Selected"}, {"12212"}},
      {"union return not billed to a third party", [](S &s) { UnionReturn(s), s.BILL_FRT = 1; },
       {"Freight Payer option is invalid."}, {"-1"}},
      {"union return billed outside the union",
       [](S &s) {
         // The payer is replaced after UnionReturn has set a French one. GB takes third party
         // billing and the account has six characters, so only the place outside the union counts.
         // The blank postal code draws no message for GB.
         UnionReturn(s);
         SetParty(s.BillToParty, "TP2", "GB1234", "Payer", "1 High St", "", "London", "", "GB");
       },
       {"Invalid country selected in Third Party billing option."}, {"-1"}},
      {"other return with duties on the receiver", [](S &s) { ToBuffalo(s), s.RS = 1, s.BILL_DT = 2; },
       {"Duties & Taxes Payer option is invalid."}, {"-1"}},
      {"return with freight on the receiver", [](S &s) { s.RS = 1, s.BILL_FRT = 2; },
       {"Freight Payer option is invalid."}, {"-1"}},
      {"delivered duty paid by the receiver", [](S &s) { ToCountry(s, "GB"), s.bill_opt = "DDP", s.BILL_FRT = 2; },
       {"Invalid Freight and Duties & Taxes Payer combination"}, {"-1"}},
      {"no duties payer, and no account rules", [](S &s) { ToBuffalo(s), s.BILL_DT = 0; },
       {"Duties & Taxes Payer option is invalid."}, {"-1"}},
      {"duties payer account of 3", [](S &s) { ToBuffalo(s), s.BILL_DT = 3, Account(s.DutyPayerParty, "123"); },
       {"Duties payer account must be 6 or 10 characters."}, {"-1"}},
      {"duties third party where the country takes none",
       [](S &s) {
         // This is the duties counterpart of the freight payer case above, with the same German
         // party. BILL_DT chooses the duties payer as BILL_FRT chooses the freight payer, and each
         // has its own wording of the message.
         ToBuffalo(s), s.BILL_DT = 3;
         SetParty(s.DutyPayerParty, "TP1", "DE1234", "Zahler", "1 Hauptstr", "10115", "Berlin", "", "DE");
       },
       {"Third party billing is not available in the duties payer's country."}, {"-1"}},
      {"duties payer name", [](S &s) { ToBuffalo(s), s.DutyPayerParty.Name = ""; },
       {"Duties & Taxes Payer's Company Name cannot be blank."}, {"-1"}},
      {"duties third party who is the shipper", [](S &s) { ToBuffalo(s), s.BILL_DT = 3; },
       {"Third Party Duties & Taxes Payer cannot be the same as Shipper or Consignee"}, {"-1"}},
      {"Saturday not offered", [](S &s) { s.sat_delv = true, s.ServiceOffered = false; },
       {"Saturday Delivery is not offered with this service."}, {"12216"}},
      {"Saturday by express saver to the US", [](S &s) { ToBuffalo(s), s.sat_delv = true, s.srv_lvl = "65"; },
       {"Saturday Delivery not available for U.S. Express Saver shipments"}, {"-1"}},
      {"Tradequill not offered", [](S &s) { ToBuffalo(s), s.ShipToParty.Tradequill = true, s.ServiceOffered = false; },
       {"Tradequill not valid for Selected Service!"}, {"-1"}},
      {"C.O.D. overseas", [](S &s) { ToCountry(s, "GB"), First(s).COD_AMT = 10; },
       {"C.O.D. is not available for this destination."}, {"12217"}},
      {"tagless C.O.D. by economy", [](S &s) { ToBuffalo(s), First(s).COD_AMT = 10, s.srv_lvl = "12"; },
       {"Invalid service level for US Tagless C.O.D. shipment"}, {"-1"}},
      {"C.O.D. with combined entry", [](S &s) { ToBuffalo(s), First(s).COD_AMT = 10, s.CSE = true; },
       {"C.O.D. services are not available with \"Combined Shipment Entry\"."}, {"-1"}},
      {"C.O.D. with US Direct", [](S &s) { ToBuffalo(s), First(s).COD_AMT = 10, s.US_DIRECT = true; },
       {"C.O.D. services are not available with \"US Direct\"."}, {"-1"}},
      {"C.O.D. to Puerto Rico", [](S &s) { ToBuffalo(s), First(s).COD_AMT = 10, s.ShipToParty.Province = "PR"; },
       {"C.O.D. is not available for this destination."}, {"12217"}},
      {"express C.O.D. outside Canada", [](S &s) { ToBuffalo(s), s.x_cod_amt = 25; },
       {"Express C.O.D. is only available within Canada."}, {"12218"}},
      {"return picked up at a bad postal code", [](S &s) { s.RS = 1, s.ShipperParty.SetPostalCode("K1A"); },
       {"\"Pickup From\" Postal Code is not valid."}, {"-1"}},
      {"consolidation child without its lead", [](S &s) { CorvellaChild(s), s.track_no = "NOLEAD"; },
       {"This Corvella Child Shipment does not match the Consolidation parameters of the rest of the "
        "Consolidation.\r\nRLXN does not match."},
       {"-1"}},
      {"a stale port of entry, from another country",
       [](S &s) { CorvellaChild(s), s.PORT_CODE = "LHR"; },
       {"This Corvella Port of Entry information is no longer valid, please redo the consolidation of this shipment "
        "to correct.",
        "For Corvella, the Sold To country must match the Port of Entry country."},
       {"-1", "-1"}},
      {"non-resident importer without a tax id", [](S &s) { CorvellaChild(s), s.SoldToParty.TaxId = ""; },
       {"For Corvella to the United States, a valid NRI account number is required"}, {"-1"}},
      {"importer without an account", [](S &s) { CorvellaChild(s), s.SoldToParty.Account = ""; },
       {"For Corvella, all Billing Options require an importer account number."}, {"-1"}},
      {"consolidation on Saturday", [](S &s) { CorvellaChild(s), s.sat_delv = true; },
       {"Saturday Delivery is not allowed for Corvella."}, {"-1"}},
      {"consolidation with combined entry", [](S &s) { CorvellaChild(s), s.CSE = true; },
       {"Corvella cannot be combined with \"Combined Shipment Entry\"."}, {"-1"}},
      {"Tradequill where the country has no entry", [](S &s) { s.ShipToParty.Tradequill = true; },
       {"Tradequill is not available on shipments to the select country."}, {"-1"}},
      {"Tradequill with documents only",
       [](S &s) { ToBuffalo(s), s.ShipToParty.Tradequill = true, s.documents = true; },
       {"For Tradequill, no Envelopes or 'Documents Only' shipments are allowed."}, {"-1"}},
      {"Tradequill with dry ice",
       [](S &s) {
         // Dry ice gets both its flag and a weight. The one expected message is about the
         // combination, so neither Tradequill nor dry ice may draw a message to Buffalo by itself.
         ToBuffalo(s), s.ShipToParty.Tradequill = true;
         First(s).DRY_ICE = true, First(s).DRYICE_WGT = 1;
       },
       {"Tradequill cannot be combined with Dry Ice shipments."}, {"-1"}},
      {"combined entry abroad", [](S &s) { CombinedEntry(s), s.ShipToParty.Country = "GB"; },
       {"Combined Shipment Entry is only available to the U.S."}, {"-1"}, kMultiShipperEdition},
      {"combined entry by express", [](S &s) { CombinedEntry(s), s.srv_lvl = "01"; },
       {"Combined Shipment Entry is only available for Standard service."}, {"-1"}, kMultiShipperEdition},
      {"US Direct without its trailer",
       [](S &s) { CombinedEntry(s), s.CSE = false, s.US_DIRECT = true, s.bill_opt = "PRE"; },
       {"Trailer # is required for \"US Direct\" shipments."}, {"-1"}, kMultiShipperEdition},
  };
  // CheckParcel is wrapped in a lambda so that the runner can call it on each changed shipment.
  ExpectEach(PassingShipment, cases, [](S &s) { return CheckParcel(s); });
}

// These are the near neighbours of the failing cases and guard against rules that refuse too much.
// A collect account of one blank counts as empty, not as an account of length 1. A return may be
// billed to a third party who is its shipper, though an ordinary shipment may not name its shipper
// or consignee. The helper shipments pass unchanged, which proves that the failing cases built on
// them fail through their own change.
TEST_F(RulesTest, BillingRulesThatPass) {
  const std::vector<BreakCase> cases = {
      {"collect at home", [](S &s) { s.bill_opt = "COL"; }, {}, {}},
      {"accounts of 6 and 10 characters", [](S &s) { Account(s.BillToParty, "1234567890"); }, {}, {}},
      {"collect with a blank account", [](S &s) { s.bill_opt = "COL", Account(s.BillToParty, " "); }, {}, {}},
      {"a return's third party may be the shipper", [](S &s) { s.RS = 1, s.bill_opt = "TPB", s.BILL_FRT = 3; }, {},
       {}},
      {"a union return billed in the union", UnionReturn, {}, {}},
      {"a consolidation child that opens the consolidation", CorvellaChild, {}, {}},
      {"combined entry as it must be", CombinedEntry, {}, {}, kMultiShipperEdition},
      {"combined entry options are not checked outside the edition",
       [](S &s) { CombinedEntry(s), s.ShipToParty.Country = "GB", s.srv_lvl = "01"; }, {}, {}},
  };
  // Both lists are empty in every row, so any message at all fails the case.
  ExpectEach(PassingShipment, cases, [](S &s) { return CheckParcel(s); });
}

}  // namespace
