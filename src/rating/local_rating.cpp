/*
 * Rates one shipment against up to three rate sets, writing each set's charge and taxes to its own
 * shipment fields and returning the slot rates and totals. Zones, weights and region are worked
 * out once, before the first set. Each set then prices accessorials, base rates, area surcharge,
 * fuel and taxes, in that order, because fuel is charged on a base that may already hold the area
 * surcharge. One TRatingPass carries the shared values, so a later set depends on what an earlier
 * one left in it and in the shipment.
 */
#include "rating/local_rating.h"

#include <algorithm>
#include <string>

#include "config/settings.h"
#include "config/zones_tables.h"
#include "platform/host_path.h"
#include "platform/utility.h"
#include "rating/accessorial_charges.h"
#include "rating/sales_taxes.h"
#include "rating/surcharges.h"
#include "rating/weights.h"
#include "shipments/shipment.h"

namespace {

constexpr int32_t kRateTableNumber = 96;

// What a set does when its rate table is missing.
enum class TMissing { SkipSet, CopyPublished, CopyPublishedAndEnd, EndRating };

struct TRateSetRow {
  const char *RateTable;
  const char *ReturnRateTable;  // with a return service
  const char *OwnChargeTable;   // when it exists and there is no return service; else Add_chrg
  TMissing Missing;
  TMissing ReturnMissing;
};

// The row index is the set number that SetFields and result.Sets use too. The published set must
// stay first, since the second copies its fields when its own table is missing.
const TRateSetRow kRateSets[] = {
    {"PRATES", "PRATES", nullptr, TMissing::SkipSet, TMissing::SkipSet},
    {"nrates", "RSRATES", "Add_chrgn", TMissing::CopyPublished, TMissing::CopyPublishedAndEnd},
    {"MRATES", "MRATES", "Add_chrgm", TMissing::EndRating, TMissing::EndRating},
};

bool RatingTableExists(const char *name) {
  return platform::FileExists(SystemSettings->RatingDir + "\\" + name + ".DBF");
}

const char *ChargeTableOf(const TRateSetRow &row, bool returnService) {
  if (row.OwnChargeTable && !returnService && RatingTableExists(row.OwnChargeTable)) return row.OwnChargeTable;
  return "Add_chrg";
}

// The five charge fields of a set: charge, GST, PST, QST, HST.
std::array<float *, 5> SetFields(TShipment &s, int set) {
  if (set == 0) return {&s.pub_charge, &s.pub_gst, &s.pub_pst, &s.pub_qst, &s.pub_hst};
  if (set == 1) return {&s.charge, &s.gst, &s.pst, &s.qst, &s.hst};
  return {&s.mu_charge, &s.mu_gst, &s.mu_pst, &s.mu_qst, &s.mu_hst};
}

// Copies whatever the published fields hold at that moment. If PRATES was skipped as well, those
// are the values the shipment came in with.
void CopyPublishedToNegotiated(TShipment &s) {
  const auto from = SetFields(s, 0), to = SetFields(s, 1);
  for (size_t i = 0; i < from.size(); ++i) *to[i] = *from[i];
}

// The fuel-surcharge type of the shipment's slot; -1 for none.
int32_t FuelSurchargeType(TServiceSlot slot, const TShipment &s, bool retail) {
  // Slot 6 and anything above it give -1, on which RateSet adds no fuel.
  if (slot <= 4) return 0;
  if (slot == 5) return s.ShipToParty.Country == "CA" && !retail ? 2 : 1;
  return -1;
}

// Everything one rating call shares between its sets.
struct TRatingPass {
  TRatingPass(TShipment &shipment, TOSRate &largePackage) : Shipment(shipment), LargePackage(largePackage) {}
  TShipment &Shipment;
  TOSRate &LargePackage;
  TServices Services;
  TServiceSlot Slot = kNoServiceSlot;
  TSlotWeights Weights{};
  std::string Region;
  // Any negative value makes ApplyAreaSurcharge look it up; a result of 0 or more is reused by the
  // later sets.
  double AreaSurcharge = -1;  // not yet known
  bool Retail = false;
  bool ReceiverPays = false;  // BILL_FRT 2 or 3

  void FindZones();
  void ComputeWeights();
  TRateSetResult RateSet(int set, DATA4 rateTable, const char *rateTableName, const char *chargeTable);
  void ApplyAreaSurcharge(double &base, double &accessorials, TSlotRates &rates);
};

void TRatingPass::FindZones() {
  TShipment &s = Shipment;
  const TShipperInfo &to = s.ShipToParty;
  // A return is zoned from the shipper party's own zone table and range, an outbound shipment from
  // the destination alone.
  if (s.RS == 0)
    Services.FindServices(to.Country, to.PostalCode, s.pkg_type, to.Province, to.City);
  else
    Services.FindCanadaServicesFor(s.ShipperParty.GetZoneTable(), to.PostalCode, s.pkg_type,
                                   s.ShipperParty.GetExtRangeLow(), s.ShipperParty.GetExtRangeHigh());
}

void TRatingPass::ComputeWeights() {
  CalcWeights(Shipment);
  ComputeBillableWeights(Weights, Shipment, LargePackage);
  // ComputeBillableWeights leaves every slot at 0 for trans_type 2 or a nonzero CARRIER; those
  // slots take the shipment's billed weight instead.
  for (int32_t &w : Weights)
    if (w < 1) w = util::RoundUp(Shipment.BILL_WGT);
}

void TRatingPass::ApplyAreaSurcharge(double &base, double &accessorials, TSlotRates &rates) {
  TShipment &s = Shipment;
  if (AreaSurcharge < 0) {
    const TShipperInfo &to = s.ShipToParty;
    AreaSurcharge = ExtendedAreaSurcharge(to.PostalCode, to.Country, to.Province, to.City,
                                          util::RoundUp(s.BILL_WGT), SystemSettings->Units == 1);
    s.EXT_A_SCHG = AreaSurcharge > 0;
  }
  // With no base, because the slot is not offered or the receiver pays, only the lookup and the
  // EXT_A_SCHG flag above take effect.
  if (!(base > 0)) return;
  if (AreaSurcharge > 0) {
    if (Retail && SystemSettings->Bool("System Settings", "Allow EAS Discounts") && s.ShipToParty.Country != "CA") {
      // cons_addc is a percentage off: 25 on a surcharge of 4.00 adds 3.00. It goes to the
      // accessorials, so the base that fuel is charged on stays without it.
      accessorials += (100 - s.cons_addc) * AreaSurcharge / 100;
    } else {
      base += AreaSurcharge;
      // A rate of 0 marks a slot that is not offered and must stay 0, or the surcharge alone would
      // look like a price.
      for (double &r : rates)
        if (r > 0) r += AreaSurcharge;
    }
  } else {
    s.cons_addc = 0;
  }
  // Stores the full surcharge, before any cons_addc discount.
  if (Retail) s.cons_chrg = static_cast<float>(AreaSurcharge);
}

TRateSetResult TRatingPass::RateSet(int set, DATA4 rateTable, const char *rateTableName, const char *chargeTable) {
  TShipment &s = Shipment;
  const TShipperInfo &to = s.ShipToParty;
  TRateSetResult result;
  result.Rated = true;
  double accessorials = 0, declaredValue = 0;
  {
    TRatingTable charges(chargeTable, "code");
    ComputeAccessorialCharges(s, charges, accessorials, declaredValue, to.Country, Slot, LargePackage);
  }
  TSlotRates &rates = result.Rates;
  LookupBaseRates(rateTable, SystemSettings->RatingDir + "\\" + rateTableName, rates, Services, Region,
                  kRateTableNumber, SystemSettings->Units == 0, Weights, s.pkg_type, s.pkg_count > 1);
  // Replaces the table's rate for slot 0, and has to come before the base is read: a slot 1 rate
  // of 50 and a charge of 30 make 80.
  if (Region == "MEX" || Region == "INT") rates[0] = Services.GetDawnletCharge() + rates[1];

  // The bound keeps a slot outside the rate array from being read. When the receiver pays, the
  // shipment's own base is 0 while the slot rates stay in the result.
  double base = Slot < kServiceSlotCount && !ReceiverPays ? rates[Slot] : 0;
  ApplyAreaSurcharge(base, accessorials, rates);
  const int32_t fuelType = FuelSurchargeType(Slot, s, Retail);
  if (base > 0 && s.tot_wgt > 0 && fuelType >= 0) accessorials += FuelSurcharge(fuelType, base);
  accessorials = ReceiverPays ? 0 : accessorials + declaredValue;

  const std::string &origin = s.RS != 0 ? s.ShipperParty.Province : SystemSettings->ShipperInfo->Province;
  TSalesTaxes taxes;
  ComputeTaxesAndTotal(origin, to.Province, to.Country, base, accessorials, declaredValue, s.BILL_FRT, taxes,
                       result.TaxTotal, result.GrandTotal);
  if (ReceiverPays) taxes = TSalesTaxes{};
  result.AccessorialTotal = accessorials;

  const auto fields = SetFields(s, set);
  const double values[] = {base, taxes.GST, taxes.PST, taxes.QST, taxes.HST};
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = static_cast<float>(values[i]);
  // The third set leaves add_charge alone, so it keeps the amount of the last earlier set that was
  // rated.
  if (set < 2) s.add_charge = static_cast<float>(accessorials);
  return result;
}

}  // namespace

TLocalRating RateShipmentLocally(TShipment &Shipment, TOSRate &LargePackage) {
  TLocalRating result;
  TRatingPass pass(Shipment, LargePackage);
  pass.Slot = TServices::SlotOfServiceCode(Shipment.srv_lvl);
  pass.Retail = SystemSettings->Bool("System Settings", "QORRetail");
  pass.ReceiverPays = Shipment.BILL_FRT == 2 || Shipment.BILL_FRT == 3;
  pass.FindZones();
  pass.ComputeWeights();
  pass.Region = RatingRegion(Shipment.ShipToParty.Country);

  const bool returnService = Shipment.RS != 0;
  for (int set = 0; set < 3; ++set) {
    const TRateSetRow &row = kRateSets[set];
    const char *rateTable = returnService ? row.ReturnRateTable : row.RateTable;
    if (!RatingTableExists(rateTable)) {
      const TMissing missing = returnService ? row.ReturnMissing : row.Missing;
      if (missing == TMissing::CopyPublished || missing == TMissing::CopyPublishedAndEnd)
        CopyPublishedToNegotiated(Shipment);
      // A return without RSRATES stops here with the published amounts copied, so MRATES is not
      // rated. An outbound shipment without nrates copies them too but goes on to MRATES.
      if (missing == TMissing::CopyPublishedAndEnd || missing == TMissing::EndRating) break;
      continue;
    }
    TRatingTable rates(rateTable, "KEY");
    result.Sets[set] = pass.RateSet(set, rates, rateTable, ChargeTableOf(row, returnService));
  }
  return result;
}

// A setting outside the range of sets, such as 3 or -1, falls back to the published set, as does a
// missing settings object.
const TRateSetResult &TLocalRating::Visual() const {
  const int32_t set = SystemSettings ? SystemSettings->Int("System Settings", "Visual Rate Source") : 0;
  return Sets[set >= 0 && set < static_cast<int32_t>(Sets.size()) ? set : 0];
}

TLocalRating RateShipment(TShipment &Shipment) {
  // Without the settings object there is no rating directory to rate from.
  if (!SystemSettings || !SystemSettings->ShipperInfo) return {};
  TOSRate largePackage;
  largePackage.LoadCanada();
  return RateShipmentLocally(Shipment, largePackage);
}
