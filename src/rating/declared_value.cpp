// The declared-value charge: a free threshold, then units of declared value
// priced per unit or by band, with a minimum from the band table.
#include <algorithm>
#include <memory>
#include <string>

#include "config/service_catalogue.h"
#include "config/settings.h"
#include "config/tolerant_fields.h"
#include "config/zones_tables.h"
#include "platform/host_path.h"
#include "platform/utility.h"
#include "rating/accessorial_charges.h"
#include "rating/charge_codes.h"
#include "shipments/shipment.h"

namespace {

constexpr int kThresholdRow = 1;
constexpr int kMinimumRow = 2;
constexpr int kPerUnitBand = 3;

struct TDeclaredValuePricing {
  DATA4 Bands = nullptr;  // null: priced per unit from "DECL_VAL"
  std::string Column;     // the slot's band column
  double Unit = 100;
  double Threshold = 100;
  double Minimum = 0;
  double PerUnit = 0;  // without bands
};

// The band table of the slot: DV_NRATES before DV_PRATES; none for slot 7.
const char *BandTableName(TServiceSlot slot) {
  if (slot >= kServiceSlotCount) return nullptr;
  const std::string &dir = SystemSettings->RatingDir;
  if (platform::FileExists(dir + "\\DV_NRATES.DBF")) return "DV_NRATES";
  if (platform::FileExists(dir + "\\DV_PRATES.DBF")) return "DV_PRATES";
  return nullptr;
}

// The threshold and minimum rows: a later row of the same kind wins.
void ReadBandLimits(TDeclaredValuePricing &p) {
  for (int rc = d4top(p.Bands); rc == r4success; rc = d4skip(p.Bands, 1)) {
    const int32_t kind = SafeIFetch(p.Bands, "T_TYPE", 0);
    if (kind == kThresholdRow) p.Threshold = SafeDFetch(p.Bands, p.Column, 100);
    if (kind == kMinimumRow) p.Minimum = SafeDFetch(p.Bands, p.Column, 0);
  }
}

double PriceValue(const TDeclaredValuePricing &p, double value) {
  if (value <= p.Threshold) return 0;
  const double units = util::RoundUp((value - p.Threshold) / p.Unit);
  if (!p.Bands) return p.PerUnit * units;
  // The band whose upper value is the value or the next above it; the last band above every key.
  int rc = d4seekDouble(p.Bands, value);
  if (rc == r4eof) rc = d4bottom(p.Bands);
  double charge = 0;
  if (rc == r4success || rc == r4after) {
    const int32_t kind = SafeIFetch(p.Bands, "T_TYPE", 0);
    if (kind > kMinimumRow) {
      charge = SafeDFetch(p.Bands, p.Column, 0);
      if (kind == kPerUnitBand) charge *= units;
    }
  }
  return std::max(charge, p.Minimum);
}

}  // namespace

double DeclaredValueCharge(const TShipment &Shipment, DATA4 ChargeTable, std::string_view ShipToCountry,
                           TServiceSlot Slot) {
  if (!(Shipment.decl_value > 0)) return 0;
  TDeclaredValuePricing p;
  const double unit = ChargeByCode(ChargeTable, "DV_UNIT");
  if (unit > 0) p.Unit = unit;
  const char *bandTable = BandTableName(Slot);
  std::unique_ptr<TRatingTable> bands;
  if (bandTable) {
    bands = std::make_unique<TRatingTable>(bandTable, "THRESHOLD");
    p.Bands = bands->get();
    p.Column = ServiceFieldPrefixes[Slot];
    ReadBandLimits(p);
  } else {
    p.PerUnit = ChargeByCode(ChargeTable, "DECL_VAL");
  }
  const bool domesticCanada = SystemSettings->ShipperInfo->Country == "CA" && ShipToCountry == "CA";
  if (!domesticCanada) return PriceValue(p, Shipment.decl_value);
  double total = 0;
  for (const auto &package : Shipment.Packages) total += PriceValue(p, package->DECL_VAL);
  return total;
}
