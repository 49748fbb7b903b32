#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rating/base_rates.h"
#include "rating/local_rating.h"
#include "rating/local_rating_test_host.h"
#include "rating/weights.h"

namespace {

// The charge fields of the three sets as one line: charge, GST, QST, HST of
// the published, negotiated and marked-up sets, then add_charge.
std::string Charges(const TShipment &s) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "pub %.2f %.2f %.2f %.2f | neg %.2f %.2f %.2f %.2f | mu %.2f %.2f %.2f %.2f | add %.2f",
                s.pub_charge, s.pub_gst, s.pub_qst, s.pub_hst, s.charge, s.gst, s.qst, s.hst, s.mu_charge,
                s.mu_gst, s.mu_qst, s.mu_hst, s.add_charge);
  return buf;
}

// From Ottawa to Toronto: zones 11, 12, 13, 14, -, 15, 16. Express (slot 1),
// 2 lb: PRATES 14.00, nrates 11.20, MRATES 16.80; Ontario HST 13 % (today 2024).
class LocalRatingTest : public RatingHostTest {};

TEST_F(LocalRatingTest, DomesticShipmentInEverySet) {
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto");
  s->RES_IND = true;  // RES_CA: 3.75 in Add_chrg and Add_chrgm's fallback, 2.00 in Add_chrgn
  const TLocalRating rating = RateShipment(*s);
  // 17.75 x 13 % = 2.3075; 13.20 x 13 % = 1.716; 20.55 x 13 % = 2.6715.
  EXPECT_EQ(Charges(*s), "pub 14.00 0.00 0.00 2.31 | neg 11.20 0.00 0.00 1.72 | mu 16.80 0.00 0.00 2.68 | add 2.00");
  EXPECT_FALSE(s->EXT_A_SCHG);
  EXPECT_EQ(s->BILL_WGT, 2);
  ASSERT_TRUE(rating.Sets[2].Rated);
  EXPECT_DOUBLE_EQ(rating.Visual().Rates[1], 14.00);
  EXPECT_DOUBLE_EQ(rating.Visual().Rates[5], 9.50);
  EXPECT_NEAR(rating.Sets[1].AccessorialTotal, 2.00, 1e-9);
  EXPECT_NEAR(rating.Sets[1].TaxTotal, 1.72, 1e-9);
  EXPECT_NEAR(rating.Sets[1].GrandTotal, 11.20 + 2.00 + 1.72, 1e-6);
}

TEST_F(LocalRatingTest, VisualRateSourceChoosesTheSet) {
  UseSettings({{"System Settings", "Visual Rate Source", "2"}});
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto");
  const TLocalRating rating = RateShipment(*s);
  EXPECT_DOUBLE_EQ(rating.Visual().Rates[1], 16.80);
  EXPECT_NEAR(rating.Visual().GrandTotal, 16.80 + 2.19, 1e-6);  // 16.80 x 13 % = 2.184
}

TEST_F(LocalRatingTest, WithoutNegotiatedRatesTheNegotiatedFieldsArePublished) {
  RemoveTable("nrates");
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto");
  RateShipment(*s);
  EXPECT_EQ(Charges(*s), "pub 14.00 0.00 0.00 1.82 | neg 14.00 0.00 0.00 1.82 | mu 16.80 0.00 0.00 2.19 | add 0.00");
}

TEST_F(LocalRatingTest, WithoutAnyRateTableNothingIsPriced) {
  for (const char *table : {"PRATES", "nrates", "MRATES"}) RemoveTable(table);
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto");
  s->pub_charge = 9;
  s->pub_hst = 1;
  s->mu_charge = 4;
  RateShipment(*s);
  EXPECT_EQ(Charges(*s), "pub 9.00 0.00 0.00 1.00 | neg 9.00 0.00 0.00 1.00 | mu 4.00 0.00 0.00 0.00 | add 0.00");
}

// A return service from a Canadian party: zones from the party's zone table,
// taxes from its province, the return-service fee of Add_chrg in every set.
std::unique_ptr<TShipment> ReturnShipment() {
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto");
  s->RS = 1;  // PRL 1.10
  s->ShipperParty.Province = "QC";
  s->ShipperParty.ZoneLoaded = true;
  s->ShipperParty.ZoneTable = 5;
  s->ShipperParty.ExtRangeLow = 400;
  s->ShipperParty.ExtRangeHigh = 600;
  return s;
}

TEST_F(LocalRatingTest, ReturnServiceWithoutReturnRatesEndsAfterThePublishedSet) {
  RemoveTable("RSRATES");
  auto s = ReturnShipment();
  RateShipment(*s);
  // 15.10 x 13 % = 1.963; MRATES is there but no marked-up set runs.
  EXPECT_EQ(Charges(*s), "pub 14.00 0.00 0.00 1.97 | neg 14.00 0.00 0.00 1.97 | mu 0.00 0.00 0.00 0.00 | add 1.10");
}

TEST_F(LocalRatingTest, ReturnServiceRatesAndTheirChargeTable) {
  auto s = ReturnShipment();
  RateShipment(*s);
  // RSRATES 12.00 with Add_chrg (not Add_chrgn): 13.10 x 13 % = 1.703;
  // MRATES 16.80 + 1.10 = 17.90 x 13 % = 2.327.
  EXPECT_EQ(Charges(*s), "pub 14.00 0.00 0.00 1.97 | neg 12.00 0.00 0.00 1.71 | mu 16.80 0.00 0.00 2.33 | add 1.10");
}

TEST_F(LocalRatingTest, ReceiverAndThirdPartyPayNothingHere) {
  for (uint8_t payer : {2, 3}) {
    auto s = Shipment("CA", "X0A 1B2", "NU", "Iqaluit");  // surcharged area
    s->BILL_FRT = payer;
    s->RES_IND = true;
    RateShipment(*s);
    EXPECT_EQ(Charges(*s), "pub 0.00 0.00 0.00 0.00 | neg 0.00 0.00 0.00 0.00 | mu 0.00 0.00 0.00 0.00 | add 0.00")
        << int(payer);
    EXPECT_TRUE(s->EXT_A_SCHG) << int(payer);
  }
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto");
  s->BILL_FRT = 2;
  s->RES_IND = true;
  RateShipment(*s);
  EXPECT_EQ(Charges(*s), "pub 0.00 0.00 0.00 0.00 | neg 0.00 0.00 0.00 0.00 | mu 0.00 0.00 0.00 0.00 | add 0.00");
}

// To Beverly Hills: zones -, 12, 13, 14, 15, 16, 16; USA96T12002 40.00 in
// PRATES only; area surcharge max(2 x 0.50, 10.00) = 10.00; exports below 50.00
// pay GST.
TEST_F(LocalRatingTest, AreaSurchargeAddedToTheRates) {
  RemoveTable("nrates");
  auto s = Shipment("US", "90210", "CA", "Beverly Hills");
  const TLocalRating rating = RateShipment(*s);
  EXPECT_EQ(Charges(*s), "pub 50.00 0.00 0.00 0.00 | neg 50.00 0.00 0.00 0.00 | mu 0.00 0.00 0.00 0.00 | add 0.00");
  EXPECT_TRUE(s->EXT_A_SCHG);
  EXPECT_DOUBLE_EQ(rating.Sets[0].Rates[1], 50.00);
  EXPECT_EQ(s->cons_chrg, 0);
}

TEST_F(LocalRatingTest, RetailAreaSurchargeDiscountedIntoTheAccessorials) {
  UseSettings({{"System Settings", "QORRetail", "1"}, {"System Settings", "Allow EAS Discounts", "1"}});
  RemoveTable("nrates");
  auto s = Shipment("US", "90210", "CA", "Beverly Hills");
  s->cons_addc = 25;
  RateShipment(*s);
  // Three quarters of 10.00 in the accessorials; 47.50 x 5 % = 2.375.
  EXPECT_EQ(Charges(*s), "pub 40.00 2.38 0.00 0.00 | neg 40.00 2.38 0.00 0.00 | mu 0.00 0.00 0.00 0.00 | add 7.50");
  EXPECT_FLOAT_EQ(s->cons_chrg, 10.00f);
  EXPECT_FLOAT_EQ(s->cons_addc, 25);
}

TEST_F(LocalRatingTest, OverseasAndMexicoPriceTheDawnletSlotFromExpress) {
  {
    // France: Express zone 7 (INT96T07002 80.00), Dawnlet charge 45.50; Paris
    // surcharge max(2 x 0.40, 12.00) = 12.00 on every priced slot.
    auto s = Shipment("FR", "75001", "", "PARIS");
    const TLocalRating rating = RateShipment(*s);
    EXPECT_DOUBLE_EQ(rating.Sets[0].Rates[1], 92.00);
    EXPECT_DOUBLE_EQ(rating.Sets[0].Rates[0], 45.50 + 80.00 + 12.00);
    EXPECT_FLOAT_EQ(s->pub_charge, 92.00f);
    EXPECT_EQ(s->pub_gst, 0);  // above the export threshold
  }
  {
    // Monterrey: Express zone 2 (MEX96T02002 70.00), no Dawnlet charge, no surcharge.
    auto s = Shipment("MX", "64000", "NL", "MONTERREY");
    const TLocalRating rating = RateShipment(*s);
    EXPECT_DOUBLE_EQ(rating.Sets[0].Rates[0], 70.00);
    EXPECT_FLOAT_EQ(s->pub_charge, 70.00f);
    EXPECT_FALSE(s->EXT_A_SCHG);
  }
}

TEST_F(LocalRatingTest, FuelSurchargeByServiceType) {
  UseSettings({{"Rating Options", "Add Fuel Surcharge", "1"}});
  SetToday(2009, 5, 15);  // type 0: 10 %, type 1: 7 %, type 2: 5.5 %; GST before the switch
  struct Case {
    const char *service;
    const char *charges;
  } cases[] = {
      // Express, type 0: 1.40 on 14.00, GST 5 % of 15.40; 11.20 -> 1.12, 12.32 -> 0.62; 16.80 -> 1.68, 18.48 -> 0.93.
      {"01", "pub 14.00 0.77 0.00 0.00 | neg 11.20 0.62 0.00 0.00 | mu 16.80 0.93 0.00 0.00 | add 1.12"},
      // Standard inside Canada, type 2: 9.50 -> 0.53 (0.5225), 10.03 -> 0.51; 7.60 -> 0.42, 8.02 -> 0.41;
      // 11.40 -> 0.63 (0.627), 12.03 -> 0.61.
      {"11", "pub 9.50 0.51 0.00 0.00 | neg 7.60 0.41 0.00 0.00 | mu 11.40 0.61 0.00 0.00 | add 0.42"},
  };
  for (const Case &c : cases) {
    auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto");
    s->srv_lvl = c.service;
    RateShipment(*s);
    EXPECT_EQ(Charges(*s), c.charges) << c.service;
  }
}

struct WeightCase {
  const char *what;
  uint8_t packageType;
  std::vector<std::array<double, 4>> packages;  // weight, length, width, height
  TSlotWeights weights;                          // worked by hand: divisors 139 air, 166 ground
};

TEST_F(LocalRatingTest, BillableWeightsPerService) {
  const WeightCase cases[] = {
      {"actual weight", 0, {{2.2, 0, 0, 0}}, {3, 3, 3, 3, 3, 3, 3}},
      // Cube 1000: 7.2 air, 6.1 ground.
      {"dimensional weight by divisor", 0, {{2, 10, 10, 10}}, {8, 8, 8, 8, 8, 7, 7}},
      // 100 + 2 x 10 + 2 x 10 = 140: a large package, raised to 90 lb.
      {"large package minimum", 0, {{5, 100, 10, 10}}, {90, 90, 90, 90, 90, 90, 90}},
      {"every package counts at least one", 0, {{0.4, 0, 0, 0}, {0.4, 0, 0, 0}, {0.4, 0, 0, 0}}, {3, 3, 3, 3, 3, 3, 3}},
      {"light pak", 2, {{3.0, 0, 0, 0}}, {1, 1, 1, 1, 1, 1, 1}},
      {"heavy pak", 2, {{3.1, 0, 0, 0}}, {4, 4, 4, 4, 4, 4, 4}},
      {"pallet by its first package", 7, {{120.5, 48, 40, 40}, {80, 48, 40, 40}}, {121, 121, 121, 121, 121, 121, 121}},
  };
  TOSRate largePackage;
  largePackage.LoadCanada();
  for (const WeightCase &c : cases) {
    std::vector<double> weights;
    for (const auto &p : c.packages) weights.push_back(p[0]);
    auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto", weights);
    s->pkg_type = c.packageType;
    for (size_t i = 0; i < c.packages.size(); ++i) {
      s->Packages[i]->LENGTH = static_cast<float>(c.packages[i][1]);
      s->Packages[i]->WIDTH = static_cast<float>(c.packages[i][2]);
      s->Packages[i]->HEIGHT = static_cast<float>(c.packages[i][3]);
    }
    TSlotWeights got;
    ComputeBillableWeights(got, *s, largePackage);
    EXPECT_EQ(got, c.weights) << c.what;
  }
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto", {5, 5});
  s->trans_type = 2;
  TSlotWeights got;
  ComputeBillableWeights(got, *s, largePackage);
  EXPECT_EQ(got, TSlotWeights{});
  s->trans_type = 0;
  s->CARRIER = 1;
  ComputeBillableWeights(got, *s, largePackage);
  EXPECT_EQ(got, TSlotWeights{});
}

TEST_F(LocalRatingTest, NoWeightTakesTheBillableWeight) {
  // Another courier code gives no per-service weights; the billable weight serves.
  auto s = Shipment("CA", "M5V 3L9", "ON", "Toronto", {1.6});
  s->CARRIER = 1;
  const TLocalRating rating = RateShipment(*s);
  EXPECT_EQ(s->BILL_WGT, 2);
  EXPECT_DOUBLE_EQ(rating.Sets[0].Rates[1], 14.00);  // the 2 lb row
}

}  // namespace
