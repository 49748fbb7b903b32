// Dangerous goods, dry ice, Vigilon, carbon-neutral shipments and the
// Canadian export declaration: the last rules of a parcel shipment. Every
// message here is a fixed English text without a code.
#include <algorithm>
#include <array>

#include "config/shipper_info.h"
#include "platform/utility.h"
#include "rules/rule_groups.h"
#include "rules/rule_lookups.h"
#include "shipments/dg_document_type.h"
#include "shipments/shipment.h"

namespace {

using C = const RuleContext &;

bool IATA(C c) { return c.RegulationSet == "IATA"; }
bool TDG(C c) { return c.RegulationSet == "TDG"; }
bool Regulated(C c) { return IATA(c) || TDG(c); }
// The lanes on which emergency phone and registrant have to be given together.
bool CrossBorderLane(C c) { return c.Lane == 1 || c.Lane == 4; }

// Compares whole strings exactly, without trimming or folding case, so a value with a stray blank
// is not in the list.
template <size_t N>
bool OneOf(const std::string &Value, const std::array<const char *, N> &List) {
  return std::any_of(List.begin(), List.end(), [&Value](const char *v) { return Value == v; });
}

std::vector<MessageArg> RegulationSetArg(C c) { return {MsgText(c.RegulationSet)}; }
std::vector<MessageArg> PackageNoArg(C c) { return {MsgInt(c.PackageNo)}; }
std::vector<MessageArg> PackageNoAndSet(C c) { return {MsgInt(c.PackageNo), MsgText(c.RegulationSet)}; }
std::vector<MessageArg> SetAndPackageNo(C c) { return {MsgText(c.RegulationSet), MsgInt(c.PackageNo)}; }

// These rows read RegulationSet and Lane, so PrepareDangerousGoods has to fill both first.
// Whatever they report, CheckDangerousGoods goes on to the lane and package rules.
const TRule kShipmentRules[] = {
    {[](C c) { return !ShipperHasDangerousGoods(c.S.ShipperParty.ShipperId, c.S.ShipperParty.IsMain); },
     Fixed("Dangerous Goods processing is not allowed for this Shipper.")},
    {[](C c) { return c.RegulationSet.empty(); },
     Fixed("For Dangerous Goods Shipment, at least one Dangerous Goods Reference for a Package must be entered."), -1,
     nullptr, 2},
    {[](C c) {
       // Pairs the regulation set with the lane: IATA goes with lanes 1 and 2, TDG with 3 and 4.
       // TDG on lane 2 is refused, and so is a set that is neither of the two.
       const bool fits = (IATA(c) && (c.Lane == 1 || c.Lane == 2)) || (TDG(c) && (c.Lane == 3 || c.Lane == 4));
       return c.Lane == 0 || !fits;
     },
     Fixed("Invalid Dangerous Goods type for this Shipment."), -1, nullptr, 1},
    {[](C c) { return !ShipperDangerousGoodsOption(c.S.ShipperParty.ShipperId, c.S.ShipperParty.IsMain, c.Lane); },
     Fixed("Dangerous Goods processing of Regulation Set \"%s\" to the selected destination is not allowed for this "
           "Shipper."),
     -1, RegulationSetArg},
    {[](C c) { return c.S.RLX == 1 || c.S.RLX == 2 || c.S.CSE || c.S.CC || c.S.US_DIRECT; },
     Fixed("Dangerous Goods processing is not allowed for any kind of Shipment Consolidation.")},
    {[](C c) { return c.S.RS != 0; }, Fixed("Dangerous Goods processing is not allowed with Return Services.")},
    {[](C c) { return c.S.pkg_type != 0; },
     Fixed("Only Containers of type Package are allowed with Dangerous Goods Shipments.")},
    {[](C c) { return c.S.documents; },
     Fixed("Dangerous Goods processing is not allowed for 'Documents Only' Shipments.")},
};

// Hawaiian ZIP codes that international air dangerous goods do not reach.
constexpr std::array<const char *, 7> kClosedZips = {"96713", "96729", "96742", "96748", "96757", "96763", "96770"};
constexpr const char *kIATAServiceRefused = "Service Level is not valid for \"IATA\" Dangerous Goods Shipments.";
constexpr const char *kTDGServiceRefused = "Service Level is not valid for \"TDG\" Dangerous Goods Shipments.";

// Run from CheckInternationalAir, which is entered for IATA on lane 1, so the rows do not test set
// or lane again.
const TRule kInternationalAirRules[] = {
    {[](C c) { return ShipTo(c) == "US" && OneOf(c.S.ShipToParty.PostalCode, kClosedZips); },
     Fixed("Invalid Destination for \"IATA\" Dangnerous Goods Shipments")},
    {[](C c) { return c.Slot >= 5; }, Fixed(kIATAServiceRefused)},
};

bool CanadaTo(C c, const char *Country) { return ShipFrom(c) == "CA" && ShipTo(c) == Country; }
// Shared by the service row and the province row so that both apply to the same shipments.
bool CrossBorderGround(C c) { return CanadaTo(c, "US") && c.Lane == 4 && TDG(c); }
// CheckDangerousGoods runs this table whatever the lane, so each row tests country, lane and set
// itself. Within Canada the slot must be below 4 for IATA on lane 2 and exactly 5 for TDG on lane
// 3; slot 4 fails both.
const TRule kGroundRules[] = {
    {[](C c) { return CanadaTo(c, "CA") && c.Lane == 2 && IATA(c) && c.Slot >= 4; }, Fixed(kIATAServiceRefused)},
    {[](C c) { return CanadaTo(c, "CA") && c.Lane == 3 && TDG(c) && c.Slot != 5; }, Fixed(kTDGServiceRefused)},
    {[](C c) { return CrossBorderGround(c) && c.Slot != 5; }, Fixed(kTDGServiceRefused)},
    {[](C c) {
       const std::string &province = c.S.ShipToParty.Province;
       return CrossBorderGround(c) && (province == "AK" || province == "HI" || province == "PR");
     },
     Fixed("Invalid Destination for Cross Border Dangerous Goods Shipments.")},
};

bool Exempt(C c) { return c.Package->DG_EXEMPT; }
// The one combination in which an exempt package can pass: further rows refuse the exemption on
// lane 4, on lanes other than 3 and 4, and under any set but TDG.
bool ExemptGround(C c) { return Exempt(c) && TDG(c) && c.Lane == 3; }
// Looks up the first reference alone; a package with several is reported by the DGCount row.
// Without a reference it gives false, so nothing is reported. The three fields are trimmed so that
// padding does not spoil the match.
bool NotExemptChemical(C c) {
  const TIDGReference *r = c.Package->GetDG(0);
  return r && !IsExemptChemical(c.Set.RatingDir + "\\QOR_Chem", util::Trim(r->IDG_REF_NO), util::Trim(r->HAZ_CL_NO),
                                util::Trim(r->PACK_GR_NO));
}

// Run for every package with references, without ending its examination.
const TRule kPackageRules[] = {
    {[](C c) { return c.Set.Metric && c.Package->WGT > 30; },
     Fixed("A Dangerous Goods Package Weight cannot exceed 30 kg.")},
    {[](C c) { return !c.Set.Metric && c.Package->WGT > 70; },
     Fixed("A Dangerous Goods Package Weight cannot exceed 70 lbs.")},
    {[](C c) { return ExemptGround(c) && c.Package->DGCount() > 1; },
     Fixed("Only one Dangerous Goods Reference per Package allowed for 500kg Exemption Dangerous Goods Shipments")},
    {[](C c) { return ExemptGround(c) && NotExemptChemical(c); }, Fixed("Not a valid 500 kg Exemption chemical")},
    {[](C c) { return Exempt(c) && TDG(c) && c.Lane == 4; },
     Fixed("500kg Exemption Dangerous Goods are not allowed for this destination")},
    {[](C c) { return Exempt(c) && !(TDG(c) && (c.Lane == 3 || c.Lane == 4)); },
     Fixed("500kg Exemption Dangerous Goods are not allowed for Regulation Set %s."), -1, RegulationSetArg},
    {[](C c) { return !Exempt(c) && c.ExemptPresent; },
     Fixed("A Shipment cannot combine regular TDG and 500 kg Exemption Dangerous Goods.")},
};

// One empty field of these eight makes the reference incomplete, and under IATA an empty
// HAZMAT_P_I does too. The test is empty(), so a field holding just spaces counts as filled in.
bool Incomplete(C c) {
  const TIDGReference &r = *c.Reference;
  for (const std::string *field : {&r.IDG_REF_NO, &r.REG_SET, &r.HAZMAT_NAM, &r.HAZ_CL_NO, &r.HAZMAT_QTY,
                                   &r.HAZMAT_UNT, &r.HAZMAT_P_T, &r.TRANS_MODE})
    if (field->empty()) return true;
  return r.HAZMAT_P_I.empty() && IATA(c);
}

constexpr std::array<const char *, 6> kIATAClasses = {"2.1", "2.2", "3", "4.1", "8", "9"};
constexpr std::array<const char *, 12> kTDGClasses = {"1.4s", "2.1", "2.2", "3",   "4.1", "4.2",
                                                      "4.3",  "5.1", "5.2", "6.1", "8",   "9"};
// These are in kTDGClasses as well, so class 4.2 passes the class row under TDG on both lanes. It
// is then accepted on lane 3 and refused on lane 4 by the domestic-only row.
constexpr std::array<const char *, 3> kDomesticOnlyClasses = {"6.1", "4.2", "4.3"};

// Case is folded first, so "Ground" passes under TDG. A set that is neither IATA nor TDG is not
// judged here; the shipment rules refuse it.
bool TransportModeRefused(C c) {
  const std::string mode = util::UpperAscii(c.Reference->TRANS_MODE);
  if (IATA(c)) return mode != "PASSENGER AIRCRAFT" && mode != "CARGO AIRCRAFT ONLY";
  return TDG(c) && mode != "GROUND";
}

// The first that a reference breaks ends the examination of its package.
const TRule kReferenceRules[] = {
    {[](C c) { return Regulated(c) && Incomplete(c); },
     Fixed("Dangerous Goods information imported for Package #%d is not complete."), -1, PackageNoArg},
    {[](C c) {
       // The first reference must have a phone. A later one needs it when it names a registrant on
       // lane 1 or 4; a second reference with both fields blank passes on every lane.
       const bool asked = c.ReferenceIndex == 0 || (!Blank(c.Reference->ERPCONTACT) && CrossBorderLane(c));
       return Regulated(c) && asked && Blank(c.Reference->EMERG_PHON);
     },
     Fixed("24 Hour Emergency Phone Number is required for Package #%d."), -1, PackageNoArg},
    {[](C c) {
       // Counterpart of the phone row: on lanes 1 and 4 a phone without a registrant is refused.
       // After the first reference, the two are therefore either both given or both left out.
       return Regulated(c) && !Blank(c.Reference->EMERG_PHON) && CrossBorderLane(c) && Blank(c.Reference->ERPCONTACT);
     },
     Fixed("Emergency Response Registrant Information is required for Package #%d."), -1, PackageNoArg},
    {[](C c) {
       const std::string &hazard = c.Reference->HAZ_CL_NO;
       return (IATA(c) && !OneOf(hazard, kIATAClasses)) || (TDG(c) && !OneOf(hazard, kTDGClasses));
     },
     Fixed("Dangerous Goods Hazard Class for Package #%d is not allowed by QOR under Regulation Set %s."), -1,
     PackageNoAndSet},
    {[](C c) {
       // The subsidiary class counts too: a class 3 reference with SUB_RSK_CL "6.1" is refused on
       // lane 4, although class 3 by itself passes.
       return TDG(c) && c.Lane == 4 &&
              (OneOf(c.Reference->HAZ_CL_NO, kDomesticOnlyClasses) || c.Reference->SUB_RSK_CL == "6.1");
     },
     Fixed("Dangerous Goods Hazard Class for Package #%d is only allowed for Domestic Shipments under Regulation Set "
           "%s."),
     -1, PackageNoAndSet},
    {[](C c) { return c.Reference->REG_SET != c.RegulationSet; },
     Fixed("All Dangerous Goods References in a Shipment must use the same Regulation Set.")},
    {TransportModeRefused, Fixed("Invalid Transportation Mode for Regulation Set %s. Package #%d."), -1,
     SetAndPackageNo},
};

// The test is constant because CheckDangerousGoodsRules has already found a package with
// references when it reports this row.
const TRule kUndeclaredReferences{[](C) { return true; },
                                  Fixed("Non-Dangerous Goods Shipments cannot have any Dangerous Goods References.")};

const TRule kDryIceRules[] = {
    {[](C c) { return !CountryAllowsDryIce(ShipTo(c)); },
     Numbered(5495, "Invalid Destination Country for Dry Ice Shipment.")},
    {[](C c) { return c.Slot == 3 || c.Slot == 5 || c.Slot == 6 || c.Slot == 7; },
     Fixed("Invalid Service Level for Dry Ice Shipments.")},
    {[](C c) { return c.S.RS >= 3; }, Fixed("Invalid Return Service type for Dry Ice Shipment.")},
    {EnvelopeOrDocuments, Fixed("No Dry Ice allowed for Envelopes or 'Documents Only' Shipments.")},
    {[](C c) { return c.S.pkg_type == 7; }, Fixed("No Dry Ice allowed for Express Freight shipments.")},
};

constexpr double kPoundsPerKilogram = 2.2;
// The first that a dry-ice package breaks ends the dry-ice examination.
const TRule kDryIcePackageRules[] = {
    {[](C c) {
       const TPackage &p = *c.Package;
       // Both weights are brought to pounds before they are compared. With DRYICE_UNT 1, a dry-ice
       // weight of 5 becomes 11 pounds, too much for a 10 pound package. Under metric settings a 5
       // kilogram package also becomes 11, and equal weights pass.
       const double dryIce = p.DRYICE_UNT == 1 ? p.DRYICE_WGT * kPoundsPerKilogram : p.DRYICE_WGT;
       const double weight = c.Set.Metric ? p.WGT * kPoundsPerKilogram : p.WGT;
       return dryIce > weight;
     },
     Fixed("Dry Ice weight exceeds Actual Package weight for Package #%d."), -1, PackageNoArg},
    {[](C c) { return c.Package->DGCount() > 0; },
     Fixed("Package #%d cannot combine Dry Ice and Dangerous Goods References."), -1, PackageNoArg},
    {[](C c) { return c.Package->ADD_HAND; }, Fixed("Package #%d cannot combine Dry Ice and Additional Handling."), -1,
     PackageNoArg},
};

// The limit itself counts: an inv_total of 2000 needs the declaration, 1999.99 does not. Where
// invoices are not captured it is not asked for at all.
bool ExportDeclarationDue(C c) {
  const std::string &to = ShipTo(c);
  return ShipFrom(c) == "CA" && to != "US" && to != "VI" && to != "PR" && to != "CA" && c.S.inv_total >= 2000 &&
         c.Set.CaptureInvoice;
}
// Digits and capital letters pass. A lower-case letter, a blank or a hyphen in the AES text breaks
// the row that uses this.
bool AlphaNumeric(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'); }

// The two declaration rows cannot both break: all_of is true for an empty text, so an empty AES
// gives the missing-form message and not the one about characters.
const TRule kSpecialHandlingRules[] = {
    {[](C c) { return c.S.VIGILON && !CanadaTo(c, "US"); },
     Fixed("Invalid Origin or Destination Country for Vigilon shipment.")},
    {[](C c) { return c.S.VIGILON && c.Slot >= 3; }, Fixed("Invalid Service Level for Vigilon Shipments.")},
    {[](C c) { return c.S.VIGILON && EnvelopeOrDocuments(c); },
     Fixed("Vigilon invalid for Envelopes or 'Documents Only' Shipments.")},
    {[](C c) { return c.S.CARBON && !CountryHasCarbonCharge(ShipFrom(c)); },
     Fixed("Invalid Origin Country for Carbon Neutral Shipment.")},
    {[](C c) { return ExportDeclarationDue(c) && c.S.AES.empty(); },
     Fixed("An Export Declaration B13A form is required for this shipment.")},
    {[](C c) { return ExportDeclarationDue(c) && !std::all_of(c.S.AES.begin(), c.S.AES.end(), AlphaNumeric); },
     Fixed("Only alpha-numeric characters are allowed for the AES Trans #.")},
};

// Fills the context fields that the dangerous-goods tables read: regulation set, lane, whether any
// package is exempt, and whether the goods are lithium batteries only. It has to run before the
// first of those tables.
void PrepareDangerousGoods(RuleContext &c) {
  const TShipment &s = c.S;
  c.RegulationSet = s.FirstDGRegulationSet();
  c.Lane = DGDocumentType(s.ShipperParty.Country, s.ShipToParty.Country, s.srv_lvl);
  c.ExemptPresent = false;
  // Starts true and one other id turns it off for good: UN3481 with UN3090 stays true, UN3481 with
  // UN1263 becomes false. A shipment without references leaves it true.
  bool allLithium = true;
  for (int i = 0; i < PackagesInRange(s); ++i) {
    const TPackage *p = PackageAt(s, i);
    if (!p) continue;
    // One exempt package is enough. Each package with references that is not exempt then breaks
    // the row against mixing the two kinds.
    c.ExemptPresent = c.ExemptPresent || p->DG_EXEMPT;
    for (const TIDGReference &r : p->DangerousGoods) {
      const std::string id = util::Trim(r.HAZMAT_ID);
      allLithium = allLithium && (id == "UN3090" || id == "UN3091" || id == "UN3480" || id == "UN3481");
    }
  }
  // Stays false away from lane 1, whatever the ids are.
  c.LithiumOnly = c.Lane == 1 && allLithium;
}

void CheckInternationalAir(RuleContext &c) {
  bool lithiumRefused = false;
  // The approval is looked up under the IATA code of the ship-to country, not under the country
  // code that the shipment holds.
  if (!FindDGApproval(IATACodeOf(ShipTo(c)), lithiumRefused))
    c.Errors.AddError("Destination Country is not valid for \"IATA\" Dangerous Goods Shipments.", -1);
  else if (!c.LithiumOnly && lithiumRefused)
    c.Errors.AddError("Destination Country is not valid for this type of Dangerous Goods.", -1);
  // Runs after a country error as well, so a refused country and a refused slot are both reported.
  CheckRules(kInternationalAirRules, c);
}

// Shipment rules, lane rules and package rules follow one another, and no group stops the next, so
// one shipment can collect errors from all of them.
void CheckDangerousGoods(RuleContext &c) {
  PrepareDangerousGoods(c);
  CheckRules(kShipmentRules, c);
  if (IATA(c) && c.Lane == 1) CheckInternationalAir(c);
  CheckRules(kGroundRules, c);
  ForEachPackage(c, [](RuleContext &c) {
    // Returning true moves on to the next package, so one without references skips both tables
    // without ending the walk.
    if (c.Package->DGCount() == 0) return true;
    CheckRules(kPackageRules, c);
    for (int i = 0; i < c.Package->DGCount(); ++i) {
      c.Reference = c.Package->GetDG(i);
      c.ReferenceIndex = i;
      // Leaves the remaining references of this package unread; the walk still goes on to the next
      // package.
      if (CheckUntilBroken(kReferenceRules, c)) break;
    }
    // Cleared so that no later rule finds a reference of a package already left.
    c.Reference = nullptr;
    return true;
  });
}

void CheckDryIce(RuleContext &c) {
  CheckRules(kDryIceRules, c);
  // A package without dry ice passes at once. The first broken row returns false and ends the
  // walk, so of two packages with too much dry ice the first is reported.
  ForEachPackage(c, [](RuleContext &c) { return !c.Package->DRY_ICE || !CheckUntilBroken(kDryIcePackageRules, c); });
}

}  // namespace

void CheckDangerousGoodsRules(RuleContext &c) {
  if (c.S.IDG) {
    CheckDangerousGoods(c);
  } else {
    // Reported once, for the first package that has references.
    ForEachPackage(c, [](RuleContext &c) {
      if (c.Package->DGCount() == 0) return true;
      ReportRule(kUndeclaredReferences, c);
      return false;
    });
  }
  // Independent of IDG: dry ice is also checked on a shipment that declares no dangerous goods,
  // and the special-handling rows below run for every shipment.
  if (c.S.AnyPackageHasDryIce()) CheckDryIce(c);
  CheckRules(kSpecialHandlingRules, c);
}
