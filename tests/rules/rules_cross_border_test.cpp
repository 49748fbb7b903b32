// The cross-border rules: each broken by a shipment that passes all others.
#include <functional>
#include <string>
#include <vector>

#include "cross_border_test_host.h"
#include "rules/rules_cross_border.h"
#include "rules/validation_errors.h"

namespace {

using freight_test::CopyParty;
using freight_test::Day;
using Found = std::vector<std::string>;  // "message | code"

// The rules take these texts by number, and M(5293) is "Message 5293". A test can so name a
// message without depending on its wording.
std::string M(int number) { return "Message " + std::to_string(number); }
// Joins text and code, so that one comparison covers both: E(M(5293), 12250) is "Message 5293 |
// 12250". A right message with a wrong code fails as well.
std::string E(const std::string &message, int code) { return message + " | " + std::to_string(code); }

// The shipment that a case starts from. Rules on pallets need Freight, rules on pickups and return
// labels need Return, and the others start from Parcel.
enum class Base { Parcel, Freight, Return };

// A destination beyond North America that the parcel engine reaches.
void ToBerlin(TShipment &s) {
  // Postal code 14195 has a zone in the engine, while 10115, used by rule 62, has none. Country
  // and postal code change together, as either alone would leave an address that does not fit. The
  // province and the other fields stay as they were.
  s.ShipToParty.Country = "DE";
  s.ShipToParty.SetPostalCode("14195");
}

// A test makes a shipment with Make, changes it and hands it to Validate, which first rates it and
// then runs the rules. The rating leaves its result in the parcel engine, outside the shipment, so
// the order matters and what an earlier shipment left there can still be present.
class CrossBorderRules : public freight_test::CrossBorderHost {
 protected:
  // The caller owns a new shipment each time, so changes made by one case do not reach the next.
  // Parcel leaves the switch by its break and is served by the return at the end.
  std::unique_ptr<TShipment> Make(Base base) {
    switch (base) {
      case Base::Freight: return freight_test::PassingFreight();
      case Base::Return: return freight_test::PassingReturn();
      case Base::Parcel: break;
    }
    return freight_test::PassingParcel();
  }
  // What the rating step leaves in the parcel engine for a parcel.
  static void Rated(TShipment &s) {
    // Only CARRIER 1 is rated by the engine. For the others the engine keeps what the last rated
    // shipment left in it, a state that the test of another courier's zones relies on.
    if (s.CARRIER != 1) return;
    // The shipment has to be set up in the engine before the rates are calculated, with its
    // service code turned into the engine's slot.
    SetupUSRatingShipment(s, TServices::SlotOfServiceCodeFor(true, s.srv_lvl));
    CalculateUSRates("usprates");
  }
  static Found Validate(TShipment &s) {
    // Rated here and not in Make, because the cases change the postal code and the service after
    // Make. The zone rules must see the rating of the changed shipment.
    Rated(s);
    ValidationErrors errors;
    const bool added = ValidateNACBShipment(s, errors, true);
    Found found;
    // Messages and Codes run in parallel, so one index serves both. Codes are kept as text, and
    // std::stoi throws on one that is not a number, which would fail the test.
    for (size_t i = 0; i < errors.Count(); ++i)
      found.push_back(E((*errors.Messages)[i], std::stoi((*errors.Codes)[i])));
    // Checked for every shipment that passes through here: the rules return true exactly when they
    // have added a message to the list, which starts out empty.
    EXPECT_EQ(added, !found.empty());
    return found;
  }
};

// The base of all other tests in the file. If one of the three shipments broke a rule by itself,
// its message would appear in every case that starts from it.
TEST_F(CrossBorderRules, TheShipmentsThatPassEveryRule) {
  for (Base base : {Base::Parcel, Base::Freight, Base::Return}) {
    auto s = Make(base);
    EXPECT_EQ(Validate(*s), Found{}) << int(base);
    // Freight has no parcel zone, so the zone is compared for the parcel and the return only.
    if (base != Base::Freight) {
      EXPECT_EQ(s->serv_zone, "2") << "the zone of express to Buffalo or Seattle";
    }
  }
  auto freight = Make(Base::Freight);
  ToBerlin(*freight);
  EXPECT_EQ(Validate(*freight), Found{});
  // The validation also writes the zone into the shipment. For freight it is "000", and that does
  // not count as out of reach.
  EXPECT_EQ(freight->serv_zone, "000") << "no parcel zone for freight";
}

// Billed to a third party, the receiver, with one change to the bill-to party.
std::function<void(TShipment &)> ThirdParty(void (*change)(TShipperInfo &)) {
  // The change is a plain function pointer, so the lambdas given to it cannot capture anything. It
  // is copied into the returned function, which runs later, when the case is tried.
  return [change](TShipment &s) {
    s.bill_opt = "TPB";
    // The copy comes before the change, as it would otherwise overwrite it. The receiver is a
    // complete US party, so after one field is blanked only the rules on that field can answer.
    CopyParty(s.ShipToParty, s.BillToParty);
    change(s.BillToParty);
  };
}

TEST_F(CrossBorderRules, EachRuleBrokenAlone) {
  using S = TShipment &;
  // The pallet number and a full stop are added to this text, counted from 1: the first package
  // gives "# 1."
  const std::string pallet = "No Declared Value allowed for non-QOR shipments. Package/Pallet # ";
  struct Case {
    const char *rule;
    Base base;
    std::function<void(S)> change;
    // Compared as a whole and in order. Rule 22 therefore expects the missing country first and
    // the refused billing option second, as the rules run in that sequence. Several cases list a
    // second message because one change breaks two rules: a blank currency is missing and also
    // unlike that of the PRO.
    Found found;
  } cases[] = {
      {"1 sold-to name", Base::Parcel, [](S s) { s.SoldToParty.Name = " "; }, {E(M(5293), 12250)}},
      {"2 sold-to city", Base::Parcel, [](S s) { s.SoldToParty.City = ""; }, {E(M(5287), 12251)}},
      {"3 sold-to province", Base::Parcel, [](S s) { s.SoldToParty.Province = ""; }, {E(M(5295), 12252)}},
      {"4 sold-to address", Base::Parcel, [](S s) { s.SoldToParty.SetAddress(1, ""); }, {E(M(5286), 12253)}},
      {"5 sold-to country", Base::Parcel, [](S s) { s.SoldToParty.Country = ""; }, {E(M(5294), 12255)}},
      {"6 sold-to postal code", Base::Parcel, [](S s) { s.SoldToParty.SetPostalCode("1420"); }, {E(M(5291), 12256)}},
      {"7 ship-to name", Base::Parcel, [](S s) { s.ShipToParty.Name = ""; }, {E(M(5451), 12260)}},
      {"8 ship-to country, also no destination", Base::Parcel, [](S s) { s.ShipToParty.Country = ""; },
       {E(M(5452), 12261), E("Shipto country is not a valid QOR destination", 12998)}},
      {"9 invoice number", Base::Parcel, [](S s) { s.invoice_no = ""; }, {E(M(5453), 12228)}},
      {"10 currency, also unlike the PRO's", Base::Parcel, [](S s) { s.curr_type = ""; },
       {E(M(5454), 12229), E("Currency type must match previous PRO Number.", 0)}},
      {"11 broker, also unlike the PRO's", Base::Parcel, [](S s) { s.cst_broker = ""; },
       {E("Customs Broker must be supplied", -1), E("Broker code must match previous PRO Number.", 0)}},
      {"12 terms of sale", Base::Parcel, [](S s) { s.terms_sale = "fob"; }, {E(M(5455), 12230)}},
      {"13 no invoice line", Base::Parcel, [](S s) { s.InvoiceLines.clear(); },
       {E("At least one invoice line must be entered.", -1)}},
      {"14 invoice line", Base::Parcel, [](S s) { s.InvoiceLines[0]->part_num = ""; },
       {E("Part Number Must Be Entered", -1)}},
      {"15 pieces of a pak", Base::Parcel,
       [](S s) {
         s.pkg_type = 2;
         s.pkg_count = 2;
       },
       {E("Only shipments with a Package Type of Package can have multiple pieces.", 12231)}},
      {"18 bill-to name", Base::Parcel, ThirdParty([](TShipperInfo &p) { p.Name = ""; }), {E(M(5293), 12250)}},
      {"19 bill-to city", Base::Parcel, ThirdParty([](TShipperInfo &p) { p.City = ""; }), {E(M(5287), 12251)}},
      {"20 bill-to province", Base::Parcel, ThirdParty([](TShipperInfo &p) { p.Province = ""; }),
       {E(M(5295), 12252)}},
      {"21 bill-to address", Base::Parcel, ThirdParty([](TShipperInfo &p) { p.SetAddress(1, ""); }),
       {E(M(5286), 12253)}},
      {"22 bill-to country, also a bill-to outside the US", Base::Parcel,
       ThirdParty([](TShipperInfo &p) { p.Country = ""; }), {E(M(5294), 12255), E(M(5213), 12212)}},
      {"23 bill-to postal code", Base::Parcel, ThirdParty([](TShipperInfo &p) { p.SetPostalCode("ABCDE"); }),
       {E(M(5291), 12256)}},
      {"24 freight collect without an account, also not a US billing option", Base::Parcel,
       [](S s) {
         // The US does not take F/C as a billing option, so the second message comes along with
         // the missing account. Germany does take it, as the edge cases below show.
         s.bill_opt = "F/C";
         s.ShipToParty.Account = "";
       },
       {E("Account must be provided for freight collect shipments", -1), E(M(5213), 12212)}},
      {"25 a return from Alaska", Base::Return, [](S s) { s.ShipperParty.Province = "AK"; },
       {E("Return Services shipments must be U.S. domestic.", -1)}},
      {"26 an e-mail label without an address", Base::Return, [](S s) { s.RS = 2; },
       {E("E-mail Return Label shipment requires a valid E-mail address.", -1)}},
      {"27 a pickup without a contact", Base::Return,
       [](S s) {
         s.RS = 4;
         // Two days after the test's today, 2 March 2026, so the rule that a pickup may not be
         // before tomorrow stays quiet and only the blank contact is reported.
         s.rele_date = Day(2026, 3, 4);
         s.ShipperParty.Contact = "";
       },
       {E("For QOR Tallowby, the PICKUP FROM contact name and phone number are required.", -1)}},
      {"28 a return billed collect", Base::Return, [](S s) { s.bill_opt = "COL"; },
       {E("Return Services shipments billing options must be Prepaid or Third Party Billed.", -1)}},
      {"29 a return's declared value", Base::Return, [](S s) { s.Packages[0]->DECL_VAL = 999.01f; },
       {E(M(5239) + ": 999.00", 12232)}},
      {"30 an upload date past", Base::Return, [](S s) { s.rele_date = Day(2026, 3, 1); },
       {E("Future uploading date cannot be a past date.", 12233)}},
      {"31 a pickup today", Base::Return,
       [](S s) {
         s.RS = 5;
         // This is today in the test and so one day too early for a pickup. The case before it
         // uses 1 March with an ordinary return label and gets the message on past uploading dates
         // instead.
         s.rele_date = Day(2026, 3, 2);
       },
       {E("Future pickup date cannot be older than tomorrow.", -1)}},
      {"32 an envelope with an express C.O.D.", Base::Parcel,
       [](S s) {
         s.pkg_type = 1;
         s.x_cod_amt = 5;
       },
       {E(M(5210), -1)}},
      {"33 a destination not served", Base::Parcel, [](S s) { s.ShipToParty.Country = "KP"; },
       {E("Shipto country is not a valid QOR destination", 12998)}},
      {"34 a vague description to Puerto Rico", Base::Parcel,
       [](S s) {
         // The same description passes to the US proper, so the destination must change for this
         // rule to answer. The postal code changes too and fits Puerto Rico.
         s.ShipToParty.Country = "PR";
         s.ShipToParty.SetPostalCode("00901");
         s.customs_d = "samples";
       },
       {E("Description invalid, please be more specific.", 12999)}},
      {"35 ship-to city", Base::Parcel, [](S s) { s.ShipToParty.City = ""; }, {E(M(5208), 12200)}},
      {"36 ship-to province", Base::Parcel, [](S s) { s.ShipToParty.Province = ""; }, {E(M(5224), 12201)}},
      {"37 ship-to address", Base::Parcel, [](S s) { s.ShipToParty.SetAddress(1, ""); }, {E(M(5199), 12202)}},
      {"38 ship-to postal code, so no zone either", Base::Parcel, [](S s) { s.ShipToParty.SetPostalCode("ABC"); },
       {E(M(5214), 12203), E(M(5217), 12209)}},
      {"39 ship-from name", Base::Return, [](S s) { s.ShipperParty.Name = ""; },
       {E("Ship From Company cannot be blank", 12102)}},
      {"40 ship-from address", Base::Return, [](S s) { s.ShipperParty.SetAddress(1, ""); },
       {E("Ship From Address Line 1 cannot be blank", 12105)}},
      {"41 ship-from postal code, so no pickup postal code", Base::Return,
       [](S s) { s.ShipperParty.SetPostalCode(""); },
       {E("Ship From Postal Code cannot be blank", 12106), E("\"Pickup From\" Postal Code is not valid.", -1)}},
      {"42 ship-from city", Base::Return, [](S s) { s.ShipperParty.City = ""; },
       {E("Ship From City cannot be blank", 12103)}},
      {"43 ship-from province", Base::Return, [](S s) { s.ShipperParty.Province = ""; },
       {E("Ship From Province cannot be blank", 12104)}},
      {"44 no package", Base::Parcel, [](S s) { s.pkg_count = 0; }, {E(M(5223), 12204)}},
      {"45 no weight", Base::Parcel, [](S s) { s.Packages[0]->WGT = 0.02f; }, {E(M(5194), 12205)}},
      {"46 no tracking code for the service", Base::Parcel, [](S s) { s.srv_lvl = "U5"; }, {E(M(7005), 12998)}},
      {"47 a declared value on each pallet does not stop the walk", Base::Freight,
       [](S s) { s.Packages[0]->DECL_VAL = s.Packages[1]->DECL_VAL = 5; },
       {E(pallet + "1.", -1), E(pallet + "2.", -1)}},
      {"48 delivery confirmation beyond the US", Base::Parcel,
       [](S s) {
         ToBerlin(s);
         s.Packages[0]->DEL_CONF = true;
         s.Packages[0]->DelConfKind = 2;
       },
       {E(M(7006), 12999)}},
      {"49 a parcel over 150", Base::Parcel, [](S s) { s.Packages[0]->WGT = 150.01f; }, {E(M(5195), 12206)}},
      {"50 freight without its carton total stops there", Base::Freight,
       [](S s) { s.Packages[0]->CARTONS = s.Packages[1]->CARTONS = 0; },
       {E("Total Number of cartons is mandatory for an LTL shipment", 12205)}},
      {"51 a pallet without cartons", Base::Freight,
       [](S s) {
         // Pallet 1 takes all 10 cartons, so the sum is still 10 + 0 = 10 and matches the total.
         // Otherwise the rule on the sum would add a message.
         s.Packages[1]->NUMCARTONS = 0;
         s.Packages[0]->NUMCARTONS = 10;
       },
       {E("Number of cartons must be entered for Pallet 2.", -1)}},
      {"52 a pallet over the total", Base::Freight,
       [](S s) {
         // 11 is over the total of 10, and the -1 on the other pallet brings the sum back to 10.
         // Only the rule on a single pallet is broken, not the one on the sum.
         s.Packages[0]->NUMCARTONS = 11;
         s.Packages[1]->NUMCARTONS = -1;
       },
       {E("The number of cartons on Pallet 1 cannot exceed the total number of cartons in the shipment.", -1)}},
      {"53 no comment line", Base::Freight, [](S s) { s.Packages[0]->REFERENCE1 = ""; },
       {E("At least 1 Comment Line must be entered for LTL package line 1.", -1)}},
      {"54 cartons that do not add up", Base::Freight, [](S s) { s.Packages[1]->NUMCARTONS = 5; },
       {E("The sum of cartons for all Pallets must match the total number of cartons in the shipment.", -1)}},
      {"55 the postal package service without cartons", Base::Parcel, [](S s) { s.CARRIER = 4; },
       {E("Number of cartons is mandatory for all lines on a USPS shipment", 12205)}},
      {"56 the postal mail without pieces", Base::Parcel,
       [](S s) {
         // One carton satisfies the rule that case 55 breaks, so the check gets as far as the
         // missing pieces.
         s.CARRIER = 3;
         s.Packages[0]->CARTONS = 1;
       },
       {E("Number of pieces is mandatory for all lines on a USPS shipment", 12207)}},
      {"58 a Canadian destination out of reach", Base::Parcel,
       [](S s) {
         // Country, province and postal code all change, so the address is a valid Canadian one
         // and only the zone is wanting.
         s.ShipToParty.Country = "CA";
         s.ShipToParty.Province = "ON";
         s.ShipToParty.SetPostalCode("M5V 2T6");
       },
       {E(M(5215), 12208)}},
      {"59 a US destination out of reach", Base::Parcel, [](S s) { s.ShipToParty.SetPostalCode("59001"); },
       {E(M(5217), 12209)}},
      {"60 a return by expedited", Base::Return, [](S s) { s.srv_lvl = "U3"; },
       {E("Invalid Service Level selected for Return Service shipment.", -1)}},
      {"61 expedited to a residence", Base::Parcel,
       [](S s) {
         s.srv_lvl = "U3";
         s.RES_IND = true;
       },
       {E("Skytwin A.M. service cannot be combined with residential.", -1)}},
      {"62 another destination out of reach", Base::Parcel,
       [](S s) {
         // 10115 is a well-formed German postal code without a zone. With the 14195 of ToBerlin
         // the same parcel would pass.
         s.ShipToParty.Country = "DE";
         s.ShipToParty.SetPostalCode("10115");
       },
       {E(M(5216), 12210)}},
      {"64 an express box by three-day service", Base::Parcel,
       [](S s) {
         // Package type 3 with U3 and, in the next case, type 1 with U4 are two ways into the same
         // message and code.
         s.CARRIER = 5;
         s.pkg_type = 3;
         s.srv_lvl = "U3";
       },
       {E(M(5207), 12211)}},
      {"65 an envelope by three-day service", Base::Parcel,
       [](S s) {
         s.CARRIER = 5;
         s.pkg_type = 1;
         s.srv_lvl = "U4";
       },
       {E(M(5207), 12211)}},
      {"66 billed to a third party outside the US", Base::Parcel, [](S s) { s.bill_opt = "TPB"; },
       {E(M(5213), 12212)}},
      {"67 an unknown billing option to Canada", Base::Parcel,
       [](S s) {
         // CARRIER 5 keeps the missing Canadian zone of case 58 out of the result: the postal code
         // is the same, but only the billing option is reported.
         s.CARRIER = 5;
         s.ShipToParty.Country = "CA";
         s.ShipToParty.SetPostalCode("M5V 2T6");
         s.bill_opt = "XYZ";
       },
       {E(M(5213), 12212)}},
      {"68 billed to a third party outside Canada", Base::Parcel,
       [](S s) {
         // Beyond North America the refused third party has its own message, 5202 with code 12213,
         // where a US destination gives 5213 with 12212. The bill-to party is copied from the
         // sold-to party, which passes the rules on name and address, so those stay quiet.
         ToBerlin(s);
         s.bill_opt = "TPB";
         CopyParty(s.SoldToParty, s.BillToParty);
       },
       {E(M(5202), 12213)}},
      {"69 free domicile where it is refused", Base::Parcel,
       [](S s) {
         // F/D and F/C are told apart: Germany refuses the first and takes the second. The refused
         // option is added to the message text.
         ToBerlin(s);
         s.bill_opt = "F/D";
       },
       {E(M(5204) + ": F/D", 12215)}},
      {"70 Saturday by expedited", Base::Parcel,
       [](S s) {
         s.srv_lvl = "U3";
         s.sat_delv = true;
       },
       {E(M(5227), 12216)}},
      {"71 no PRO number, and the check runs all the same", Base::Parcel, [](S s) { s.TRUCK_NO = " "; },
       {E("Truck or PRO number required for NACB shipments.", -1),
        E("Truck or PRO Number information is incomplete.", 0)}},
      {"72 no freight account, so unlike the PRO's", Base::Parcel, [](S s) { s.NRV_ACCTNO = ""; },
       {E("JXR Account number required for NACB shipments.", -1),
        E("QOR JXR Account must match previous PRO Number.", 0)}},
      {"73 no service, so no tracking code and no zone", Base::Parcel, [](S s) { s.srv_lvl = "ZZ"; },
       {E(M(7005), 12998), E(M(5217), 12209), E("Please Select a Service Level", 12271)}},
      {"74 hundredweight envelopes", Base::Parcel,
       [](S s) {
         s.pkg_type = 1;
         s.CWT = true;
       },
       {E("Cannot use hundred weight service for envelopes.", -1)}},
      {"75 a pickup postal code not of the US", Base::Return, [](S s) { s.ShipperParty.SetPostalCode("9810"); },
       {E("\"Pickup From\" Postal Code is not valid.", -1)}},
      {"76 dangerous goods", Base::Parcel, [](S s) { s.IDG = true; },
       {E("Dangerous Goods processing is not allowed.", -1)}},
      {"77 dangerous-goods references reported once", Base::Freight,
       [](S s) {
         // Both packages carry references, with counts of 1 and 2, yet one message is expected.
         // This differs from the declared values of case 47, which are reported for each pallet.
         s.Packages[0]->SetDGCount(1);
         s.Packages[1]->SetDGCount(2);
       },
       {E("Non-Dangerous Goods Shipments cannot have any Dangerous Goods References.", -1)}},
      {"78 a PRO of another account", Base::Parcel,
       [](S s) {
         // The six digits after 93103 are 999999 here, while the shipment keeps its own freight
         // account. Currency and broker change as well, but only the account may be reported.
         s.TRUCK_NO = "9310399999900013";
         s.curr_type = "EUR";
         s.cst_broker = "BRK4";
       },
       {E("QOR JXR Account must match previous PRO Number.", 0)}},
  };
  for (const Case &c : cases) {
    // A new shipment for every row, as the changes cannot be undone. EXPECT lets the remaining
    // rules run after a failure, and the rule number shows which one it was.
    auto s = Make(c.base);
    c.change(*s);
    EXPECT_EQ(Validate(*s), c.found) << "rule " << c.rule;
  }
}

TEST_F(CrossBorderRules, SettingsThatChangeTheRules) {
  struct Case {
    const char *what;
    // The settings are read by the engine at its start, so they go to Restart before the shipment
    // is made.
    std::vector<IniSetting> settings;
    Base base;
    std::function<void(TShipment &)> change;
    Found found;
  } cases[] = {
      {"16 a shipper id not on file", {{"System Settings", "MultiShipper", "1"}}, Base::Parcel,
       [](TShipment &s) {
         s.ShipperParty.ShipperId = "SH10";
         s.NRV_ACCTNO = "777";
         // The PRO has to fit the new account or its own rule would answer too: account 777 stands
         // in it as 000777, after 93103. The next case does the same with 55 as 000055.
         s.TRUCK_NO = "9310300077700099";
       },
       {E("Invalid Shipper ID.  Shipper cannot be found.", -1)}},
      {"17 a shipper without Velmarch", {{"System Settings", "Reseller", "1"}}, Base::Parcel,
       [](TShipment &s) {
         s.ShipperParty.ShipperId = "SH2";
         s.NRV_ACCTNO = "55";
         s.TRUCK_NO = "9310300005500011";
         // Currency and broker are changed along with the account and the PRO, so that the PRO
         // rules stay quiet and only the shipper is refused.
         s.curr_type = "CAD";
         s.cst_broker = "BRK2";
       },
       {E("Invalid Shipper ID.  Shipper must have Velmarch enabled.", -1)}},
      {"57 a required reference", {{"Reference 1", "Required", "1"}, {"Reference 1", "Name", " PO Number "}},
       Base::Parcel, [](TShipment &s) { s.reference0 = " "; }, {E(M(5196) + ": PO Number", 12207)}},
      {"a blank sold-to party is not the receiver under VelmarchNB", {{"System Settings", "VelmarchNB", "1"}},
       Base::Parcel, [](TShipment &s) { s.SoldToParty.Clear(); },
       {E(M(5293), 12250), E(M(5286), 12253), E(M(5294), 12255)}},
      {"48 delivery confirmation to the US under VelmarchNB", {{"System Settings", "VelmarchNB", "1"}},
       Base::Parcel,
       [](TShipment &s) {
         // The destination stays in the US here, unlike in case 48 above. Under VelmarchNB that
         // gives the same message and code as Berlin.
         s.Packages[0]->DEL_CONF = true;
         s.Packages[0]->DelConfKind = 2;
       },
       {E(M(7006), 12999)}},
      {"no invoice rules without invoice capture", {{"Invoice", "CaptureNACBInvoice", "0"}}, Base::Parcel,
       [](TShipment &s) {
         // Both changes break a rule while capture is on, cases 9 and 13 above. With capture off
         // neither is looked at.
         s.invoice_no = "";
         s.InvoiceLines.clear();
       },
       {}},
  };
  for (const Case &c : cases) {
    // A fresh installation for each, the engine started over it.
    TearDown();
    // The framework calls SetUp before the body and TearDown after it. Starting each turn with
    // TearDown and then SetUp keeps the pairs balanced, as the last SetUp is undone by the
    // framework at the end.
    SetUp();
    Restart(c.settings);
    auto s = Make(c.base);
    c.change(*s);
    EXPECT_EQ(Validate(*s), c.found) << c.what;
  }
}

TEST_F(CrossBorderRules, TheSoldToPartyBlankIsTheReceiver) {
  auto s = Make(Base::Parcel);
  s->SoldToParty.Clear();
  // The country is put back after Clear, so name and address are blank but the country is not.
  // Under VelmarchNB the same blank party is not filled in and brings three messages, as the
  // settings test shows.
  s->SoldToParty.Country = "US";
  EXPECT_EQ(Validate(*s), Found{});
  // Validation changes the shipment it is given: the receiver's details are copied into the
  // sold-to party and remain there afterwards.
  EXPECT_EQ(s->SoldToParty.Name, "Buyer Corp") << "the copy stays in the shipment";
}

// Values that lie right beside a broken rule. A weight of 150 passes where 150.01 in case 49
// fails, and the carton sums are tried with three pallets, since two cannot show that the sum runs
// over all of them.
TEST_F(CrossBorderRules, EdgesOfThePackageAndBillingRules) {
  struct Case {
    const char *what;
    Base base;
    std::function<void(TShipment &)> change;
    Found found;
  } cases[] = {
      {"a parcel of 150 passes", Base::Parcel, [](TShipment &s) { s.Packages[0]->WGT = 150; }, {}},
      {"three pallets of 3 and 10 cartons: one message at the last", Base::Freight,
       [](TShipment &s) {
         // The fields are filled before the package is moved into the shipment, because p is empty
         // afterwards. The package count is raised to 3 to match the list.
         auto p = std::make_unique<TPackage>();
         p->WGT = 10;
         p->CARTONS = 10;
         s.AddPackage(std::move(p));
         s.pkg_count = 3;
         // Three times 3 is 9 against a total of 10. The sum is short after every pallet, yet the
         // message may appear only once, when the last has been added.
         for (auto &pallet : s.Packages) pallet->NUMCARTONS = 3;
       },
       {E("The sum of cartons for all Pallets must match the total number of cartons in the shipment.", -1)}},
      {"three pallets of 3, 3 and 4 pass", Base::Freight,
       [](TShipment &s) {
         auto p = std::make_unique<TPackage>();
         p->WGT = 10;
         p->CARTONS = 10;
         s.AddPackage(std::move(p));
         s.pkg_count = 3;
         s.Packages[0]->NUMCARTONS = s.Packages[1]->NUMCARTONS = 3;
         // 3 + 3 + 4 is 10, the total, so the uneven split passes.
         s.Packages[2]->NUMCARTONS = 4;
       },
       {}},
      {"collect outside North America is not tested", Base::Parcel,
       [](TShipment &s) {
         // Collect brings no message here, so this row holds the billing rule to the countries it
         // is meant for.
         ToBerlin(s);
         s.bill_opt = "COL";
       },
       {}},
      {"freight collect where the country takes it", Base::Parcel,
       [](TShipment &s) {
         ToBerlin(s);
         s.bill_opt = "F/C";
       },
       {}},
      {"only Puerto Rico has its description tested", Base::Parcel, [](TShipment &s) { s.customs_d = "samples"; },
       {}},
      {"freight is never out of reach for want of a parcel zone", Base::Freight,
       [](TShipment &s) { s.ShipToParty.SetPostalCode("59001"); }, {}},
  };
  for (const Case &c : cases) {
    auto s = Make(c.base);
    c.change(*s);
    EXPECT_EQ(Validate(*s), c.found) << c.what;
  }
}

// The engine keeps the last shipment it rated, and a shipment of CARRIER 5 is not rated by it.
// Each row puts one postal code into the engine and validates the other. Rules that read the
// engine's leftovers would refuse 14195 after 10115 and pass 10115 after 14195, so both rows would
// fail.
TEST_F(CrossBorderRules, AnotherCouriersZonesAreItsOwnNotThoseOfTheEnginesLastShipment) {
  struct Case {
    const char *engineHeld, *postal;
    Found found;
  } cases[] = {{"10115", "14195", {}}, {"14195", "10115", {E(M(5216), 12210)}}};
  for (const Case &c : cases) {
    auto earlier = Make(Base::Parcel);
    ToBerlin(*earlier);
    // Set after ToBerlin, which writes its own postal code. Rated then leaves this shipment in the
    // engine, as it is still a parcel of CARRIER 1.
    earlier->ShipToParty.SetPostalCode(c.engineHeld);
    Rated(*earlier);
    auto s = Make(Base::Parcel);
    // Must be set before Validate, which would otherwise rate this shipment and replace what the
    // earlier one left in the engine.
    s->CARRIER = 5;
    ToBerlin(*s);
    s->ShipToParty.SetPostalCode(c.postal);
    EXPECT_EQ(Validate(*s), c.found) << "to " << c.postal << " after " << c.engineHeld;
  }
}

// Needs no fixture, as the answer depends only on the shipment and the two arguments. Slots 0 and
// 1 are allowed and 2 is not, Puerto Rico counts as the US, and Canada is refused even with a slot
// that passes for Puerto Rico.
TEST(SaturdayDeliveryAllowed, OnlyExpressToTheUSWithoutHundredweight) {
  TShipment s;
  EXPECT_TRUE(SaturdayDeliveryAllowed(s, "US", 0));
  EXPECT_TRUE(SaturdayDeliveryAllowed(s, "PR", 1));
  EXPECT_FALSE(SaturdayDeliveryAllowed(s, "US", 2));
  EXPECT_FALSE(SaturdayDeliveryAllowed(s, "CA", 1));
  // The last call repeats the first one, so the change from true to false is due to hundredweight
  // alone.
  s.CWT = true;
  EXPECT_FALSE(SaturdayDeliveryAllowed(s, "US", 0));
}

}  // namespace
