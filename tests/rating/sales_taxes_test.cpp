/*
 * Checks the GST, QST and HST worked out for a shipment from its origin, destination, amount and
 * today's date. One table of cases drives two tests: the first expects the amounts listed, the
 * second sets the shipper's country to US and expects zero for the same rows. Because the rules
 * depend on the date, SetToday has to run before the taxes are computed in each case. A third test
 * follows the taxes into the tax total and the grand total.
 */
#include <gtest/gtest.h>

#include "rating/local_rating_test_host.h"
#include "rating/sales_taxes.h"

namespace {

using SalesTaxesTest = RatingHostTest;

struct TaxCase {
  const char *what;
  int year, month, day;  // today
  const char *origin, *province, *country;
  double amount;
  double gst, qst, hst;  // worked by hand: GST 5, HST 13, SHST 15, OHST 13, PHST 14, QST 9.975, threshold 50
};

// Amounts go up to the next cent, not to the nearest: 10.01 at 5 % is 0.5005 and gives 0.51. QST
// is taken on the amount without the GST: 9.975 % of 49.99 is 4.9865 and gives 4.99.
const TaxCase kTaxCases[] = {
    {"NS before the switch", 2010, 6, 30, "ON", "NS", "CA", 100, 0, 0, 13.00},
    {"NS from the switch", 2010, 7, 1, "ON", "NS", "CA", 100, 0, 0, 15.00},
    {"ON before the switch", 2010, 6, 30, "ON", "ON", "CA", 100, 5.00, 0, 0},
    {"ON from the switch", 2010, 7, 1, "ON", "ON", "CA", 100, 0, 0, 13.00},
    {"NB", 2009, 1, 1, "ON", "NB", "CA", 100, 0, 0, 13.00},
    {"NF", 2024, 3, 1, "ON", "NF", "CA", 100, 0, 0, 13.00},
    {"PE before the switch", 2010, 6, 30, "ON", "PE", "CA", 100, 0, 0, 14.00},
    {"PE", 2024, 3, 1, "ON", "PE", "CA", 100, 0, 0, 14.00},
    {"BC", 2024, 3, 1, "ON", "BC", "CA", 100, 5.00, 0, 0},
    {"QC to QC", 2024, 3, 1, "QC", "QC", "CA", 100, 5.00, 9.98, 0},
    {"QC to ON", 2024, 3, 1, "QC", "ON", "CA", 100, 0, 0, 13.00},
    {"ON to QC", 2024, 3, 1, "ON", "QC", "CA", 100, 5.00, 0, 0},
    {"export at the threshold", 2024, 3, 1, "ON", "NY", "US", 50.00, 0, 0, 0},
    {"export below the threshold", 2024, 3, 1, "ON", "NY", "US", 49.99, 2.50, 0, 0},
    {"export from QC below the threshold", 2024, 3, 1, "QC", "", "FR", 49.99, 2.50, 4.99, 0},
    {"export from QC at the threshold", 2024, 3, 1, "QC", "", "FR", 50.00, 0, 0, 0},
    // Up to the cent, without the noise of binary arithmetic.
    {"5.78 + 6.82 at 5 %", 2024, 3, 1, "ON", "BC", "CA", 5.78 + 6.82, 0.63, 0, 0},
    {"16.60 at 15 %", 2011, 1, 1, "ON", "NS", "CA", 16.60, 0, 0, 2.49},
    {"10.01 at 5 %", 2024, 3, 1, "ON", "AB", "CA", 10.01, 0.51, 0, 0},
};

TEST_F(SalesTaxesTest, DatedRulesByProvinceAndExportThreshold) {
  for (const TaxCase &c : kTaxCases) {
    SetToday(c.year, c.month, c.day);
    // Starting from -1 makes an output that the call leaves unwritten fail, since a tax that does
    // not apply is expected as 0.
    double gst = -1, qst = -1, hst = -1, pst = -1;
    // The 99 must stay out of the tax base and the threshold test: an export of 49.99 still gives
    // 2.50.
    ComputeSalesTaxes(c.origin, c.province, c.country, c.amount, 99, gst, qst, hst, pst);
    EXPECT_NEAR(gst, c.gst, 1e-9) << c.what;
    EXPECT_NEAR(qst, c.qst, 1e-9) << c.what;
    EXPECT_NEAR(hst, c.hst, 1e-9) << c.what;
    EXPECT_EQ(pst, 0) << c.what;
  }
}

TEST_F(SalesTaxesTest, NoTaxesFromAShipperOutsideCanada) {
  Settings().ShipperInfo->Country = "US";
  for (const TaxCase &c : kTaxCases) {
    SetToday(c.year, c.month, c.day);
    double gst = -1, qst = -1, hst = -1, pst = -1;
    ComputeSalesTaxes(c.origin, c.province, c.country, c.amount, 0, gst, qst, hst, pst);
    EXPECT_EQ(gst + qst + hst + pst, 0) << c.what;
  }
}

TEST_F(SalesTaxesTest, TotalsOfTheSet) {
  TSalesTaxes taxes;
  double taxTotal = -1, grandTotal = -1;
  ComputeTaxesAndTotal("ON", "ON", "CA", 10.00, 2.60, 0, 1, taxes, taxTotal, grandTotal);
  EXPECT_NEAR(taxes.HST, 1.64, 1e-9);  // 13 % of 12.60 = 1.638
  EXPECT_NEAR(taxTotal, 1.64, 1e-9);
  EXPECT_NEAR(grandTotal, 14.24, 1e-9);
  // Both totals still hold 1.64 and 14.24 at this point, so the zeros prove that the call writes
  // them for 2 and 3 as well.
  for (uint8_t receiverOrThirdParty : {2, 3}) {
    ComputeTaxesAndTotal("ON", "ON", "CA", 10.00, 2.60, 0, receiverOrThirdParty, taxes, taxTotal, grandTotal);
    EXPECT_EQ(taxTotal, 0);
    EXPECT_EQ(grandTotal, 0);
  }
}

}  // namespace
