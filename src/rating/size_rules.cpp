// Dimensional weight, additional handling, oversize classes, the large-package
// parameters and the rounding of weights.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "config/settings.h"
#include "config/tolerant_fields.h"
#include "config/zones_tables.h"
#include "platform/host_path.h"
#include "platform/utility.h"
#include "rating/weights.h"

namespace {


// Without settings the divisor is 0, which DimWeight takes as no dimensional weight.
double Divisor(const char *field) { return SystemSettings ? SystemSettings->Number("dimfact", field) : 0; }

bool RatingFileExists(const char *file) {
  return SystemSettings && platform::FileExists(SystemSettings->RatingDir + "\\" + file);
}

// A size band of length plus girth: above Above, up to and including UpTo.
struct SizeBand {
  double Above, UpTo;
  uint8_t Class;
};

// The bands join without overlap: a size of exactly 108 is class 1, anything just above it class
// 2. At 84 or less, or above 165, no band matches.
constexpr SizeBand kUsSlotSixBands[] = {{84, 108, 1}, {108, 130, 2}, {130, 165, 3}};
constexpr SizeBand kUsBands[] = {{130, 165, 5}};
constexpr SizeBand kCanadaImperialBands[] = {{130, 165, 6}};
constexpr SizeBand kCanadaMetricBands[] = {{330, 419, 6}};

uint8_t BandOf(std::span<const SizeBand> bands, double size) {
  for (const SizeBand &b : bands)
    if (size > b.Above && size <= b.UpTo) return b.Class;
  return 0;
}

// The negotiated table when it exists and holds a record, else the published one.
DATA4 OpenNegotiatedOrPublished(const char *negotiated, const char *published, bool &usesNegotiated) {
  // The caller closes the table returned. The flag is set only once the negotiated table proves to
  // hold a record, so it tells which table the values came from.
  usesNegotiated = false;
  const std::string dir = SystemSettings->RatingDir + "\\";
  if (RatingFileExists((std::string(negotiated) + ".DBF").c_str())) {
    DATA4 t = mOpen(CodeBaseHandle, dir + negotiated, nullptr);
    if (t && d4recCountDo(t) > 0) {
      usesNegotiated = true;
      return t;
    }
    d4close(t);
  }
  return mOpen(CodeBaseHandle, dir + published, nullptr);
}

// Both US oversize tables missing leaves every parameter 0.
void LoadUsOversize(TOSRate &params) {
  // Clearing first keeps values of an earlier package from surviving when no table can be read.
  params.Clear();
  if (!SystemSettings) return;
  DATA4 t = OpenNegotiatedOrPublished("USOSNRATES", "USOSPRATES", params.UsesNRates);
  if (t && d4top(t) == r4success) {
    params.OS1Weight = dfetch(t, "OS1_WGT");
    params.OS2Weight = dfetch(t, "OS2_WGT");
    params.MinWeight = dfetch(t, "OS3_WGT");
    params.LargeCharge = dfetch(t, "OS3_LP_CH");
    params.LapMinCharge = dfetch(t, "LAP_MIN_CH");
  }
  d4close(t);
}

}  // namespace

void TOSRate::LoadCanada() {
  Clear();
  // The published table must exist even when a negotiated one would be used. This test also covers
  // missing settings, which the opening below relies on.
  if (!RatingFileExists("OSPRATES.DBF")) return;
  DATA4 t = OpenNegotiatedOrPublished("OSNRATES", "OSPRATES", UsesNRates);
  if (d4top(t) == r4success) {
    MinWeight = InstallationIsMetric() ? SafeDFetch(t, "LP_MIN_KG", 41) : SafeDFetch(t, "LP_MIN_WGT", 0);
    LargeCharge = SafeDFetch(t, "LPS", 0);
  }
  d4close(t);
}

double DimWeight(bool Air, double Cube) {
  const bool metric = InstallationIsMetric();
  double divisor = Divisor(metric ? "CA_KG" : "CA_LB");
  if (Air) {
    const double air = Divisor(metric ? "CA_AIR_KG" : "CA_AIR_LB");
    // The air divisor replaces the ground one only when it is set; otherwise air shipments use the
    // ground divisor.
    if (air > 0) divisor = air;
  }
  // Without a divisor there is no dimensional weight.
  if (!(divisor > 0)) return 0;
  // With a cube of 2000 and a divisor of 166, 12.048 becomes 12.1.
  return util::RoundUpToStep(Cube / divisor, 0.1);
}

bool NeedsAdditionalHandling(bool Imperial, double Length, double Width, double Height, double Weight) {
  std::array<double, 3> sides{Length, Width, Height};
  // Sorting makes the result independent of which side was entered as length. All limits are
  // exclusive: 60 x 30 x 30 at 70 lb passes, while 40 x 31 x 10 needs handling because its second
  // side exceeds 30.
  std::sort(sides.begin(), sides.end());
  const double longest = sides[2], second = sides[1];
  if (Imperial) return longest > 60 || second > 30 || Weight > 70;
  return longest > 152 || second > 76 || Weight > 32;
}

uint8_t OversizeClass(bool SlotSix, TOSRate &Params, bool UsTables, double Weight, double Length, double Width,
                      double Height) {
  if (Length <= 0 || Width <= 0 || Height <= 0) return 0;
  // Loaded before any class is decided, because callers read Params.MinWeight afterwards. A
  // package lacking a dimension has already returned, leaving Params as it was.
  if (UsTables) LoadUsOversize(Params);
  std::array<double, 3> sides{Length, Width, Height};
  std::sort(sides.begin(), sides.end());
  // Longest side plus twice the other two: 40 x 20 x 15 gives 40 + 40 + 30 = 110. Noise is removed
  // so that a size on a band's edge stays in that band.
  const double size = util::RemoveNoise(sides[2] + 2 * sides[1] + 2 * sides[0]);
  if (!UsTables) return BandOf(InstallationIsMetric() ? kCanadaMetricBands : kCanadaImperialBands, size);
  if (!SlotSix) return BandOf(kUsBands, size);
  const uint8_t band = BandOf(kUsSlotSixBands, size);
  // Class 4 is a class 3 size heavier than the table's minimum weight; when no table was read that
  // minimum is 0, so any positive weight gives 4.
  return band == 3 && Weight > Params.MinWeight ? 4 : band;
}

double RoundBillableWeight(double Weight) {
  // 2.1 becomes 2.5 in metric and 3 in imperial.
  if (InstallationIsMetric()) return util::RoundUpToStep(Weight, 0.5);
  return util::RoundUp(Weight);
}

double RoundUpDecimals(int Decimals, double Value) {
  // Beyond 15 decimals a double has nothing left to round.
  const int n = std::clamp(Decimals, 0, 15);
  double scale = 1;
  for (int i = 0; i < n; ++i) scale *= 10;
  // Two decimals give a step of 0.01, so 1.231 becomes 1.24.
  return util::RoundUpToStep(Value, 1 / scale);
}
