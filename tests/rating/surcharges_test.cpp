/*
 * Checks the extended-area surcharge and the fuel surcharge against amounts worked out by hand
 * from the test tables. The area tests pass lists of addresses and weights to one helper, going
 * from Canada's postal record to US ZIP ranges and then to the search used for other countries.
 * The fuel tests fix today's date, since the date picks the row in force, and need the fuel
 * setting switched on first. Where a test changes or removes a table, it does so before the
 * lookups that depend on it.
 */
#include <gtest/gtest.h>

#include "config/zones_tables.h"
#include "rating/local_rating_test_host.h"
#include "rating/surcharges.h"

namespace {

using SurchargesTest = RatingHostTest;

struct AreaCase {
  const char *what;
  const char *postal, *country, *province, *city;
  // Counted in pounds or, when metric is set, in kilograms, each with its own rate in the table:
  // 10 at 90210 gives 10.00 in pounds and 11.00 in kilograms.
  int32_t weight;
  bool metric;
  double surcharge;  // worked by hand from POSTAL and ZN_INT
};

void ExpectAreaSurcharges(std::initializer_list<AreaCase> cases) {
  for (const AreaCase &c : cases)
    EXPECT_NEAR(ExtendedAreaSurcharge(c.postal, c.country, c.province, c.city, c.weight, c.metric), c.surcharge,
                1e-9)
        << c.what;
}

// The amount is flat: 1 lb and 400 kg both give 27.50, and the postal code is found with or
// without its blank.
TEST_F(SurchargesTest, CanadaFromThePostalRecordWhateverTheWeight) {
  ExpectAreaSurcharges({
      {"surcharged range", "X0A 1B2", "CA", "NU", "", 1, false, 27.50},
      {"without the blank, heavy", "X0A1B2", "CA", "NU", "", 400, true, 27.50},
      {"range without a surcharge", "M5V 3L9", "CA", "ON", "Toronto", 5, false, 0},
      {"no postal record", "A1A 1A1", "CA", "NF", "", 5, false, 0},
  });
}

// The result is the larger of rate times weight and the minimum: 15 lb x 0.50 = 7.50 is raised to
// 10.00, 30 lb give 15.00. Both ends belong to the range, and the four digits after the hyphen of
// a ZIP code do not matter.
TEST_F(SurchargesTest, UnitedStatesByZipRangeThenAllOtherPoints) {
  // 90200..90299: 0.50 a pound, 1.10 a kilogram, at least 10.00.
  ExpectAreaSurcharges({
      {"base above the weight", "90210", "US", "CA", "", 15, false, 10.00},
      {"per pound above the base", "90210-1234", "US", "CA", "", 30, false, 15.00},
      {"per kilogram", "90210", "US", "CA", "", 10, true, 11.00},
      {"the last ZIP code of the range", "90299", "US", "CA", "", 30, false, 15.00},
      {"the first ZIP code of the range", "90200", "US", "CA", "", 30, false, 15.00},
      // Outside every range: the country's "ALL OTHER POINTS" (0.10, at least 2.00).
      {"outside the range the seek stops on", "59500", "US", "MT", "", 30, false, 3.00},
      {"beyond every range", "99501", "US", "AK", "", 10, false, 2.00},
  });
}

TEST_F(SurchargesTest, UnitedStatesWithoutAllOtherPointsGivesNothing) {
  {
    // Giving the row another country code takes it away from the US. The block ends the table
    // object before the lookups start. The key holds the country padded to eight characters.
    TRatingTable zones("ZN_INT", "POSTAL");
    ASSERT_EQ(d4seek(zones, "US      ALL OTHER POINTS   -"), r4success);
    ASSERT_TRUE(replace(zones, "C_CODE", "XX"));
  }
  ExpectAreaSurcharges({
      {"outside every range", "59500", "US", "MT", "", 30, false, 0},
      {"inside a range", "59050", "US", "MT", "", 30, false, 7.50},
  });
}

// The more exact match wins: PARIS is found by city, ROUEN has no row and falls to its province,
// AJACCIO to its postal range. LYON matches none of these and gets the 6.00 of all other points.
TEST_F(SurchargesTest, OtherCountriesByCityProvincePostalThenFallbacks) {
  ExpectAreaSurcharges({
      {"city", "", "FR", "", "PARIS", 10, false, 12.00},
      {"city, per pound", "", "FR", "", "PARIS", 40, false, 16.00},
      {"province", "", "FR", "NORMANDIE", "ROUEN", 10, false, 9.00},
      {"postal range", "20500", "FR", "", "AJACCIO", 10, false, 15.00},
      {"per kilogram", "20500", "FR", "", "", 20, true, 26.40},
      {"nothing matches: all other points", "75001", "FR", "IDF", "LYON", 10, false, 6.00},
      {"nothing given: all other points", "", "FR", "", "", 10, false, 6.00},
      // Through the country table's IATA code; no "ALL OTHER POINTS" row: any row of the country.
      {"any row of the country", "LS1", "UK", "", "LEEDS", 10, false, 8.00},
      {"no row", "10115", "DE", "", "BERLIN", 10, false, 0},
  });
}

// All of these must end at France's all other points, 6.00. If a quote in the city ended the text
// early, the first case would match the PARIS row and give 12.00.
TEST_F(SurchargesTest, QuotesAndOperatorsInTheAddressAreOnlyText) {
  ExpectAreaSurcharges({
      {"a quote and an .or. in the city", "", "FR", "", "LYON\" .or. CITY = \"PARIS", 10, false, 6.00},
      {"a quote in the province", "", "FR", "X\" .or. \"A\" = \"A", "", 10, false, 6.00},
      {"brackets in the postal code", "1] .or. [1", "FR", "", "", 10, false, 6.00},
      {"an apostrophe", "", "FR", "", "L'HAY", 10, false, 6.00},
  });
}

struct FuelCase {
  const char *what;
  int year, month, day;
  int32_t type;
  double amount, surcharge;
};

// The row is the latest one of the same type that is not after today, and its first day counts. In
// June 2008 type 1 has no such row yet, and a neighbouring row of type 0 must not stand in for it.
// After the last row its rate goes on: in 2011 type 2 still gives 5.5 % of 10.00 = 0.55.
TEST_F(SurchargesTest, FuelSurchargeOfTheRowInForce) {
  UseSettings({{"Rating Options", "Add Fuel Surcharge", "1"}});
  // Rows: type 0 from 2009-01-01 10 %, from 2009-06-01 12.5 %; type 1 from
  // 2009-01-01 7 %; type 2 from 2009-03-01 5.5 %.
  const FuelCase cases[] = {
      {"between two rows: the earlier", 2009, 5, 15, 0, 12.60, 1.26},
      {"on the day of a row", 2009, 6, 1, 0, 12.60, 1.58},  // 1.575 up to the cent
      {"before every row of the type", 2008, 12, 31, 0, 12.60, 0},
      {"the row before is of another type", 2008, 6, 1, 1, 12.60, 0},
      {"type 1", 2009, 5, 15, 1, 10.00, 0.70},
      {"beyond every row: the last", 2011, 1, 1, 2, 10.00, 0.55},
      {"no amount", 2009, 5, 15, 0, 0, 0},
  };
  for (const FuelCase &c : cases) {
    SetToday(c.year, c.month, c.day);
    EXPECT_NEAR(FuelSurcharge(c.type, c.amount), c.surcharge, 1e-9) << c.what;
  }
}

// The steps change one condition at a time. The 1.26 in the middle shows that date and table do
// give a surcharge, so each zero has a single cause.
TEST_F(SurchargesTest, FuelSurchargeNeedsTheSettingAndTheTable) {
  SetToday(2009, 5, 15);
  EXPECT_EQ(FuelSurcharge(0, 12.60), 0);  // setting off
  UseSettings({{"Rating Options", "Add Fuel Surcharge", "1"}});
  EXPECT_NEAR(FuelSurcharge(0, 12.60), 1.26, 1e-9);
  RemoveTable("FUEL_SURCHARGE");
  EXPECT_EQ(FuelSurcharge(0, 12.60), 0);
}

}  // namespace
