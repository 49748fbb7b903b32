/*
 * Checks the small pricing helpers: charges looked up by code, the carbon charge chosen by slot
 * and lane, and percentages rounded up to the cent. The first two read the charge tables of the
 * rating test host, while PercentOf is plain arithmetic and needs no host.
 */
#include <gtest/gtest.h>

#include "config/zones_tables.h"
#include "rating/charge_codes.h"
#include "rating/local_rating_test_host.h"

namespace {

using ChargeCodesTest = RatingHostTest;

TEST_F(ChargeCodesTest, CodesMatchWholeKeysOnly) {
  TRatingTable published("Add_chrg", "code");
  TRatingTable negotiated("Add_chrgn", "code");
  EXPECT_DOUBLE_EQ(ChargeByCode(published, "DC"), 2.00);
  EXPECT_DOUBLE_EQ(ChargeByCode(published, "DC-SR"), 3.50);
  EXPECT_DOUBLE_EQ(ChargeByCode(published, "DC-ASR"), 5.00);
  // The negotiated table has "DC-SR" but no "DC": a prefix finds nothing.
  EXPECT_DOUBLE_EQ(ChargeByCode(negotiated, "DC"), 0);
  EXPECT_DOUBLE_EQ(ChargeByCode(negotiated, "DC-SR"), 3.00);
  EXPECT_DOUBLE_EQ(ChargeByCode(published, "D"), 0);
  EXPECT_DOUBLE_EQ(ChargeByCode(published, ""), 0);
  EXPECT_DOUBLE_EQ(ChargeByCode(nullptr, "DC"), 0);
  // This lookup takes no table argument, and the value is a percentage rather than an amount.
  EXPECT_DOUBLE_EQ(AddChrgByCode("QST_TAX"), 9.975);
  EXPECT_DOUBLE_EQ(AddChrgByCode("NO_SUCH"), 0);
}

TEST_F(ChargeCodesTest, CarbonChargeByLane) {
  struct Case {
    // Slots 5 and 6 count as ground; slot 7 is priced like slot 1.
    TServiceSlot slot;
    const char *origin, *destination;
    double charge;
  } cases[] = {
      {5, "CA", "CA", 0.05},  // CARBON_D_S: domestic ground
      {6, "CA", "CA", 0.05},
      {1, "CA", "CA", 0.10},  // CARBON_D_E: domestic air
      {7, "CA", "CA", 0.10},
      {5, "CA", "US", 0.15},  // CARBON_T_S: ground to the United States
      {1, "CA", "US", 0.20},  // CARBON_I_E: everything else
      {5, "CA", "FR", 0.20},
      {5, "US", "US", 0.15},  // the same country, but not Canada
  };
  TRatingTable table("Add_chrg", "code");
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(CarbonCharge(table, c.slot, c.origin, c.destination), c.charge)
        << int(c.slot) << " " << c.origin << "-" << c.destination;
}

// Rounding up must ignore binary noise: 5 percent of 12.60 is 0.63 and must not become 0.64, while
// 5 percent of 10.01 is 0.5005 and does go up to 0.51.
TEST(PercentOfTest, RoundsUpToTheCentWithoutNoise) {
  EXPECT_DOUBLE_EQ(PercentOf(5.78 + 6.82, 5), 0.63);
  EXPECT_DOUBLE_EQ(PercentOf(16.60, 15), 2.49);
  EXPECT_DOUBLE_EQ(PercentOf(10.01, 5), 0.51);
  EXPECT_DOUBLE_EQ(PercentOf(0, 5), 0);
}

}  // namespace
