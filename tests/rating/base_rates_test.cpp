#include <gtest/gtest.h>

#include <string>

#include "config/zones_tables.h"
#include "rating/base_rates.h"
#include "rating/local_rating_test_host.h"

namespace {

using Zones = std::array<int32_t, 7>;
constexpr int32_t N = -1;  // no zone

struct RateCase {
  const char *what;
  Zones zones;
  int32_t air, ground;  // billable weights of slots 0..4 and 5..6
  uint8_t packageType;
  bool several;
  bool imperial;
  TSlotRates rates;  // worked by hand from PRATES
};

const RateCase kRateCases[] = {
    {"two pound package", {11, 12, 13, 14, N, 15, 16}, 2, 2, 0, false, true, {35.00, 14.00, 0, 7.25, 0, 9.50, 4.00}},
    {"envelope raised to the minimum", {N, 12, N, N, N, N, N}, 1, 1, 1, false, true, {0, 10.00, 0, 0, 0, 0, 0}},
    {"pak of one pound", {N, 12, N, N, N, N, N}, 1, 1, 2, false, true, {0, 11.00, 0, 0, 0, 0, 0}},
    {"pak of two pounds reads the package column", {N, 12, N, N, N, N, N}, 2, 2, 2, false, true,
     {0, 14.00, 0, 0, 0, 0, 0}},
    {"several packages on the ground", {N, N, N, N, N, 15, 16}, 2, 2, 0, true, true, {0, 0, 0, 0, 0, 11.25, 6.00}},
    {"one package on the ground", {N, N, N, N, N, 15, N}, 2, 5, 0, false, true, {0, 0, 0, 0, 0, 16.40, 0}},
    {"rate -1 is not offered, whatever the minimum", {N, N, 13, N, N, N, N}, 2, 2, 0, false, true,
     {0, 0, 0, 0, 0, 0, 0}},
    {"150 pounds: its own row", {N, 12, N, N, N, N, N}, 150, 150, 0, false, true, {0, 150.00, 0, 0, 0, 0, 0}},
    {"151 pounds: per unit, raised to the minimum", {N, 12, N, N, N, N, N}, 151, 151, 0, false, true,
     {0, 200.00, 0, 0, 0, 0, 0}},
    {"300 pounds from row 151", {N, 12, N, N, N, N, N}, 300, 300, 0, false, true, {0, 330.00, 0, 0, 0, 0, 0}},
    {"500 pounds from row 151", {N, 12, N, N, N, N, N}, 500, 500, 0, false, true, {0, 550.00, 0, 0, 0, 0, 0}},
    {"501 pounds from row 501", {N, 12, N, N, N, N, N}, 501, 501, 0, false, true, {0, 450.90, 0, 0, 0, 0, 0}},
    {"600 pounds from row 501", {N, 12, N, N, N, N, N}, 600, 600, 0, false, true, {0, 540.00, 0, 0, 0, 0, 0}},
    {"no row for the weight", {N, 12, N, N, N, N, N}, 3, 3, 0, false, true, {0, 0, 0, 0, 0, 0, 0}},
    {"weight 0", {N, 12, N, N, N, N, N}, 0, 0, 0, false, true, {0, 0, 0, 0, 0, 0, 0}},
    // One zone, two weights: the ground slots must not read the air row.
    {"same zone, other weight", {N, N, N, 20, 20, 20, N}, 3, 5, 0, false, true, {0, 0, 0, 30.00, 0, 25.00, 0}},
    {"metric 70 kg from row 69", {N, 12, N, N, N, N, N}, 70, 70, 0, false, false, {0, 140.00, 0, 0, 0, 0, 0}},
    {"metric 68 kg has no row", {N, 12, N, N, N, N, N}, 68, 68, 0, false, false, {0, 0, 0, 0, 0, 0, 0}},
};

std::string Show(const TSlotRates &r) {
  std::string s;
  for (double v : r) s += std::to_string(v) + " ";
  return s;
}

using BaseRatesTest = RatingHostTest;

TEST_F(BaseRatesTest, KeysRowsAndColumns) {
  TRatingTable table("PRATES", "KEY");
  for (const RateCase &c : kRateCases) {
    TServices services;
    for (int slot = 0; slot < 7; ++slot) services.SetZone(slot, c.zones[slot]);
    const TSlotWeights weights{c.air, c.air, c.air, c.air, c.air, c.ground, c.ground};
    TSlotRates rates;
    rates.fill(-5);
    LookupBaseRates(table, rates, services, "CAN", 96, c.imperial, weights, c.packageType, c.several);
    EXPECT_EQ(Show(rates), Show(c.rates)) << c.what;
  }
}

TEST_F(BaseRatesTest, RegionsAndPrefixes) {
  EXPECT_EQ(RatingRegion("CA"), "CAN");
  EXPECT_EQ(RatingRegion("US"), "USA");
  EXPECT_EQ(RatingRegion("PR"), "USA");
  EXPECT_EQ(RatingRegion("MX"), "MEX");
  EXPECT_EQ(RatingRegion("FR"), "INT");
  TRatingTable table("PRATES", "KEY");
  TServices services;
  services.SetZone(1, 12);
  const TSlotWeights weights{2, 2, 2, 2, 2, 2, 2};
  TSlotRates rates;
  LookupBaseRates(table, rates, services, "USA", 96, true, weights, 0, false);
  EXPECT_DOUBLE_EQ(rates[1], 40.00);  // USA96T12002
  LookupBaseRates(nullptr, rates, services, "CAN", 96, true, weights, 0, false);
  EXPECT_EQ(Show(rates), Show(TSlotRates{}));
}

}  // namespace
