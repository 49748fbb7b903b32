// Dangerous goods, dry ice, Vigilon, carbon neutral and the export declaration.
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

// The lookup result is dereferenced without a test, so the first package must already hold a
// reference at index i: a case that wants Ref(s, 1) pushes a second reference first.
TIDGReference &Ref(S &s, int i = 0) { return *First(s).GetDG(i); }

// Fills the fields a ground reference needs, so that a case can blank or alter one and expect only
// that one to be reported. HAZMAT_P_I and ERPCONTACT stay at their defaults, because ground within
// Canada passes without them; ByAirToBritain supplies both.
TIDGReference GroundReference() {
  TIDGReference r;
  r.IDG_REF_NO = "UN1263";
  r.REG_SET = "TDG";
  r.HAZMAT_NAM = "PAINT";
  r.HAZ_CL_NO = "3";
  r.HAZMAT_ID = "UN1263";
  // The packing group decides the exemption cases. With II this chemical passes under DG_EXEMPT,
  // while the case that changes it to " III " expects a refusal, so the padded value must still
  // match the table.
  r.PACK_GR_NO = "II";
  r.HAZMAT_QTY = "1";
  r.HAZMAT_UNT = "L";
  r.HAZMAT_P_T = "BOX";
  r.TRANS_MODE = "GROUND";
  r.EMERG_PHON = "6135550100";
  return r;
}

// Paint by standard within Canada under the ground regulations.
std::unique_ptr<S> GroundShipment() {
  auto s = PassingShipment();
  // The flag and the references go together: the flag without a reference is refused, and so are
  // references without the flag, so a valid baseline needs both.
  s->IDG = true;
  s->srv_lvl = "11";
  First(*s).DangerousGoods.push_back(GroundReference());
  return s;
}

// The same by express to Britain under the air regulations.
void ByAirToBritain(S &s) {
  ToCountry(s, "GB");
  s.srv_lvl = "01";
  // The lines below edit the existing reference in place, so the shipment must come from
  // GroundShipment or otherwise carry one already.
  TIDGReference &r = Ref(s);
  r.REG_SET = "IATA";
  r.HAZMAT_P_I = "Y";
  // Case does not matter in the mode: this mixed-case value and "cargo aircraft only" in a later
  // test are both expected to pass.
  r.TRANS_MODE = "Passenger Aircraft";
  r.ERPCONTACT = "CANUTEC";
}

// The same by standard to the US under the ground regulations.
void AcrossTheBorder(S &s) {
  ToBuffalo(s);
  s.cst_broker = "BRK1";
  Ref(s).ERPCONTACT = "CANUTEC";
}

void AddPackage(S &s, bool withReference) {
  auto p = std::make_unique<TPackage>();
  p->WGT = 5;
  if (withReference) p->DangerousGoods.push_back(GroundReference());
  s.AddPackage(std::move(p));
  // Takes the count from the vector, so that the declared number of pieces agrees with the
  // packages present.
  s.pkg_count = static_cast<int32_t>(s.Packages.size());
}

TEST_F(RulesTest, DangerousGoodsRulesOneAtATime) {
  // A case gives its name, the change that breaks the shipment, the expected messages, their codes
  // and, if needed, the settings to run under. Messages and codes run in parallel: the shipper
  // case expects two messages and so lists "-1" twice. The 30.5 case needs its Metric setting,
  // because 30.5 is over the 30 kg limit but would be well under 70 lbs.
  const std::vector<BreakCase> cases = {
      {"a shipper without dangerous goods, nor its option", [](S &s) { s.ShipperParty.ShipperId = "SH2", s.ShipperParty.IsMain = false; },
       {"Dangerous Goods processing is not allowed for this Shipper.",
        "Dangerous Goods processing of Regulation Set \"TDG\" to the selected destination is not allowed for this "
        "Shipper."},
       {"-1", "-1"}},
      {"no reference on any package", [](S &s) { First(s).DangerousGoods.clear(); },
       {"For Dangerous Goods Shipment, at least one Dangerous Goods Reference for a Package must be entered."},
       {"-1"}},
      {"air regulations on a ground lane",
       [](S &s) {
         // Packing instruction and mode change along with the regulation set, so that the
         // reference is complete for air and only the domestic standard service does not fit it.
         Ref(s).REG_SET = "IATA", Ref(s).HAZMAT_P_I = "Y";
         Ref(s).TRANS_MODE = "CARGO AIRCRAFT ONLY";
       },
       {"Invalid Dangerous Goods type for this Shipment."}, {"-1"}},
      {"with combined entry", [](S &s) { s.CSE = true; },
       {"Dangerous Goods processing is not allowed for any kind of Shipment Consolidation."}, {"-1"}},
      {"with a return service", [](S &s) { s.RS = 1; },
       {"Dangerous Goods processing is not allowed with Return Services."}, {"-1"}},
      {"documents only", [](S &s) { s.documents = true; },
       {"Dangerous Goods processing is not allowed for 'Documents Only' Shipments."}, {"-1"}},
      {"air to a country not approved", [](S &s) { ByAirToBritain(s), s.ShipToParty.Country = "FR"; },
       {"Destination Country is not valid for \"IATA\" Dangerous Goods Shipments."}, {"-1"}},
      {"air to a lithium-only country", [](S &s) { ByAirToBritain(s), s.ShipToParty.Country = "DE"; },
       {"Destination Country is not valid for this type of Dangerous Goods."}, {"-1"}},
      {"air to a closed Hawaiian ZIP",
       [](S &s) {
         // Must come before SetParty: it makes Britain the destination, which the Hawaiian address
         // then replaces.
         ByAirToBritain(s);
         rulestest::SetParty(s.ShipToParty, "C2", "B12345", "Buyer", "1 Beach Rd", "96713", "Hana", "HI", "US");
       },
       {"Invalid Destination for \"IATA\" Dangnerous Goods Shipments"}, {"-1"}},
      {"ground to Alaska",
       [](S &s) { AcrossTheBorder(s), s.ShipToParty.Province = "AK"; },
       {"Invalid Destination for Cross Border Dangerous Goods Shipments."}, {"-1"}},
      {"a 71 lb package", [](S &s) { First(s).WGT = 71; }, {"A Dangerous Goods Package Weight cannot exceed 70 lbs."},
       {"-1"}},
      {"30.5 kg, and the reference rules still run",
       [](S &s) { First(s).WGT = 30.5, Ref(s).HAZMAT_QTY = ""; },
       {"A Dangerous Goods Package Weight cannot exceed 30 kg.",
        "Dangerous Goods information imported for Package #1 is not complete."},
       {"-1", "-1"}, {{"Shipper Information", "UNITS", "Metric"}}},
      {"two references under the exemption",
       [](S &s) { First(s).DG_EXEMPT = true, First(s).DangerousGoods.push_back(GroundReference()); },
       {"Only one Dangerous Goods Reference per Package allowed for 500kg Exemption Dangerous Goods Shipments"},
       {"-1"}},
      {"a chemical the table lists as not exempt",
       [](S &s) { First(s).DG_EXEMPT = true, Ref(s).PACK_GR_NO = " III "; },
       {"Not a valid 500 kg Exemption chemical"}, {"-1"}},
      {"the exemption by air", [](S &s) { ByAirToBritain(s), First(s).DG_EXEMPT = true; },
       {"500kg Exemption Dangerous Goods are not allowed for Regulation Set IATA."}, {"-1"}},
      {"regular and exempt packages together",
       [](S &s) {
         AddPackage(s, true);
         // Either kind passes alone: the first package stays regular, and the same paint passes as
         // exempt in the next test. Only the mixture is at fault.
         s.Packages[1]->DG_EXEMPT = true;
       },
       {"A Shipment cannot combine regular TDG and 500 kg Exemption Dangerous Goods."}, {"-1"}},
      {"an incomplete reference", [](S &s) { Ref(s).HAZMAT_P_T = ""; },
       {"Dangerous Goods information imported for Package #1 is not complete."}, {"-1"}},
      {"an air reference without packing instruction", [](S &s) { ByAirToBritain(s), Ref(s).HAZMAT_P_I = ""; },
       {"Dangerous Goods information imported for Package #1 is not complete."}, {"-1"}},
      {"no emergency phone on the second package's first reference",
       [](S &s) {
         AddPackage(s, true);
         // A single space counts as no phone. The index starts at zero but the message counts from
         // one, so Packages[1] is reported as Package #2.
         s.Packages[1]->GetDG(0)->EMERG_PHON = " ";
       },
       {"24 Hour Emergency Phone Number is required for Package #2."}, {"-1"}},
      {"a registrant for an air emergency phone", [](S &s) { ByAirToBritain(s), Ref(s).ERPCONTACT = ""; },
       {"Emergency Response Registrant Information is required for Package #1."}, {"-1"}},
      {"hazard class 1.4S in capitals", [](S &s) { Ref(s).HAZ_CL_NO = "1.4S"; },
       {"Dangerous Goods Hazard Class for Package #1 is not allowed by QOR under Regulation Set TDG."}, {"-1"}},
      {"a second reference under other regulations, and only it",
       [](S &s) {
         First(s).DangerousGoods.push_back(GroundReference());
         // Reference 0 stays a valid class 3 ground reference, so the error can come only from
         // reference 1, and the hazard class check has to go beyond the first reference. The
         // expected text still names TDG although this reference now says IATA.
         Ref(s, 1).REG_SET = "IATA";
         Ref(s, 1).HAZ_CL_NO = "7";
       },
       {"Dangerous Goods Hazard Class for Package #1 is not allowed by QOR under Regulation Set TDG."}, {"-1"}},
      {"a class only for domestic ground, across the border", [](S &s) { AcrossTheBorder(s), Ref(s).SUB_RSK_CL = "6.1"; },
       {"Dangerous Goods Hazard Class for Package #1 is only allowed for Domestic Shipments under Regulation Set TDG."},
       {"-1"}},
      {"ground by air mode", [](S &s) { Ref(s).TRANS_MODE = "AIR"; },
       {"Invalid Transportation Mode for Regulation Set TDG. Package #1."}, {"-1"}},
  };
  ExpectEach(GroundShipment, cases, [](S &s) { return CheckParcel(s); });
}

TEST_F(RulesTest, DangerousGoodsThatPass) {
  // Empty lists mean that neither a message nor a code is expected. Some cases are the near side
  // of a rule broken above: UN3480 is accepted for DE where the paint is refused, even with spaces
  // around the number.
  const std::vector<BreakCase> cases = {
      {"by air to Britain", ByAirToBritain, {}, {}},
      {"by ground across the border", AcrossTheBorder, {}, {}},
      {"lithium batteries to a lithium-only country",
       [](S &s) { ByAirToBritain(s), s.ShipToParty.Country = "DE", Ref(s).HAZMAT_ID = " UN3480 "; }, {}, {}},
      {"cargo aircraft only in lower case",
       [](S &s) { ByAirToBritain(s), Ref(s).TRANS_MODE = "cargo aircraft only"; }, {}, {}},
      {"a ground reference needs no packing instruction", [](S &s) { Ref(s).HAZMAT_P_I = ""; }, {}, {}},
      {"a later reference without registrant is not asked for a phone",
       [](S &s) {
         ByAirToBritain(s);
         // Copies the finished air reference, so that only the phone and the registrant differ in
         // the second one.
         First(s).DangerousGoods.push_back(Ref(s));
         Ref(s, 1).EMERG_PHON = "", Ref(s, 1).ERPCONTACT = "";
       },
       {}, {}},
      {"an exempt chemical", [](S &s) { First(s).DG_EXEMPT = true; }, {}, {}},
  };
  ExpectEach(GroundShipment, cases, [](S &s) { return CheckParcel(s); });
}

// The caller gives the unit with the weight; 1 stands for kilograms, as in the 5 kg case below.
void DryIce(S &s, double weight, int unit) {
  First(s).DRY_ICE = true;
  First(s).DRYICE_WGT = weight;
  First(s).DRYICE_UNT = unit;
}

TEST_F(RulesTest, SpecialHandlingRulesOneAtATime) {
  const std::vector<BreakCase> cases = {
      {"references without dangerous goods, once",
       [](S &s) {
         // IDG stays off while both packages carry a reference. A single expected message shows
         // that the error is raised for the shipment and not once per package.
         First(s).DangerousGoods.push_back(GroundReference());
         AddPackage(s, true);
       },
       {"Non-Dangerous Goods Shipments cannot have any Dangerous Goods References."}, {"-1"}},
      {"dry ice where the country takes none", [](S &s) { ToCountry(s, "GB"), DryIce(s, 1, 0); },
       {"Invalid Destination Country for Dry Ice Shipment."}, {"-1"}},
      {"dry ice by standard", [](S &s) { s.srv_lvl = "11", DryIce(s, 1, 0); },
       {"Invalid Service Level for Dry Ice Shipments."}, {"-1"}},
      {"dry ice on a mailed return label", [](S &s) { s.RS = 3, DryIce(s, 1, 0); },
       {"Invalid Return Service type for Dry Ice Shipment."}, {"-1"}},
      {"dry ice in documents", [](S &s) { s.documents = true, DryIce(s, 1, 0); },
       {"No Dry Ice allowed for Envelopes or 'Documents Only' Shipments."}, {"-1"}},
      {"5 kg of dry ice on 10 lb, and the loop stops there",
       [](S &s) {
         // 5 kg is about 11.02 lb, more than the 10 lb package. As bare numbers, 5 against 10
         // would pass, so the case also proves that the units are converted.
         First(s).WGT = 10, DryIce(s, 5, 1);
         AddPackage(s, false);
         s.Packages[1]->DRY_ICE = true;
         // Dry ice with additional handling is an error by itself, as the next case shows. No
         // message for the second package is expected, so the loop must have ended at the first.
         s.Packages[1]->ADD_HAND = true;
       },
       {"Dry Ice weight exceeds Actual Package weight for Package #1."}, {"-1"}},
      {"dry ice with additional handling", [](S &s) { DryIce(s, 1, 0), First(s).ADD_HAND = true; },
       {"Package #1 cannot combine Dry Ice and Additional Handling."}, {"-1"}},
      {"Vigilon within Canada", [](S &s) { s.VIGILON = true; },
       {"Invalid Origin or Destination Country for Vigilon shipment."}, {"-1"}},
      {"Vigilon by expedited", [](S &s) { ToBuffalo(s), s.VIGILON = true, s.srv_lvl = "02"; },
       {"Invalid Service Level for Vigilon Shipments."}, {"-1"}},
      {"carbon neutral from a country without the charge",
       [](S &s) { s.CARBON = true, s.ShipperParty.Country = "GB"; },
       {"Invalid Origin Country for Carbon Neutral Shipment."}, {"-1"}},
      {"an export of 2000 without its declaration", [](S &s) { ToCountry(s, "GB"), s.inv_total = 2000; },
       {"An Export Declaration B13A form is required for this shipment."}, {"-1"}},
      {"a declaration number in lower case", [](S &s) { ToCountry(s, "GB"), s.inv_total = 2000, s.AES = "ab123"; },
       {"Only alpha-numeric characters are allowed for the AES Trans #."}, {"-1"}},
  };
  ExpectEach(PassingShipment, cases, [](S &s) { return CheckParcel(s); });
  // Values just inside the limits broken above: 1999.99 needs no export declaration while 2000
  // does, and AB123 is accepted where ab123 is refused.
  const std::vector<BreakCase> passing = {
      {"dry ice within the package weight", [](S &s) { DryIce(s, 2, 1); }, {}, {}},
      {"an export of 1999.99", [](S &s) { ToCountry(s, "GB"), s.inv_total = 1999.99; }, {}, {}},
      {"a declaration number in capitals", [](S &s) { ToCountry(s, "GB"), s.inv_total = 2000, s.AES = "AB123"; }, {},
       {}},
  };
  ExpectEach(PassingShipment, passing, [](S &s) { return CheckParcel(s); });
}

}  // namespace
