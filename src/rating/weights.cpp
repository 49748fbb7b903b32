// A shipment's weights before it is rated: every package's dimensional weight
// and size flags, and the totals, by courier code and package type.
#include "rating/weights.h"

#include <algorithm>
#include <string>

#include "config/settings.h"
#include "platform/dates.h"
#include "platform/utility.h"
#include "rating/order_measures.h"
#include "rating/rating_engines.h"
#include "shipments/shipment.h"

namespace {

// Without settings every option counts as off.
bool Setting(const char *section, const char *key) { return SystemSettings && SystemSettings->Bool(section, key); }

// From this day on the billable weight is the per-package sum rounded up.
TDateTime BillableRuleDay() {
  TDateTime day = 0;
  platform::TryEncodeDate(2011, 1, 1, day);
  return day;
}

// One package's measures, clamped, as the rules read them.
struct Measures {
  double Length, Width, Height, Weight, DeclaredValue;
};

Measures MeasuresOf(const TPackage &p, const std::string &ref, size_t index) {
  const std::string n = "package " + std::to_string(index + 1) + " ";
  return {OrderDimension(p.LENGTH, ref, n + "LENGTH"), OrderDimension(p.WIDTH, ref, n + "WIDTH"),
          OrderDimension(p.HEIGHT, ref, n + "HEIGHT"), OrderMeasure(p.WGT, ref, n + "WGT"),
          OrderMeasure(p.DECL_VAL, ref, n + "DECL_VAL")};
}

// CARRIER 1: the US rules, or the Canadian divisors under "VelmarchNB".
double UsPackageDimWeight(TPackage &p, const Measures &m, double cube, bool air, TServiceSlot slot,
                          TOSRate &params) {
  // ADD_HAND is only raised by these checks, so a flag already set stays unless the oversize case
  // below clears it.
  if (parcel_engine::CheckForAddHand(m.Length, m.Width, m.Height)) p.ADD_HAND = true;
  // Under this setting the 70 lb check and the oversize classes are skipped, and OVER_SIZE keeps
  // its value.
  if (Setting("System Settings", "VelmarchNB")) return DimWeight(air, cube);
  if (m.Weight > 70) p.ADD_HAND = true;
  double dim = 0;
  // In slot 6 a cube below 5184 has no dimensional weight; 5184 itself does.
  if (m.Length > 0 && m.Width > 0 && m.Height > 0 && !(slot == 6 && cube < 5184))
    dim = util::RoundUp(parcel_engine::CalcUSDimWeight(cube));
  // This call also loads params, so it must come before MinWeight is read. Classes 1 and 2 are not
  // flagged as oversize.
  const uint8_t cls = OversizeClass(slot == 6, params, true, m.Weight, m.Length, m.Width, m.Height);
  p.OVER_SIZE = cls >= 3 && cls <= 5;
  if (p.OVER_SIZE) {
    // A dimensional weight of 70 with a minimum of 90 is raised to 90. Oversize then takes the
    // place of additional handling.
    dim = std::max(dim, params.MinWeight);
    p.ADD_HAND = false;
  }
  return dim;
}

// CARRIER 0: the Canadian divisors and large-package class.
double CanadaPackageDimWeight(TPackage &p, const Measures &m, double cube, bool air, uint8_t pkgType,
                              TOSRate &params) {
  double dim = DimWeight(air, cube);
  // Package type 7 takes the plain dimensional weight, with both flags cleared and no
  // large-package minimum.
  if (pkgType == 7) {
    p.OVER_SIZE = p.ADD_HAND = false;
    return dim;
  }
  // OversizeClass does not load the Canadian parameters, so MinWeight has to be filled here.
  params.LoadCanada();
  if (OversizeClass(true, params, false, m.Weight, m.Length, m.Width, m.Height) == 6) {
    p.OVER_SIZE = true;
    dim = std::max(dim, params.MinWeight);
  } else if (NeedsAdditionalHandling(!InstallationIsMetric(), m.Length, m.Width, m.Height, m.Weight)) {
    p.ADD_HAND = true;
  }
  return dim;
}

void PerPackageWeights(TShipment &s) {
  const TServiceSlot slot =
      SystemSettings ? TServices::SlotOfServiceCodeFor(s.CARRIER >= 1, s.srv_lvl) : kNoServiceSlot;
  // Every slot but 5 and 6 counts as air, including the value for no slot.
  const bool air = slot != 5 && slot != 6;
  TOSRate params;
  double decl = 0;
  for (size_t i = 0; i < s.Packages.size(); ++i) {
    TPackage &p = *s.Packages[i];
    const Measures m = MeasuresOf(p, s.reference0, i);
    // Each side is rounded before multiplying; the first factor is a double, so the product is not
    // computed in integers.
    const double cube = double(util::MathamaticalRound(m.Length)) * util::MathamaticalRound(m.Width) *
                        util::MathamaticalRound(m.Height);
    double dim = 0;
    if (s.CARRIER == 1)
      dim = UsPackageDimWeight(p, m, cube, air, slot, params);
    else if (s.CARRIER == 0)
      dim = CanadaPackageDimWeight(p, m, cube, air, s.pkg_type, params);
    // Without all three dimensions or a positive result, the DIM_WGT already on the package stays
    // and is used for billing below.
    if (m.Length > 0 && m.Width > 0 && m.Height > 0 && dim > 0) p.DIM_WGT = dim;
    if (s.CARRIER == 2) {
      // For CARRIER 2 the first package's weight stands for the whole shipment, though declared
      // values are still summed over all packages.
      if (i == 0) s.BILL_WGT = s.tot_wgt = util::RoundUp(m.Weight);
    } else {
      const double weight = RoundBillableWeight(m.Weight);
      const double dimWeight = RoundBillableWeight(OrderMeasure(p.DIM_WGT, s.reference0, "package " + std::to_string(i + 1) + " DIM_WGT"));
      s.tot_wgt += weight;
      if (s.CARRIER <= 1) s.tot_dim += dimWeight;
      // The larger weight is taken package by package: 10 (dimensional 12) and 20 (dimensional 5)
      // bill 12 + 20 = 32, though the totals are only 30 and 17.
      s.BILL_WGT += std::max(weight, dimWeight);
    }
    decl += m.DeclaredValue;
  }
  s.decl_value = float(decl);
  if (platform::Today() >= BillableRuleDay()) {
    s.BILL_WGT = util::RoundUp(s.BILL_WGT);
  } else {
    const bool sameLane = s.CARRIER >= 1 || s.ShipperParty.Country == s.ShipToParty.Country;
    // Before the rule day, a CARRIER 0 shipment between two countries bills the larger total
    // instead: 30 in the example above, not 32.
    if (!sameLane) s.BILL_WGT = std::max(s.tot_wgt, s.tot_dim);
  }
  s.tot_wgt = util::RoundUp(s.tot_wgt);
  s.tot_dim = util::RoundUp(s.tot_dim);
}

// Envelopes, paks and shipments weighed as one: the first package speaks for
// all (a shipment without packages weighs and declares 0).
void SinglePackageWeights(TShipment &s) {
  const TPackage *first = s.Packages.empty() ? nullptr : s.Packages.front().get();
  const double weight = first ? OrderMeasure(first->WGT, s.reference0, "package 1 WGT") : 0;
  if (s.pkg_type == 1) {
    s.tot_wgt = 1;
    const bool domesticCanada = s.ShipperParty.Country == s.ShipToParty.Country && s.ShipToParty.Country == "CA";
    // Otherwise the declared value stays at the 0 set by CalcWeights.
    if (first && (Setting("System Settings", "QORRetail") || domesticCanada))
      s.decl_value = float(OrderMeasure(first->DECL_VAL, s.reference0, "package 1 DECL_VAL"));
  } else {
    // The limit is inclusive: a pak of exactly 3 lb, or 1.5 kg in metric, still weighs 1.
    const bool lightPak = first && s.pkg_type == 2 && weight <= (InstallationIsMetric() ? 1.5 : 3);
    s.tot_wgt = lightPak ? 1 : RoundBillableWeight(weight);
    // Bounded by both the list and pkg_count, with a negative count taken as 0. Declared values
    // are summed over these packages, while the weight comes from the first alone.
    const size_t counted = std::min(s.Packages.size(), size_t(std::max(s.pkg_count, 0)));
    double decl = 0;
    for (size_t i = 0; i < counted; ++i)
      decl += OrderMeasure(s.Packages[i]->DECL_VAL, s.reference0, "package " + std::to_string(i + 1) + " DECL_VAL");
    s.decl_value = float(decl);
  }
  // Billed in whole units and never below 1: 2.5 kg bills as 3.
  s.BILL_WGT = util::RoundUp(std::max(1.0, s.tot_wgt));
}

}  // namespace

bool InstallationIsMetric() { return SystemSettings && SystemSettings->Units == 1; }

void CalcWeights(TShipment &Shipment) {
  TShipment &s = Shipment;
  s.decl_value = 0;
  // The per-package path adds to these fields, so they must start from 0. They also stay 0 for
  // trans_type 2, which returns before any package is touched.
  s.tot_dim = s.tot_wgt = s.BILL_WGT = 0;
  if (s.trans_type == 2) return;
  // Types 3 to 7 are weighed per package only for CARRIER 0; with another carrier the first
  // package's weight stands for all.
  const bool perPackage =
      s.pkg_count > 0 && (s.pkg_type == 0 || (s.pkg_type >= 3 && s.pkg_type <= 7 && s.CARRIER == 0));
  if (perPackage)
    PerPackageWeights(s);
  else
    SinglePackageWeights(s);
  // Each package bills at least one unit: five packages with a billable weight of 3 bill as 5.
  if (s.pkg_count > s.BILL_WGT) s.BILL_WGT = s.pkg_count;
}
