// The package rules of cross-border shipments: parcels, LTL pallets and the
// postal couriers' lines.
#include "rules/rules_cross_border_context.h"
#include "shipments/service_code.h"
#include "shipments/shipment.h"

namespace cross_border {
namespace {

using C = const RuleContext &;

bool Freight(C c) { return c.S.CARRIER == 2; }
bool PostalMail(C c) { return Courier(c) == "USPS Mail"; }
bool PostalCourier(C c) { return PostalMail(c) || Courier(c) == "USPS Package"; }
std::vector<MessageArg> PackageNumber(C c) { return {MsgInt(c.PackageNo)}; }

// Adds NUMCARTONS over the package slots in range, passing over empty ones, so pallets of 10, 10
// and 5 give 25.
int32_t CartonsOnPallets(const TShipment &s) {
  int32_t sum = 0;
  for (int i = 0; i < PackagesInRange(s); ++i)
    if (const TPackage *p = PackageAt(s, i)) sum += p->NUMCARTONS;
  return sum;
}

// Has no test of its own: CheckPackages compares the count itself and hands this row to
// ReportRule.
const TRule kNoPackages{nullptr, Numbered(5223), 12204};

// Each group up to its first error; the first and third groups end the walk.
const TRule kWeightAndServiceRules[] = {
    {[](C c) { return c.Package->WGT <= 0.02; }, Numbered(5194), 12205},
    {[](C c) {
       const TPackage &p = *c.Package;
       // An empty service code means that this mix of delivery confirmation and C.O.D. has no
       // service. Courier codes 2 and up skip the lookup.
       return c.S.CARRIER <= 1 && ServiceCodeForTracking(c.S, p.EffectiveDelConfKind(), p.COD_AMT > 0, false).empty();
     },
     Numbered(7005), 12998},
};

// Kept in a table of its own because its error must not end the walk: CheckPackage ignores the
// outcome.
const TRule kDeclaredValueRules[] = {
    {[](C c) { return c.S.CARRIER >= 2 && c.Package->DECL_VAL > 0; },
     Fixed("No Declared Value allowed for non-QOR shipments. Package/Pallet # %d."), -1, PackageNumber},
};

// The order matters for pallets, since the first error ends the group: with CARTONS 0 and
// NUMCARTONS 5 the missing total is reported, not that the pallet exceeds it.
const TRule kConfirmationAndPalletRules[] = {
    {[](C c) {
       const std::string &to = c.S.ShipToParty.Country;
       // With VelmarchNB set, a delivery confirmation reaches Canada alone, otherwise the United
       // States and Puerto Rico. Kind 0 passes for every country.
       const bool reached = c.Set.VelmarchNB ? to == "CA" : to == "US" || to == "PR";
       return c.Package->EffectiveDelConfKind() != 0 && !reached;
     },
     Numbered(7006), 12999},
    {[](C c) { return c.S.CARRIER == 1 && c.Package->WGT > 150; }, Numbered(5195), 12206},
    {[](C c) { return Freight(c) && c.Package->CARTONS < 1; },
     Fixed("Total Number of cartons is mandatory for an LTL shipment"), 12205},
    {[](C c) { return Freight(c) && c.Package->NUMCARTONS < 1; },
     Fixed("Number of cartons must be entered for Pallet %d."), -1, PackageNumber},
    {[](C c) { return Freight(c) && c.Package->NUMCARTONS > c.Package->CARTONS; },
     Fixed("The number of cartons on Pallet %d cannot exceed the total number of cartons in the shipment."), -1,
     PackageNumber},
    {[](C c) { return Freight(c) && c.PackageNo == 1 && c.Package->REFERENCE1.empty(); },
     Fixed("At least 1 Comment Line must be entered for LTL package line %d."), -1, PackageNumber},
};

const TRule kCartonSumRules[] = {
    {[](C c) {
       // Waits for the last package so that the sum is reported once. The total is read from that
       // package: 10, 10 and 5 pass when its CARTONS is 25. An earlier pallet that ends the walk
       // leaves the sum unchecked.
       return Freight(c) && c.PackageNo == PackagesInRange(c.S) && c.Package->CARTONS != CartonsOnPallets(c.S);
     },
     Fixed("The sum of cartons for all Pallets must match the total number of cartons in the shipment."), -1},
};

const TRule kPostalCourierRules[] = {
    {[](C c) { return PostalCourier(c) && c.Package->CARTONS < 1; },
     Fixed("Number of cartons is mandatory for all lines on a USPS shipment"), 12205},
    {[](C c) { return PostalMail(c) && c.Package->SKIDS < 1; },
     Fixed("Number of pieces is mandatory for all lines on a USPS shipment"), 12207},
};

// False when the walk ends here.
bool CheckPackage(RuleContext &c) {
  if (CheckUntilBroken(kWeightAndServiceRules, c)) return false;
  CheckRules(kDeclaredValueRules, c);
  if (CheckUntilBroken(kConfirmationAndPalletRules, c)) return false;
  CheckRules(kCartonSumRules, c);
  return !CheckUntilBroken(kPostalCourierRules, c);
}

}  // namespace

void CheckPackages(RuleContext &c) {
  // The count error does not return, so an envelope shipment without a count gets it too.
  if (c.S.pkg_count < 1) ReportRule(kNoPackages, c);
  if (c.S.pkg_type == 1) return;
  ForEachPackage(c, CheckPackage);
}

}  // namespace cross_border
