// The size rules: dimensional weight, additional handling, oversize classes,
// the large-package parameters, pallet limits and the weight rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "rating/rating_test_host.h"
#include "rating/weights.h"

namespace {

using rating_test::Installation;

// Cubic inches are divided by 166 for ground, and 1000 / 166 = 6.024 goes up to 6.1, while 996 /
// 166 is exactly 6 and must not gain a tenth. Units changes after the first call although the
// divisors are read once, so that one read has to serve both units.
TEST(SizeRules, DimensionalWeightRoundsUpToTheTenth) {
  Installation imperial;
  EXPECT_DOUBLE_EQ(DimWeight(false, 1000), 6.1);  // 6.024
  EXPECT_DOUBLE_EQ(DimWeight(false, 996), 6.0);   // exactly 6
  EXPECT_DOUBLE_EQ(DimWeight(true, 1000), 7.2);   // the air divisor 139: 7.194
  imperial.Settings().Units = 1;
  EXPECT_DOUBLE_EQ(DimWeight(false, 6000), 1.0);
  EXPECT_DOUBLE_EQ(DimWeight(true, 6001), 1.3);  // 5000: 1.2002
}

// The divisors are read once per settings object: each case changes the
// table before the first dimensional weight of its installation.
void SetDivisors(const Installation &host, double ground, double air) {
  // Both replaces write to the record that d4top makes current, the first of the table. The table
  // is closed again before the caller asks for a dimensional weight.
  DATA4 t = mOpen(CodeBaseHandle, host.Rating() + "\\dimfact", nullptr);
  // A fatal assertion returns from this helper only; the calling test carries on with the table
  // unchanged.
  ASSERT_NE(t, nullptr);
  d4top(t);
  dreplace(t, "CA_LB", ground);
  dreplace(t, "CA_AIR_LB", air);
  d4close(t);
}

TEST(SizeRules, DimensionalWeightWithoutADivisor) {
  {
    // The inner block ends this installation before the next one is built. The second gets its own
    // settings object and so reads the divisors afresh, this time with the table gone. A divisor
    // of 0 must give a weight of 0, not a division by zero.
    Installation host;
    SetDivisors(host, 0, 0);
    EXPECT_EQ(DimWeight(false, 1000), 0);
    EXPECT_EQ(DimWeight(true, 1000), 0);
  }
  Installation host;
  host.RemoveRatingTable("dimfact");
  EXPECT_EQ(DimWeight(true, 1000), 0);
}

// With the air divisor at 0, 1000 / 166 gives 6.1; the usual 139 would give 7.2.
TEST(SizeRules, AirWithoutItsDivisorUsesTheGroundOne) {
  Installation host;
  SetDivisors(host, 166, 0);
  EXPECT_DOUBLE_EQ(DimWeight(true, 1000), 6.1);
}

// Kilograms go up to the next half and pounds to the next whole number, and a weight already on a
// step stays: 2.5 kg remains 2.5, 2.6 kg becomes 3. Units is switched between cases on one
// installation, so it has to be read on every call.
TEST(SizeRules, BillableWeightRounding) {
  Installation host;
  const struct {
    bool metric;
    double weight, expected;
  } cases[] = {
      {true, 2.3, 2.5}, {true, 2.6, 3}, {true, 2.0, 2.0}, {true, 2.5, 2.5}, {true, 0.01, 0.5},
      {false, 2.01, 3}, {false, 2.0, 2}, {false, 0.4, 1},
  };
  for (const auto &c : cases) {
    host.Settings().Units = c.metric ? 1 : 0;
    EXPECT_DOUBLE_EQ(RoundBillableWeight(c.weight), c.expected) << c.weight << (c.metric ? " kg" : " lb");
  }
}

TEST(SizeRules, RoundUpDecimals) {
  const struct {
    int decimals;
    double value, expected;
  } cases[] = {{1, 2.25, 2.3}, {1, 2.5, 2.5}, {2, 1.001, 1.01}, {0, 2.1, 3}, {-1, 2.1, 3}, {1, 0, 0}};
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(RoundUpDecimals(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
}

// A value on the bound is still free; only above it does the charge apply. The bounds are 60 in
// for the longest side, 30 in for the second longest and 70 lb, or 152 cm, 76 cm and 32 kg. The
// sides are ranked by size and not by position: 30 x 10 x 61 is caught by its third side.
TEST(SizeRules, AdditionalHandlingAtAndBesideEachBound) {
  const struct {
    bool imperial;
    double l, w, h, weight;
    bool expected;
  } cases[] = {
      {true, 60, 30, 10, 70, false},    {true, 60.5, 30, 10, 70, true}, {true, 40, 30.5, 20, 1, true},
      {true, 30, 10, 61, 1, true},      {true, 40, 20, 10, 70.1, true}, {false, 152, 76, 10, 32, false},
      {false, 152.5, 10, 10, 1, true}, {false, 100, 76.5, 50, 1, true}, {false, 10, 10, 10, 32.5, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(NeedsAdditionalHandling(c.imperial, c.l, c.w, c.h, c.weight), c.expected)
        << c.l << "x" << c.w << "x" << c.h << " " << c.weight << (c.imperial ? " imperial" : " metric");
}

// A package of the given length plus girth: longest side size - 4, then 1 and 1.
struct ClassCase {
  bool metric, usTables, slotSix;
  double size, weight;
  uint8_t expected;
};

// Length plus girth is the longest side plus twice the other two, so size - 4 with two sides of 1
// gives back the size. The upper bound belongs to its class: 130 is still below class 6 and 165
// still in it, while beyond 165 the class is 0 again. Between 130 and 165 the US economy service
// splits by weight: 90 lb, the minimum itself, gives class 3 and 91 lb class 4.
TEST(SizeRules, OversizeClassesAtAndBesideEachBound) {
  Installation host;
  const ClassCase cases[] = {
      // Canadian classes.
      {false, false, true, 130, 1, 0},   {false, false, true, 130.5, 1, 6}, {false, false, true, 165, 1, 6},
      {false, false, true, 165.5, 1, 0}, {true, false, true, 330, 1, 0},    {true, false, true, 330.5, 1, 6},
      {true, false, true, 419, 1, 6},    {true, false, true, 419.5, 1, 0},
      // US classes of the economy service; the minimum weight of the table is 90.
      {false, true, true, 84, 1, 0},     {false, true, true, 84.5, 1, 1},   {false, true, true, 108, 1, 1},
      {false, true, true, 108.5, 1, 2},  {false, true, true, 130, 1, 2},    {false, true, true, 130.5, 90, 3},
      {false, true, true, 165, 91, 4},   {false, true, true, 165.5, 91, 0},
      // US classes of the other services.
      {false, true, false, 130, 1, 0},   {false, true, false, 130.5, 1, 5}, {false, true, false, 165, 1, 5},
      {false, true, false, 165.5, 1, 0},
  };
  for (const ClassCase &c : cases) {
    host.Settings().Units = c.metric ? 1 : 0;
    TOSRate params;
    EXPECT_EQ(OversizeClass(c.slotSix, params, c.usTables, c.weight, c.size - 4, 1, 1), c.expected)
        << "size " << c.size << (c.usTables ? " US" : " CA") << (c.slotSix ? " slot 6" : "") << " weight "
        << c.weight;
  }
  TOSRate params;
  // The table holds a minimum weight of 90, so the 0 found in the parameters afterwards shows that
  // the call returned before reading it.
  EXPECT_EQ(OversizeClass(true, params, true, 1, 0, 50, 50), 0);  // a side of 0: nothing loaded
  EXPECT_EQ(params.MinWeight, 0);
  // Sides in any order.
  EXPECT_EQ(OversizeClass(true, params, false, 1, 1, 136.5, 1), 6);
}

TEST(SizeRules, UsOversizeParameters) {
  Installation host;
  TOSRate params;
  // A cube of 10 has a size of 10 + 40 = 50 and no oversize class, yet the call fills the
  // parameters. That makes it a plain way to load them.
  OversizeClass(false, params, true, 1, 10, 10, 10);
  EXPECT_FALSE(params.UsesNRates);
  EXPECT_EQ(params.OS1Weight, 30);
  EXPECT_EQ(params.OS2Weight, 70);
  EXPECT_EQ(params.MinWeight, 90);
  EXPECT_EQ(params.LargeCharge, 60);
  EXPECT_EQ(params.LapMinCharge, 45);
  // Both tables missing: every parameter 0, so any weight is above the minimum.
  host.RemoveRatingTable("USOSPRATES");
  // The size is 161 + 4 = 165, the last one inside the class. A weight of 1 would give class 3
  // against the usual minimum of 90, but gives class 4 against 0. The earlier values must not
  // survive in the reused params.
  EXPECT_EQ(OversizeClass(true, params, true, 1, 161, 1, 1), 4);
  EXPECT_EQ(params.MinWeight, 0);
  EXPECT_EQ(params.LargeCharge, 0);
  EXPECT_EQ(params.OS1Weight, 0);
}

// Appends one record and fills the named fields. The others stay blank and read as 0, which is how
// a caller gets a record lacking a value.
void AppendRow(const std::string &table, const std::vector<std::pair<const char *, double>> &values) {
  DATA4 t = mOpen(CodeBaseHandle, table, nullptr);
  ASSERT_NE(t, nullptr) << table;
  ASSERT_EQ(d4appendBlank(t), 0);
  for (const auto &[field, value] : values) EXPECT_TRUE(dreplace(t, field, value)) << field;
  d4close(t);
}

TEST(SizeRules, UsNegotiatedOversizeTableWinsWhenItHasARecord) {
  Installation host;
  const std::string negotiated = host.Rating() + "/USOSNRATES.DBF";
  // An empty negotiated table: the published one serves.
  std::filesystem::copy_file(platform::ResolveTablePath(host.Rating() + "/OSNRATES"), negotiated);
  TOSRate params;
  OversizeClass(false, params, true, 1, 10, 10, 10);
  EXPECT_FALSE(params.UsesNRates);
  EXPECT_EQ(params.MinWeight, 90);
  // copy_file throws when the target exists, so the empty table has to go before the filled one
  // takes its name.
  std::filesystem::remove(negotiated);
  std::filesystem::copy_file(platform::ResolveTablePath(host.Rating() + "/USOSPRATES"), negotiated);
  DATA4 t = mOpen(CodeBaseHandle, host.Rating() + "\\USOSNRATES", nullptr);
  d4top(t);
  // The copy is otherwise equal to the published table, so the 120 is what tells the two apart;
  // LargeCharge stays at 60.
  dreplace(t, "OS3_WGT", 120);
  d4close(t);
  OversizeClass(false, params, true, 1, 10, 10, 10);
  EXPECT_TRUE(params.UsesNRates);
  EXPECT_EQ(params.MinWeight, 120);
  EXPECT_EQ(params.LargeCharge, 60);
}

// The parameters depend on Units at the time of loading, so LoadCanada is called again after each
// change of units or tables. In pounds the negotiated minimum of 80 replaces 90; in kilograms it
// stays at 41.
TEST(SizeRules, CanadianLargePackageParameters) {
  Installation host;
  TOSRate params;
  params.LoadCanada();  // the negotiated table is empty
  EXPECT_FALSE(params.UsesNRates);
  EXPECT_EQ(params.MinWeight, 90);
  EXPECT_EQ(params.LargeCharge, 75);
  host.Settings().Units = 1;
  params.LoadCanada();
  EXPECT_EQ(params.MinWeight, 41);
  // A negotiated record without LP_MIN_KG: 41 kg all the same.
  AppendRow(host.Rating() + "\\OSNRATES", {{"LP_MIN_WGT", 80}, {"LPS", 50}});
  params.LoadCanada();
  EXPECT_TRUE(params.UsesNRates);
  EXPECT_EQ(params.MinWeight, 41);
  EXPECT_EQ(params.LargeCharge, 50);
  host.Settings().Units = 0;
  params.LoadCanada();
  EXPECT_EQ(params.MinWeight, 80);
  // Without the published table nothing applies, negotiated or not.
  host.RemoveRatingTable("OSPRATES");
  params.LoadCanada();
  EXPECT_FALSE(params.UsesNRates);
  EXPECT_EQ(params.MinWeight, 0);
  EXPECT_EQ(params.LargeCharge, 0);
}

// The checks run in the order weight, height, width, length. Each failure adds a line to the
// message, but the field names the last one: 40 x 40 x 80 at 1200 lb reports weight and height and
// names Height. A value equal to its limit passes.
TEST(SizeRules, PalletLimits) {
  Installation host;
  const struct {
    bool metric;
    const char *country;
    double length, width, height, weight;
    const char *field, *message;
  } cases[] = {
      // Canada's and the destination's smaller limits: 48 x 48 x 72 in, 1000 lb.
      {false, "US", 40, 40, 80, 1200, "Height",
       "Pallet Weight may not exceed 1000.00 LBS\r\nPallet Height may not exceed 72.00 IN"},
      {false, "US", 48, 48, 72, 1000, "", ""},
      {false, "US", 49, 49, 73, 1001, "Length",
       "Pallet Weight may not exceed 1000.00 LBS\r\nPallet Height may not exceed 72.00 IN\r\n"
       "Pallet Width may not exceed 48.00 IN\r\nPallet Length may not exceed 48.00 IN"},
      {false, "ZZ", 40, 40, 40, 2000, "", ""},  // no row of its own: Canada's limits
      {false, "ZZ", 97, 40, 40, 2000, "Length", "Pallet Length may not exceed 96.00 IN"},
      {false, "MX", 200, 200, 200, 9000, "", ""},  // a weight limit of 0 turns the check off
      {true, "US", 100, 100, 100, 451, "Weight", "Pallet Weight may not exceed 450.00 KGS"},
      {true, "CA", 245, 100, 100, 100, "Length", "Pallet Length may not exceed 244.00 CM"},
  };
  for (const auto &c : cases) {
    host.Settings().Units = c.metric ? 1 : 0;
    // The stale texts show that a pallet within its limits clears both outputs, not just that it
    // adds nothing.
    std::string field = "stale", message = "stale";
    CheckPalletLimits(c.country, field, message, c.length, c.width, c.height, c.weight);
    EXPECT_EQ(field, c.field) << c.country << " " << c.weight;
    EXPECT_EQ(message, c.message) << c.country << " " << c.weight;
  }
}

TEST(SizeRules, ReadPalletLimitsFillsTheCurrentUnitsOnly) {
  Installation host;
  DATA4 t = mOpen(CodeBaseHandle, host.Rating() + "\\EF_COUNTRY", "CODE");
  TPalletLimits limits;
  // The 7 is a marker: under imperial units the metric limits must be left as they were.
  limits.MetricWeight = 7;
  ReadPalletLimits(t, "US", limits);
  EXPECT_EQ(limits.ImperialLength, 48);
  EXPECT_EQ(limits.ImperialWidth, 48);
  EXPECT_EQ(limits.ImperialHeight, 72);
  EXPECT_EQ(limits.ImperialWeight, 1000);
  EXPECT_EQ(limits.MetricWeight, 7);
  d4close(t);
  // Without the table every limit is 0.
  ReadPalletLimits(nullptr, "US", limits);
  EXPECT_EQ(limits.ImperialLength, 0);
  EXPECT_EQ(limits.ImperialWeight, 0);
}

}  // namespace
