// Destination, description, addresses, packages, references, services,
// containers and return services: the first rules of a parcel shipment.
#include "config/postal_codes.h"
#include "platform/utility.h"
#include "rating/weights.h"
#include "rules/rule_groups.h"
#include "rules/rule_lookups.h"
#include "rules/validation.h"
#include "shipments/consolidation.h"
#include "shipments/shipment.h"

namespace {

using C = const RuleContext &;

// Package type 7 is what these rules treat as an Express Freight pallet. The weight and service
// rules test it inside each condition, so one table can serve pallets and other packages and the
// rules of the other kind stay silent.
bool Pallet(C c) { return c.S.pkg_type == 7; }

// Table order matters, since callers show only the first message. A pallet to "CA" breaks the
// second rule even though CA may pass the first: the pallet rule refuses CA by name before it asks
// about freight destinations.
const TRule kDestinationRules[] = {
    {[](C c) { return !IsValidDestination(ShipTo(c)); },
     Numbered(5495, "Shipto country is not a valid QOR destination"), 12998},
    {[](C c) { return Pallet(c) && (ShipTo(c) == "CA" || !IsExpressFreightDestination(ShipTo(c))); },
     Fixed("Ship To country is not a valid QOR Express Freight destination."), 12998},
    {[](C c) { return IsVagueDescription(c.S, ShipTo(c), c.S.customs_d, false, c.Set); },
     Numbered(5499, "Description Invalid, Please be more specific"), 12999},
};

// The conditions read c.Party, so this table has to be run through CheckParty, which is given the
// party to look at, and not through CheckRules.
const TRule kShipToRules[] = {
    {PartyCityBlankInCAorUS, Numbered(5208), 12200},
    {PartyProvinceBlankInCAorUS, Numbered(5224), 12201},
    {PartyAddressBlank, Numbered(5199), 12202},
    {[](C c) { return !IsValidPostalCode(c.Party->Country, c.Party->PostalCode); }, Numbered(5214), 12203},
};

// A reseller's shipper address.
const TRule kResellerShipperRules[] = {
    {PartyNameBlank, Numbered(5540, "Shipper Company cannot be blank."), 12102},
    {PartyAddressBlank, Numbered(5541, "Shipper Address Line 1 cannot be blank."), 12105},
    {PartyPostalBlank, Numbered(5542, "Shipper Postal Code cannot be blank."), 12106},
    {PartyCityBlank, Numbered(5543, "Shipper City cannot be blank."), 12103},
    {PartyProvinceBlank, Numbered(5544, "Shipper Province cannot be blank"), 12104},
};

// The party a return is picked up from.
const TRule kShipFromRules[] = {
    {PartyNameBlank, Numbered(5545, "Ship From Company cannot be blank"), 12102},
    {PartyAddressBlank, Numbered(5546, "Ship From Address Line 1 cannot be blank"), 12105},
    {PartyPostalBlank, Numbered(5547, "Ship From Postal Code cannot be blank"), 12106},
    {PartyCityBlankInCAorUS, Numbered(5548, "Ship From City cannot be blank"), 12103},
    {PartyProvinceBlankInCAorUS, Numbered(5549, "Ship From Province cannot be blank"), 12104},
};

// The same figure serves two opposite rules. It is a floor for a pallet shipment's total weight,
// which must exceed it, and a ceiling for a single package of another type, which may equal it. In
// pounds, a pallet shipment of 150 fails while a package of 150 passes.
double WeightLimit(C c) { return c.Set.Metric ? 68 : 150; }
double DimWeightLimit(C c) { return c.Set.Metric ? 113 : 250; }
const char *UnitText(C c) { return c.Set.Metric ? "KGS" : "LBS"; }

// The condition is constant because CheckPackages makes the decision itself and hands this rule
// straight to ReportRule.
const TRule kNoPackages{[](C) { return true; }, Numbered(5223), 12204};
// Run only for package type 1, so in practice a single ISC type on the shipment is enough to break
// it.
const TRule kEnvelopeRules[] = {
    {[](C c) { return !c.S.isc_types.empty() && c.S.pkg_type != 0; },
     Numbered(5221, "Invalid Package type for an ISC shipment"), -1},
};
// The arguments must follow the placeholders in order and kind: first the number for %.0f, then
// the text for %s. Both depend on Set.Metric, so a metric shipment reads "68 KGS" and another "150
// LBS".
const TRule kPalletWeightRules[] = {
    {[](C c) { return Pallet(c) && c.S.tot_wgt <= WeightLimit(c); },
     Fixed("Express Freight Shipment Weight must be greater than %.0f %s"), 12205,
     [](C c) { return std::vector<MessageArg>{MsgNumber(WeightLimit(c)), MsgText(UnitText(c))}; }},
};

// Reads c.Package, so this and the helpers built on it work only inside the package loop. The
// rules take 0 as no confirmation, and 2 and 3 as the signature kinds.
uint8_t DelConf(C c) { return c.Package->EffectiveDelConfKind(); }
bool SignatureKind(C c) { return DelConf(c) == 2 || DelConf(c) == 3; }
bool HasAllDimensions(const TPackage &p) { return p.LENGTH != 0 && p.WIDTH != 0 && p.HEIGHT != 0; }
// Shared gate of three package rules that exclude one another: confirmation not allowed, allowed
// but not a signature kind, and a signature kind on a shipment with CSE set. Shipments to CA and
// those of CARRIER 1 skip all three.
bool InternationalConfirmation(C c) { return DelConf(c) != 0 && ShipTo(c) != "CA" && c.S.CARRIER != 1; }

// An empty result means the pallet is within its limits. The rule calls this once to test and
// again to fill "%s", so the text is worked out afresh from the package and nothing is kept
// between the calls.
std::string PalletLimitMessage(C c) {
  const TPackage &p = *c.Package;
  std::string field, message;
  CheckPalletLimits(ShipTo(c), field, message, p.LENGTH, p.WIDTH, p.HEIGHT, p.WGT);
  return message;
}

// The first of these that a package breaks ends the package loop.
const TRule kPackageRules[] = {
    {[](C c) { return Pallet(c) && c.Package->CARTONS < 1; }, Fixed("Number of Pieces per Pallet must be entered"),
     12205},
    {[](C c) { return Pallet(c) && c.Package->WGT <= 0.02; }, Fixed("All Pallet weights MUST be > than 0.0"), 12205},
    {[](C c) { return Pallet(c) && !HasAllDimensions(*c.Package); }, Fixed("All Pallet dimensions must be entered"),
     12205},
    {[](C c) { return Pallet(c) && HasAllDimensions(*c.Package) && !PalletLimitMessage(c).empty(); }, Fixed("%s"),
     12206, [](C c) { return std::vector<MessageArg>{MsgText(PalletLimitMessage(c))}; }},
    {[](C c) { return !Pallet(c) && c.Package->WGT <= 0.02; }, Numbered(5194), 12205},
    {[](C c) {
       // Actual weight is limited for every carrier, dimensional weight only for CARRIER 0. In
       // pounds, a package weighing 40 with a dimensional weight of 260 breaks the rule under
       // CARRIER 0 and passes under CARRIER 1.
       return !Pallet(c) && (c.Package->WGT > WeightLimit(c) ||
                             (c.Package->DIM_WGT > DimWeightLimit(c) && c.S.CARRIER == 0));
     },
     Numbered(5195), 12206},
    {[](C c) { return c.Slot == 6 && DelConf(c) != 0; }, Numbered(7005), 12998},
    {[](C c) { return InternationalConfirmation(c) && !c.DeliveryConfirmationAllowed(); },
     Numbered(5197, "Delivery Confirmation is only available for domestic or approved international destinations."),
     12999},
    {[](C c) { return InternationalConfirmation(c) && c.DeliveryConfirmationAllowed() && !SignatureKind(c); },
     Numbered(5198, "Only Signature Required or Adult Signature Required is available for this international "
                    "destination."),
     12999},
    {[](C c) {
       return InternationalConfirmation(c) && c.DeliveryConfirmationAllowed() && SignatureKind(c) && c.S.CSE;
     },
     Fixed("Delivery Confirmation is not available for Combined Shipment Entry."), -1},
    {[](C c) {
       // The first two tests together require both ends to be CA: the destination must be CA and
       // the origin must equal it. A US to US shipment therefore fails as well.
       return c.Package->QUILLANCE && (ShipTo(c) != "CA" || ShipTo(c) != ShipFrom(c) || c.S.CARRIER != 0);
     },
     Fixed("Invalid Origin and Destination combination for QOR Quillance."), -1},
    {[](C c) {
       // Slot 6 is refused outright, while the list of slots counts only when RS is nonzero. Slot
       // 3 passes with RS 0 and breaks the rule with RS 1.
       const bool returnSlot = c.Slot == 0 || c.Slot == 1 || c.Slot == 2 || c.Slot == 5;
       return c.Package->QUILLANCE && (c.Slot == 6 || (c.S.RS != 0 && !returnSlot));
     },
     Fixed("Invalid Service level for QOR Quillance"), 12998},
    {[](C c) { return c.Package->QUILLANCE && c.S.RS == 4; },
     Fixed("Invalid Return Service option for QOR Quillance"), -1},
    {[](C c) { return c.Package->QUILLANCE && SignatureKind(c); },
     Fixed("Signature Required or Adult Signature Required cannot be combined with QOR Quillance"), -1},
};

// Both reference rules share message 5196, so the configured name passed here is what tells the
// two apart.
std::vector<MessageArg> ReferenceName(C c, int Index) { return {MsgText(c.Set.ReferenceName[Index])}; }
const TRule kReferenceRules[] = {
    {[](C c) { return c.Set.ReferenceRequired[0] && Blank(c.S.reference0); }, Numbered(5196), 12207,
     [](C c) { return ReferenceName(c, 0); }},
    {[](C c) { return c.Set.ReferenceRequired[1] && Blank(c.S.reference1); }, Numbered(5196), 12207,
     [](C c) { return ReferenceName(c, 1); }},
};

bool Slot4to6(C c) { return c.Slot >= 4 && c.Slot <= 6; }
// The first three rules split on the destination (CA, US, elsewhere), so at most one of them
// reports a missing service. CARRIER 2 and above is exempt for CA and US but not for other
// destinations.
const TRule kServiceRules[] = {
    {[](C c) { return ShipTo(c) == "CA" && !c.SlotAvailable && c.S.CARRIER < 2; }, Numbered(5215), 12208},
    {[](C c) { return ShipTo(c) == "US" && !c.SlotAvailable && c.S.CARRIER < 2; }, Numbered(5217), 12209},
    {[](C c) { return ShipTo(c) != "CA" && ShipTo(c) != "US" && !c.SlotAvailable; }, Numbered(5216), 12210},
    {[](C c) { return Blank(c.S.cst_broker) && !Domestic(c.S) && c.Slot == 5 && !c.S.documents; },
     Numbered(5498, "Customs broker must be supplied for Standard service"), -1},
    {[](C c) {
       // Types 3 to 6 are refused in slots 4 to 6 everywhere, and in slot 3 unless the shipment is
       // domestic within CA. Type 4 in slot 3 passes on a domestic CA shipment and fails on a
       // domestic US one.
       const bool expressBox = c.S.pkg_type >= 3 && c.S.pkg_type <= 6;
       return expressBox && (Slot4to6(c) || (c.Slot == 3 && !(Domestic(c.S) && ShipTo(c) == "CA")));
     },
     Pair("Cannot ship Express Boxes or Tubes with this service level",
          "Impossibilité d'expédier des emballages Tube ou Boîte par ce type de service."),
     12211},
    {[](C c) { return (c.S.pkg_type == 1 || c.S.pkg_type == 2) && Slot4to6(c); }, Numbered(5207), 12211},
    {[](C c) { return Pallet(c) && c.Slot != 2; }, Fixed("Cannot ship Express Freight Pallets with this service level."),
     12211},
};

const TRule kReturnRules[] = {
    {[](C c) { return !CountryAllowsReturnService(ShipFrom(c), c.S.RS); },
     Fixed("\"Pickup From\" Country is not valid for this type of International Returns"), -1},
    {[](C c) { return !CountryAllowsReturnService(ShipTo(c), c.S.RS); },
     Fixed("\"Return To\" Country is not valid for this type of International Returns"), -1},
    {[](C c) {
       // All conditions must hold, so one end in the home country is enough to pass, as is a
       // shared customs confederation. c.HomeCountry must be filled in before this runs.
       return c.S.CARRIER == 0 && !Domestic(c.S) && !SameCustomsConfederation(ShipFrom(c), ShipTo(c)) &&
              ShipFrom(c) != c.HomeCountry && ShipTo(c) != c.HomeCountry;
     },
     Fixed("Invalid Origin and Destination combination for International Returns."), -1},
    {Pallet, Fixed("Return Services are not available for Express Freight shipments."), -1},
};

// The package count comes first, then the envelope shortcut, then the shipment's total weight, and
// last the packages one by one. Besides reporting, it writes HasCOD.
void CheckPackages(RuleContext &c) {
  TShipment &s = c.S;
  if (s.pkg_count < 1) {
    ReportRule(kNoPackages, c);
    return;
  }
  // An envelope never reaches the package loop, so HasCOD keeps its value.
  if (s.pkg_type == 1) {
    CheckRules(kEnvelopeRules, c);
    return;
  }
  CheckRules(kPalletWeightRules, c);
  // Cleared first so that a value from an earlier validation cannot survive once the C.O.D.
  // amounts are gone.
  s.HasCOD = false;
  ForEachPackage(c, [&s](RuleContext &c) {
    // Returning false ends the loop before this package's C.O.D. amount is looked at, so after a
    // broken rule HasCOD reflects only the packages before it.
    if (CheckUntilBroken(kPackageRules, c)) return false;
    if (c.Package->COD_AMT > 0) s.HasCOD = true;
    return true;
  });
}

// With several shippers the country belongs to the shipment's own shipper row; otherwise a single
// configured country holds for every shipment.
std::string HomeCountry(C c) {
  return c.Set.MultiShipper ? ShipperRowCountry(c.S.ShipperParty.ShipperId) : c.Set.OwnShipperCountry;
}

}  // namespace

// Kept outside the anonymous namespace so that the reference rules can also be run without the
// rest of the parcel rules.
void CheckRequiredReferences(RuleContext &c) { CheckRules(kReferenceRules, c); }

// The order of the groups is the order of the messages, and callers show the first, so moving a
// group changes what the user sees.
void CheckParcelRules(RuleContext &c) {
  TShipment &s = c.S;
  CheckRules(kDestinationRules, c);
  CheckParty(s.ShipToParty, kShipToRules, c);
  // Reseller wins over RS: a reseller's return is checked as a shipper address, never as a
  // ship-from. The reseller table demands city and province in any country, the other only in CA
  // and US.
  if (c.Set.Reseller)
    CheckParty(s.ShipperParty, kResellerShipperRules, c);
  else if (s.RS != 0)
    CheckParty(s.ShipperParty, kShipFromRules, c);
  CheckPackages(c);
  CheckRequiredReferences(c);
  CheckRules(kServiceRules, c);
  // Must come before kReturnRules, which compare both ends with it. It is set for every shipment
  // and stays in the context after this call.
  c.HomeCountry = HomeCountry(c);
  if (s.RS != 0) CheckRules(kReturnRules, c);
}
