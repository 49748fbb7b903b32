// A shipment's weights by courier code and package type, from the worked
// examples and edge cases of the weight rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "rating/rating_engine_test_host.h"
#include "rating/rating_test_host.h"
#include "rating/weights.h"
#include "shipments/shipment.h"
#include "support/temp_dir.h"

namespace {

using rating_test::Day;
using rating_test::EngineInstallation;
using rating_test::Installation;

struct Pkg {
  float length = 0, width = 0, height = 0;
  double weight = 0, declared = 0;
};

// What a package ends with: DIM_WGT, ADD_HAND, OVER_SIZE.
struct PkgResult {
  // The weight is rounded to the tenth for most parcels here, so it can differ from tot_dim, which
  // counts whole units: 6.1 becomes 7.
  double dim;
  bool addHand, overSize;
};

struct WeightCase {
  const char *what;
  uint8_t carrier, pkgType;
  // Kept apart from the list of packages, so that a case can count more packages than it lists, or
  // one where it lists none.
  int pkgCount;
  const char *service;
  std::vector<Pkg> packages;
  double totWgt, totDim, billWgt, declValue;
  std::vector<PkgResult> results = {};  // checked when given
  const char *shipTo = "CA";
  int transType = 0;
};

// Builds the shipment a case describes. A package without dimensions keeps zeros, which leaves it
// without a dimensional weight of its own.
std::unique_ptr<TShipment> ShipmentOf(const WeightCase &c) {
  auto s = std::make_unique<TShipment>();
  s->CARRIER = c.carrier;
  s->pkg_type = c.pkgType;
  s->pkg_count = c.pkgCount;
  s->srv_lvl = c.service;
  s->trans_type = c.transType;
  s->ShipperParty.Country = "CA";
  s->ShipToParty.Country = c.shipTo;
  // The name of the case doubles as the order's reference, which the log messages quote; the
  // clamping test relies on it with REF-9.
  s->reference0 = c.what;
  // Stale totals and flags the weights must replace.
  s->tot_wgt = s->tot_dim = s->BILL_WGT = 99;
  s->decl_value = 99;
  for (const Pkg &p : c.packages) {
    auto pkg = std::make_unique<TPackage>();
    pkg->LENGTH = p.length;
    pkg->WIDTH = p.width;
    pkg->HEIGHT = p.height;
    pkg->WGT = p.weight;
    pkg->DECL_VAL = p.declared;
    s->AddPackage(std::move(pkg));
  }
  return s;
}

// Runs the weights on a fresh shipment. The results of single packages are compared as far as both
// lists reach, so a case without them checks the totals only.
void Check(const WeightCase &c) {
  SCOPED_TRACE(c.what);
  auto s = ShipmentOf(c);
  CalcWeights(*s);
  EXPECT_DOUBLE_EQ(s->tot_wgt, c.totWgt);
  EXPECT_DOUBLE_EQ(s->tot_dim, c.totDim);
  EXPECT_DOUBLE_EQ(s->BILL_WGT, c.billWgt);
  // decl_value is compared as a float, so the expected double is narrowed first.
  EXPECT_FLOAT_EQ(s->decl_value, float(c.declValue));
  for (size_t i = 0; i < c.results.size() && i < s->Packages.size(); ++i) {
    const TPackage &p = *s->Packages[i];
    EXPECT_DOUBLE_EQ(p.DIM_WGT, c.results[i].dim) << "package " << i + 1;
    EXPECT_EQ(p.ADD_HAND, c.results[i].addHand) << "package " << i + 1;
    EXPECT_EQ(p.OVER_SIZE, c.results[i].overSize) << "package " << i + 1;
  }
}

const Pkg kCube10{10, 10, 10, 2, 0};  // cube 1000

// Each package is rounded up to whole pounds before it is summed, and the billed weight takes the
// larger of actual and dimensional weight per package. For 10 lb without dimensions and 1 lb at
// 6.1, rounded to 7, that is 10 + 7 = 17, while the two totals are 11 and 7. The large package
// measures 136 + 4 = 140, above 130, and its dimensional weight is raised to 90. A shipment
// without packages is still billed as 1, except under trans_type 2, where all stays 0.
TEST(CalcWeights, ImperialShipments) {
  Installation host;
  const WeightCase cases[] = {
      {"trans_type 2 weighs nothing", 0, 0, 3, "01", {{0, 0, 0, 5, 10}, {0, 0, 0, 5, 10}, {0, 0, 0, 5, 10}},
       0, 0, 0, 0, {}, "CA", 2},
      {"three light packages count 1 each", 0, 0, 3, "01", {{0, 0, 0, 0.4, 0}, {0, 0, 0, 0.4, 0}, {0, 0, 0, 0.4, 0}},
       3, 0, 3, 0},
      {"ground dimensional weight 6.024 gives 6.1", 0, 0, 1, "05", {kCube10}, 2, 7, 7, 0, {{6.1, false, false}}},
      {"air dimensional weight 7.194 gives 7.2", 0, 0, 1, "01", {kCube10}, 2, 8, 8, 0, {{7.2, false, false}}},
      {"the larger weight per package", 0, 0, 2, "05", {{0, 0, 0, 10, 5}, {10, 10, 10, 1, 7.5}}, 11, 7, 17, 12.5},
      {"large package raised to the minimum weight", 0, 0, 1, "05", {{136, 1, 1, 10, 0}}, 10, 90, 90, 0,
       {{90, false, true}}},
      {"additional handling by length", 0, 0, 1, "01", {{61, 10, 10, 5, 0}}, 5, 44, 44, 0, {{43.9, true, false}}},
      {"additional handling by weight", 0, 0, 1, "05", {{0, 0, 0, 70.5, 0}}, 71, 0, 71, 0, {{0, true, false}}},
      {"express box weighed per package", 0, 3, 2, "01", {{18, 13, 3, 1, 0}, {18, 13, 3, 1, 0}}, 2, 12, 12, 0,
       {{5.1, false, false}, {5.1, false, false}}},
      {"pak of 3.0 lb counts 1", 0, 2, 1, "01", {{0, 0, 0, 3.0, 20}}, 1, 0, 1, 20},
      {"pak of 3.1 lb counts 4", 0, 2, 1, "01", {{0, 0, 0, 3.1, 20}}, 4, 0, 4, 20},
      {"a pak of several counts the first weight", 0, 2, 3, "01", {{0, 0, 0, 4.2, 1}, {0, 0, 0, 9, 2}}, 5, 0, 5, 3},
      {"envelope within Canada declares its value", 0, 1, 1, "01", {{0, 0, 0, 0.2, 100}}, 1, 0, 1, 100},
      {"envelope to the US declares nothing", 0, 1, 1, "01", {{0, 0, 0, 0.2, 100}}, 1, 0, 1, 0, {}, "US"},
      {"freight: the first package rounded up", 2, 0, 2, "", {{48, 40, 40, 150.2, 0}, {48, 40, 40, 80, 0}}, 151, 0,
       151, 0, {{0, false, false}, {0, false, false}}},
      {"freight pallet weighed as one", 2, 7, 1, "", {{48, 40, 40, 150.2, 0}}, 151, 0, 151, 0},
      {"cross-border express box weighed as one", 1, 3, 2, "U1", {{0, 0, 0, 5, 10}, {0, 0, 0, 7, 10}}, 5, 0, 5,
       20},
      {"no packages, one counted", 0, 0, 1, "01", {}, 0, 0, 1, 0},
      {"no packages at all", 0, 2, 0, "01", {}, 0, 0, 1, 0},
      {"pkg_count beyond the list", 0, 2, 3, "01", {{0, 0, 0, 5, 5}}, 5, 0, 5, 5},
  };
  for (const WeightCase &c : cases) Check(c);
}

// The billed weight is never below the package count here: two packages of 0.5 kg total 1 and are
// billed as 2. The package of 100 x 100 x 60 has a size of 100 + 320 = 420, just beyond 419, so it
// is not a large package; its second side of 100 is above 76 and brings additional handling. At
// 300 x 10 x 10 the size is 340, which does raise the weight to 41.
TEST(CalcWeights, MetricShipments) {
  Installation host({}, true);
  const WeightCase cases[] = {
      {"two packages of 0.5 kg raised to the count", 0, 0, 2, "01", {{0, 0, 0, 0.5, 0}, {0, 0, 0, 0.5, 0}}, 1, 0,
       2, 0},
      {"2.3 kg counts 2.5", 0, 0, 1, "05", {{0, 0, 0, 2.3, 0}}, 3, 0, 3, 0},
      {"pak of 1.5 kg counts 1", 0, 2, 1, "01", {{0, 0, 0, 1.5, 0}}, 1, 0, 1, 0},
      {"pak of 1.6 kg counts 2", 0, 2, 1, "01", {{0, 0, 0, 1.6, 0}}, 2, 0, 2, 0},
      {"metric dimensional weight and large package", 0, 0, 1, "05", {{100, 100, 60, 20, 0}}, 20, 100, 100, 0,
       {{100, true, false}}},
      {"metric large package", 0, 0, 1, "05", {{300, 10, 10, 20, 0}}, 20, 41, 41, 0, {{41, false, true}}},
      {"metric additional handling", 0, 0, 1, "05", {{153, 10, 10, 5, 0}}, 5, 3, 5, 0, {{2.6, true, false}}},
  };
  for (const WeightCase &c : cases) Check(c);
}

TEST(CalcWeights, PalletKeepsNoSizeFlags) {
  Installation host;
  WeightCase c{"pallet", 0, 7, 1, "05", {{48, 40, 40, 300, 0}}, 300, 463, 463, 0};
  auto s = ShipmentOf(c);
  // Both flags are set beforehand so that the test sees them cleared. As a parcel this one would
  // need additional handling, with 300 lb and a second side of 40.
  s->Packages[0]->ADD_HAND = s->Packages[0]->OVER_SIZE = true;
  CalcWeights(*s);
  EXPECT_FALSE(s->Packages[0]->ADD_HAND);
  EXPECT_FALSE(s->Packages[0]->OVER_SIZE);
  EXPECT_DOUBLE_EQ(s->Packages[0]->DIM_WGT, 462.7);  // 76800 / 166
  EXPECT_DOUBLE_EQ(s->BILL_WGT, 463);
}

// Without dimensions nothing is calculated, so the stored 8.2 is not reset to 0. It is rounded up
// to 9 and beats the actual 2 lb.
TEST(CalcWeights, DimensionalWeightKeptWithoutDimensions) {
  Installation host;
  WeightCase c{"no dimensions", 0, 0, 1, "05", {{0, 0, 0, 2, 0}}, 2, 9, 9, 0};
  auto s = ShipmentOf(c);
  s->Packages[0]->DIM_WGT = 8.2;  // what the order brought stays, and counts
  CalcWeights(*s);
  EXPECT_DOUBLE_EQ(s->Packages[0]->DIM_WGT, 8.2);
  EXPECT_DOUBLE_EQ(s->tot_dim, 9);
  EXPECT_DOUBLE_EQ(s->BILL_WGT, 9);
}

// Both methods start from the same packages. The totals give the larger of 10 + 1 = 11 and 0 + 7 =
// 7, so 11; the sum of the larger weight per package gives 10 + 7 = 17. The older method needs
// both a date before 2011 and a border, and the three checks change one of these at a time.
TEST(CalcWeights, BeforeTwoThousandElevenTheTotalsDecideAcrossBorders) {
  Installation host;
  host.SetToday(Day(2010, 12, 31));
  const std::vector<Pkg> pkgs{{0, 0, 0, 10, 0}, {10, 10, 10, 1, 0}};  // rounded: 10 | 0, 1 | 7
  Check({"to the US: the larger total", 0, 0, 2, "05", pkgs, 11, 7, 11, 0, {}, "US"});
  Check({"within Canada: the per-package sum", 0, 0, 2, "05", pkgs, 11, 7, 17, 0});
  host.SetToday(Day(2011, 1, 1));
  Check({"from 2011 on the sum everywhere", 0, 0, 2, "05", pkgs, 11, 7, 17, 0, {}, "US"});
}

TEST(CalcWeights, OutOfRangeOrderDataIsClampedAndLogged) {
  Installation host;
  TempDir dir;
  ::setenv("ORDERS_LOG", (dir / "log.txt").c_str(), 1);
  // Comparisons with NaN are false, so a test for too small or too large alone would let it
  // through; it has to be caught in its own right.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Weights end between 0 and 1000000: the first is cut to the upper bound, the negative one and
  // the NaN count as 0. Of the declared values only the 10 is left, since NaN and -3 add nothing.
  const WeightCase c{"REF-9", 0, 0, 3, "05", {{0, 0, 0, 1e12, nan}, {0, 0, 0, -5, 10}, {0, 0, 0, nan, -3}},
                     1000000, 0, 1000000, 10};
  Check(c);
  // Three sides of 1e9 multiply to 1e27, far beyond any whole-number type. The test asks only that
  // the results stay finite, not for a certain weight.
  auto big = ShipmentOf({"REF-9", 0, 0, 1, "05", {{1e9f, 1e9f, 1e9f, 1, 0}}, 0, 0, 0, 0});
  CalcWeights(*big);
  EXPECT_TRUE(std::isfinite(big->Packages[0]->DIM_WGT));
  EXPECT_TRUE(std::isfinite(big->BILL_WGT));
  ::unsetenv("ORDERS_LOG");
  // Read after both shipments have been weighed, so the file can hold messages from either; the
  // searches look for text and not for positions.
  const std::string log = ReadFile(dir / "log.txt");
  EXPECT_NE(log.find("order REF-9: package 1 WGT 1e+12 is out of range and counted as 1000000"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("package 2 WGT -5 is out of range and counted as 0"), std::string::npos);
  EXPECT_NE(log.find("package 3 WGT nan"), std::string::npos);
}

// Cross-border parcels: the parcel engine's additional-handling test and US
// dimensional weight (cube / 139, rounded up), the US oversize classes.
TEST(CalcWeights, CrossBorderParcels) {
  EngineInstallation host;
  // The dimensional weight goes up to whole pounds: 5000 / 139 = 35.97 gives 36 and 4000 / 139 =
  // 28.8 gives 29. Economy starts counting it at 18 x 18 x 16 = 5184, which gives 38. The oversize
  // cases measure 130 + 16 = 146 and 131 + 16 = 147, both above 130, so economy's class 3 and the
  // other services' class 5 raise the weight to 90.
  const WeightCase cases[] = {
      {"engine's additional handling and US dimensional weight", 1, 0, 1, "U1", {{50, 10, 10, 20, 0}}, 20, 36, 36,
       0, {{36, true, false}}, "US"},
      {"additional handling above 70 lb", 1, 0, 1, "U1", {{40, 10, 10, 75, 0}}, 75, 29, 75, 0,
       {{29, true, false}}, "US"},
      {"economy below 5184 cubic inches: no dimensional weight", 1, 0, 1, "U6", {{17, 18, 16, 20, 0}}, 20, 0, 20,
       0, {{0, false, false}}, "US"},
      {"economy at 5184 cubic inches", 1, 0, 1, "U6", {{18, 18, 16, 20, 0}}, 20, 38, 38, 0,
       {{38, false, false}}, "US"},
      {"economy oversize raised to the minimum weight", 1, 0, 1, "U6", {{130, 4, 4, 20, 0}}, 20, 90, 90, 0,
       {{90, false, true}}, "US"},
      {"other services' oversize class 5", 1, 0, 1, "U1", {{131, 4, 4, 20, 0}}, 20, 90, 90, 0,
       {{90, false, true}}, "US"},
  };
  for (const WeightCase &c : cases) Check(c);
}

TEST(CalcWeights, CrossBorderParcelsWithCanadianDivisors) {
  EngineInstallation host({{"System Settings", "VelmarchNB", "1"}});
  // With the setting on, the tenth is kept per package: 4000 / 139 gives 28.8 and not 29, though
  // the total is 29 either way. U5 uses the ground divisor, 5000 / 166 = 30.12, so 30.2. The
  // package of 75 lb no longer gets additional handling, while the length of 50 still brings it.
  const WeightCase cases[] = {
      {"air divisor, no weight test", 1, 0, 1, "U1", {{40, 10, 10, 75, 0}}, 75, 29, 75, 0, {{28.8, false, false}},
       "US"},
      {"the engine's additional handling still counts", 1, 0, 1, "U5", {{50, 10, 10, 5, 0}}, 5, 31, 31, 0,
       {{30.2, true, false}}, "US"},
  };
  for (const WeightCase &c : cases) Check(c);
}

}  // namespace
