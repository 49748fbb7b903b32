/*
 * Checks how LookupBaseRates turns zones, billable weights and package type into one rate per
 * service slot from the PRATES table. The cases give zones, weights and the seven rates expected,
 * with 0 for a service that is not offered. A further test damages single cells of the table on
 * disk and follows the effect in both the rates and the log, restoring the cell after each case.
 * Rates are compared as text through Show, so a mismatch prints the whole set of slots.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/zones_tables.h"
#include "rating/base_rates.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "rating/local_rating_test_host.h"
#include "support/raw_cell.h"
#include "support/temp_dir.h"

namespace {

using Zones = std::array<int32_t, 7>;
constexpr const char *kPrates = "PRATES";  // the table's name in the log
constexpr int32_t N = -1;  // no zone

struct RateCase {
  const char *what;
  Zones zones;
  int32_t air, ground;  // billable weights of slots 0..4 and 5..6
  // A pak has its own price at one pound, 11.00 in zone 12, but at two pounds it costs the 14.00
  // of an ordinary package.
  uint8_t packageType;
  // Chooses between two ground columns: zone 15 at 2 lb costs 9.50 for one package and 11.25 for
  // several.
  bool several;
  bool imperial;
  TSlotRates rates;  // worked by hand from PRATES
};

// Above 150 lb the row holds a price per pound: 300 lb at 1.10 is 330.00 and 500 lb is 550.00,
// while 501 lb moves to row 501 at 0.90 and drops to 450.90. At 151 lb the product, 166.10, is
// below the minimum, so 200.00 stands.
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

// std::to_string writes six decimals, so tiny rounding noise, as from 501 * 0.90, does not
// normally fail a comparison.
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
    // With -5 in each slot beforehand, a slot that the lookup skips instead of setting to 0 fails
    // the comparison.
    rates.fill(-5);
    LookupBaseRates(table, kPrates, rates, services, "CAN", 96, c.imperial, weights, c.packageType, c.several);
    EXPECT_EQ(Show(rates), Show(c.rates)) << c.what;
  }
}

// The region is the start of the row key, so zone 12 at 2 lb costs 40.00 under USA and 14.00 under
// CAN.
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
  LookupBaseRates(table, kPrates, rates, services, "USA", 96, true, weights, 0, false);
  EXPECT_DOUBLE_EQ(rates[1], 40.00);  // USA96T12002
  // rates still holds the 40.00 from the call before, so this shows that a null table clears the
  // result rather than leaving it.
  LookupBaseRates(nullptr, kPrates, rates, services, "CAN", 96, true, weights, 0, false);
  EXPECT_EQ(Show(rates), Show(TSlotRates{}));
}

// A cell that another program damaged must not price a service as if it were 0.
TEST_F(BaseRatesTest, ADamagedCellLeavesItsServiceNotOfferedAndIsLoggedOncePerRow) {
  struct Case {
    const char *what;
    // Row 3 is CAN96T12002 and row 9 is CAN96T15002. The check of the log text below knows just
    // these two, so a case for another row needs it extended.
    long recno;  // the row in PRATES.tbl
    const char *column;
    const char *bytes;
    Zones zones;
    int32_t weight;
    bool several;
    TSlotRates rates;
    // False where the cell still reads as a number, a blank included, or where the damaged cell is
    // not the one used.
    bool logged = true;
  };
  const Case cases[] = {
      // CAN96T12002: XPRS_MIN 10, XPRS_PKG 14.
      {"a number too wide for its column", 3, "XPRS_PKG", "*********", {N, 12, N, N, N, N, N}, 2, false, {}},
      {"text in the rate", 3, "XPRS_PKG", "abc", {N, 12, N, N, N, N, N}, 2, false, {}},
      {"a number followed by text", 3, "XPRS_PKG", "14abc", {N, 12, N, N, N, N, N}, 2, false, {}},
      {"infinity", 3, "XPRS_PKG", "inf", {N, 12, N, N, N, N, N}, 2, false, {}},
      {"a damaged minimum", 3, "XPRS_MIN", "*********", {N, 12, N, N, N, N, N}, 2, false, {}},
      {"a blank minimum reads 0, as ever", 3, "XPRS_MIN", "", {N, 12, N, N, N, N, N}, 2, false,
       {0, 14.00, 0, 0, 0, 0, 0}, false},
      {"a sign and blanks are a number", 3, "XPRS_PKG", "  +16.50", {N, 12, N, N, N, N, N}, 2, false,
       {0, 16.50, 0, 0, 0, 0, 0}, false},
      // CAN96T15002: STD_MIN 8, STD_MTL 11.25, STD_SGL 9.5; only the damaged cell's service goes.
      {"several packages read the damaged cell", 9, "STD_MTL", "***", {N, N, N, N, N, 15, N}, 2, true, {}},
      {"one package reads another cell of the row", 9, "STD_MTL", "***", {N, N, N, N, N, 15, N}, 2, false,
       {0, 0, 0, 0, 0, 9.50, 0}, false},
  };
  TempDir dir;
  const std::string log = dir / "log.txt";
  const std::string file = platform::ResolveTablePath(host_ + "/ZNRT/PRATES");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases damage row 3 in turn and each expects its own log line, so each begins a new
    // log run.
    platform::StartLogRun();
    ::setenv("ORDERS_LOG", log.c_str(), 1);
    // The former contents are kept to restore the cell; an empty result stops the test before
    // anything is priced.
    const std::string old = PokeCell(file, c.recno, c.column, c.bytes);
    ASSERT_FALSE(old.empty());
    TServices services;
    for (int slot = 0; slot < 7; ++slot) services.SetZone(slot, c.zones[slot]);
    const TSlotWeights weights{c.weight, c.weight, c.weight, c.weight, c.weight, c.weight, c.weight};
    // The second pass opens the table again and must give the same rates without a second log
    // line, so the once-per-row rule has to outlast the table object.
    for (int pass = 0; pass < 2; ++pass) {
      TRatingTable table("PRATES", "KEY");
      TSlotRates rates;
      LookupBaseRates(table, kPrates, rates, services, "CAN", 96, true, weights, 0, c.several);
      EXPECT_EQ(Show(rates), Show(c.rates));
    }
    // The next case reads the same file and must find just its own damage.
    PokeCell(file, c.recno, c.column, old);
    ::unsetenv("ORDERS_LOG");
    const std::string text = ReadFile(log);
    // Removing the log lets the line count of the next case start from nothing.
    std::filesystem::remove(log);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.logged ? 1 : 0) << text;
    if (c.logged) {
      EXPECT_NE(text.find(std::string("row CAN96T1") + (c.recno == 3 ? "2002" : "5002") + ": the cell " + c.column +
                          " holds \"" + c.bytes + "\", not a number"),
                std::string::npos)
          << text;
    }
  }
}

}  // namespace
