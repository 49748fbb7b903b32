#include "rating/base_rates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "config/service_catalogue.h"
#include "config/settings.h"
#include "config/tolerant_fields.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/utility.h"
#include "rating/order_measures.h"
#include "rating/weights.h"
#include "shipments/shipment.h"

namespace {

constexpr uint8_t kEnvelope = 1;
constexpr uint8_t kPak = 2;

// The per-unit rows of each unit system, highest first: a weight from the
// row's number on is priced per unit from that row.
constexpr int32_t kImperialPerUnit[] = {501, 151};
constexpr int32_t kMetricPerUnit[] = {228, 69};

// The key weight: the weight itself, or the per-unit row that prices it.
int32_t KeyWeight(int32_t weight, bool imperial, bool &perUnit) {
  perUnit = false;
  for (const int32_t row : imperial ? kImperialPerUnit : kMetricPerUnit) {
    if (weight >= row) {
      perUnit = true;
      return row;
    }
  }
  return weight;
}

bool IsGroundSlot(int slot) { return slot == 5 || slot == 6; }

// The rate column of a slot for the package type and count.
std::string RateColumn(int slot, uint8_t packageType, int32_t keyWeight, bool severalPackages) {
  const std::string prefix = ServiceFieldPrefixes[slot];
  if (IsGroundSlot(slot)) return prefix + (severalPackages ? "MTL" : "SGL");
  if (packageType == kEnvelope) return prefix + "ENV";
  if (packageType == kPak && keyWeight <= 1) return prefix + "PAK";
  return prefix + "PKG";
}

double FirstPackageWeight(const TShipment &s) { return s.Packages.empty() ? 0 : s.Packages.front()->WGT; }

// A pak light enough counts 1; anything else its first package's weight.
double SinglePackageWeight(const TShipment &s, bool imperial) {
  const double weight = FirstPackageWeight(s);
  if (s.pkg_type == kPak && weight <= (imperial ? 3.0 : 1.5)) return 1;
  return RoundBillableWeight(weight);
}

// The number a cell's text spells: blanks read as 0, as the engine reads them;
// nullopt for anything else that is not a whole finite number ("*********", the
// mark of a value too wide for its column, or "abc").
std::optional<double> CellNumber(std::string_view text) {
  if (text.empty()) return 0.0;
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// One row of the rate table, as the slots read it.
class TRateRow {
 public:
  TRateRow(DATA4 table, std::string_view tablePath, const std::string &key)
      : table_(table), tablePath_(tablePath), key_(key) {}

  // A rate cell; def when the table lacks the column. A damaged cell is logged
  // once a run for its table and row and answers nullopt.
  std::optional<double> Cell(const std::string &column, double def) const {
    if (!HasField(table_, column)) return def;
    const std::string text = fetch(table_, column);
    if (const std::optional<double> value = CellNumber(text)) return value;
    const std::string file = platform::ResolveTablePath(tablePath_);
    platform::LogOnce(platform::LogLevel::Error, "rate row " + file + " " + key_,
                      file + ", row " + key_ + ": the cell " + column + " holds \"" + text +
                          "\", not a number; services priced from a damaged cell of the row are not offered");
    return std::nullopt;
  }

 private:
  DATA4 table_;
  std::string_view tablePath_;
  const std::string &key_;
};

}  // namespace

std::string RatingRegion(std::string_view ShipToCountry) {
  if (ShipToCountry == "CA") return "CAN";
  if (ShipToCountry == "US" || ShipToCountry == "PR") return "USA";
  if (ShipToCountry == "MX") return "MEX";
  return "INT";
}

void ComputeBillableWeights(TSlotWeights &Weights, const TShipment &Shipment, TOSRate &LargePackage) {
  Weights.fill(0);
  if (Shipment.trans_type == 2 || Shipment.CARRIER != 0) return;
  const bool imperial = SystemSettings->Units == 0;
  double air = 0, ground = 0;
  const bool perPackage = Shipment.pkg_count > 0 && (Shipment.pkg_type == 0 || (Shipment.pkg_type >= 3 && Shipment.pkg_type <= 6));
  if (perPackage) {
    for (size_t i = 0; i < Shipment.Packages.size(); ++i) {
      const TPackage &p = *Shipment.Packages[i];
      // The measures as the weight rules read them (clamped, the decimals the order wrote).
      const std::string what = "package " + std::to_string(i + 1) + " ";
      const std::string &ref = Shipment.reference0;
      const double length = OrderDimension(p.LENGTH, ref, what + "LENGTH");
      const double width = OrderDimension(p.WIDTH, ref, what + "WIDTH");
      const double height = OrderDimension(p.HEIGHT, ref, what + "HEIGHT");
      const double weight = OrderMeasure(p.WGT, ref, what + "WGT");
      double airDim = p.DIM_WGT, groundDim = p.DIM_WGT;
      const int32_t l = util::MathamaticalRound(length), w = util::MathamaticalRound(width),
                    h = util::MathamaticalRound(height);
      if (l > 0 && w > 0 && h > 0) {
        const double cube = double(l) * w * h;
        airDim = DimWeight(true, cube);
        groundDim = DimWeight(false, cube);
      }
      if (OversizeClass(true, LargePackage, false, weight, length, width, height) == 6) {
        airDim = std::max(airDim, LargePackage.MinWeight);
        groundDim = std::max(groundDim, LargePackage.MinWeight);
      }
      const double actual = RoundBillableWeight(weight);
      air += std::max(actual, RoundBillableWeight(airDim));
      ground += std::max(actual, RoundBillableWeight(groundDim));
    }
  } else {
    air = ground = std::max(1.0, SinglePackageWeight(Shipment, imperial));
  }
  air = std::max(air, double(Shipment.pkg_count));
  ground = std::max(ground, double(Shipment.pkg_count));
  for (int slot = 0; slot < kServiceSlotCount; ++slot) Weights[slot] = util::RoundUp(IsGroundSlot(slot) ? ground : air);
}

void LookupBaseRates(DATA4 RateTable, std::string_view RateTablePath, TSlotRates &Rates, const TServices &Services,
                     std::string_view Region, int32_t TableNumber, bool Imperial, const TSlotWeights &Weights,
                     uint8_t PackageType, bool SeveralPackages) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, Imperial ? "%s%.2dT" : "%s%.2dF", std::string(Region).c_str(), TableNumber);
  std::string previousKey;  // the key of the row current in the table, "" when none
  for (int slot = 0; slot < kServiceSlotCount; ++slot) {
    Rates[slot] = 0;
    bool perUnit = false;
    const int32_t keyWeight = KeyWeight(Weights[slot], Imperial, perUnit);
    const int32_t zone = Services.GetZone(slot);
    if (zone == -1 || keyWeight == 0) {
      previousKey.clear();
      continue;
    }
    // The row of the previous slot serves only when the whole key is the same.
    const std::string key = prefix + util::IntToStrPadL(zone, 2) + util::IntToStrPadL(keyWeight, 3);
    if (key != previousKey) {
      previousKey.clear();
      if (d4seek(RateTable, key) != r4success) continue;
      previousKey = key;
    }
    // A damaged rate or minimum leaves the service not offered, as a rate the
    // table marks -1, rather than priced at the minimum or below it.
    const TRateRow row(RateTable, RateTablePath, key);
    const std::optional<double> rate = row.Cell(RateColumn(slot, PackageType, keyWeight, SeveralPackages), -1);
    if (!rate || !(*rate > -1)) continue;
    const std::optional<double> minimum = row.Cell(std::string(ServiceFieldPrefixes[slot]) + "MIN", 0);
    if (!minimum) continue;
    Rates[slot] = std::max(perUnit ? *rate * Weights[slot] : *rate, *minimum);
  }
}
