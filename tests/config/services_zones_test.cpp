/*
 * Looks up shipping zones for a set of destinations and checks the outcome slot by slot. Lookups
 * start from an empty TServices, run one of its Find methods, and pass through ExpectZones, which
 * compares the seven zones and the Available mask; most tests also compare SaturdayAvailable.
 * Tests built on the fixture call UseZoneInstallation first, because the expected numbers belong
 * to the tables it puts in place. One of them also changes SystemSettings, which the lookups
 * consult, and sets the values back at its end.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/services.h"
#include "config/services_test_host.h"

namespace {

using Zones = std::array<int32_t, 7>;
// Zone 0 is a real zone in these tables, so the marker for an empty slot has to be negative; a
// test for "not zero" would lose the slots that hold zone 0.
constexpr int32_t N = -1;  // not available

// Joins the seven zones into one string, so that a mismatch prints both rows whole, such as "11 12
// 13 14 -1 15 16 ", and a shifted slot can be seen at once.
std::string Show(const Zones &z) {
  std::string s;
  for (int32_t v : z) s += std::to_string(v) + " ";
  return s;
}

// Available must hold exactly the slots with a zone of 0 or more.
void ExpectZones(const TServices &s, const Zones &expected) {
  Zones got{};
  uint8_t available = 0;
  for (int i = 0; i < 7; ++i) {
    got[i] = s.GetZone(i);
    // Bit i stands for slot i. {N, N, 13, N, N, N, N} gives 1 << 2 = 4, and {9, 7, 0, 8, N, N, N}
    // gives 15, with the zone 0 in slot 2 counted.
    if (expected[i] >= 0) available |= 1u << i;
  }
  EXPECT_EQ(Show(got), Show(expected));
  EXPECT_EQ(s.Available, available);
}

class ServicesZonesTest : public ::testing::Test {
 protected:
  // Runs before the body of each TEST_F below. ServicesObjectTest uses plain TEST, so its checks
  // on a new object need no tables.
  void SetUp() override { UseZoneInstallation(); }
};

TEST(ServicesObjectTest, ClearAndSlotSevenAnswerNothing) {
  TServices s;
  ExpectZones(s, {N, N, N, N, N, N, N});
  // The flag starts as true, so a false in the later tests was set by the search itself.
  EXPECT_TRUE(s.SaturdayAvailable);
  EXPECT_EQ(s.GetDawnletCharge(), 0);
  // Slots run from 0 to 6. A write to slot 7 is accepted but leaves no trace: the zone reads back
  // as -1, the name and track code are empty, and the slot is not offered.
  s.SetZone(7, 5);
  s.SetZone(2, 0);
  EXPECT_EQ(s.GetZone(2), 0);
  EXPECT_EQ(s.Available, 0);  // SetZone alone leaves Available
  EXPECT_EQ(s.GetZone(7), -1);
  EXPECT_EQ(s.GetServiceName(7), "");
  EXPECT_EQ(s.GetTrackCode(7), "");
  EXPECT_FALSE(s.IsOffered(7));
}

struct Lane {
  const char *name;
  const char *country, *postal;
  // The row names tell the values apart: 0 in the ordinary rows, 1 for an envelope, 7 for a
  // pallet. A pallet keeps no slot but 2, as in {N, N, 13, N, N, N, N}, while the slots an
  // envelope loses depend on the country.
  int packageType;
  const char *province, *city;
  Zones zones;
  bool saturday;
};

// Many rows differ from a neighbour in one input, so a failure points at one rule. With M5V 3L9,
// package type 0 gives {11, 12, 13, 14, N, 15, 16} and type 1 the same without slots 5 and 6. The
// rows for UK and GB give the same zones for M1 but differ in the Saturday flag.
TEST_F(ServicesZonesTest, FindServicesByDestination) {
  const Lane lanes[] = {
      // Canada, zone table 5: SLIC 600 is the top of the shipper's range.
      {"CA inside a range", "CA", "M5V 3L9", 0, "ON", "Toronto", {11, 12, 13, 14, N, 15, 16}, true},
      {"CA without the blank", "CANADA", "M5V3L9", 0, "ON", "Toronto", {11, 12, 13, 14, N, 15, 16}, true},
      {"CA low edge of a postal range", "CA", "M5V 1A0", 0, "", "", {11, 12, 13, 14, N, 15, 16}, true},
      {"CA high edge of a postal range", "CA", "M5V 5Z9", 0, "", "", {11, 12, 13, 14, N, 15, 16}, true},
      // Between two postal ranges: zones, but no early-morning or Saturday.
      {"CA between postal ranges", "CA", "M5V 6A1", 0, "", "", {N, 12, 13, 14, N, 15, 16}, false},
      {"CA early window 1000", "CA", "M4B 1A1", 0, "", "", {N, 12, 13, 14, N, 15, 16}, false},
      {"CA SLIC below the range", "CA", "H2X 1A1", 0, "", "", {N, 2, 3, 4, N, 5, 6}, true},
      {"CA FSA record", "CA", "K1A 0B1", 0, "", "", {11, 12, 13, 14, N, 15, 16}, false},
      {"CA chart stops on zone table 6", "CA", "P3A 1A1", 0, "", "", {N, N, N, N, N, N, N}, false},
      {"CA envelope keeps expedited", "CA", "M5V 3L9", 1, "", "", {11, 12, 13, 14, N, N, N}, true},
      {"CA pallet", "CA", "M5V 3L9", 7, "", "", {N, N, 13, N, N, N, N}, false},
      {"CA bad postal code", "CA", "M5V 3L", 0, "", "", {N, N, N, N, N, N, N}, false},
      // US, zone table 7 for the shipper's K1A.
      {"US", "US", "01234", 0, "MA", "Boston", {1, 2, 3, 4, 5, 6, 6}, true},
      {"US no early morning", "UNITED STATES", "90210-1234", 0, "", "", {N, 12, 13, 14, 15, 16, 16}, false},
      {"US no express", "US", "59001", 0, "", "", {11, N, 13, 14, 15, 16, 16}, false},
      {"US ZIP not listed", "US", "55555", 0, "", "", {N, N, 13, 14, 15, 16, 16}, false},
      {"US envelope", "US", "01234", 1, "", "", {1, 2, 3, N, N, N, N}, true},
      {"US pallet", "US", "01234", 7, "", "", {N, N, 3, N, N, N, N}, false},
      // Mexico: city, province, postal range, then all other points.
      {"MX city", "MX", "64000", 0, "NL", "Monterrey", {N, 2, 3, 3, N, N, N}, false},
      {"MX province", "MX", "44100", 0, "JAL", "Guadalajara", {N, 4, 5, 5, N, N, N}, false},
      {"MX postal range", "MX", "06600", 0, "DF", "Ciudad de Mexico", {N, 6, 7, 7, N, N, N}, false},
      {"MX other points", "MX", "22000", 0, "BC", "Tijuana", {N, 8, 9, 9, N, N, N}, false},
      {"MX nothing given", "MX", "", 0, "", "", {N, 8, 9, 9, N, N, N}, false},
      {"MX city with an apostrophe", "MX", "", 0, "", "O'Higgins", {N, 10, 11, 11, N, N, N}, false},
      // A quote in the city cannot widen the filter to every row.
      {"MX city with quotes", "MX", "99999", 0, "ZZ", "X\" .or. \"A\" = \"A", {N, 8, 9, 9, N, N, N}, false},
      {"MX city with brackets", "MX", "99999", 0, "ZZ", "X] .or. [A] = [A", {N, 8, 9, 9, N, N, N}, false},
      // Other countries: default zones and exclusions.
      {"FR", "FR", "75001", 0, "", "Paris", {9, 7, 0, 8, N, N, N}, true},
      {"FR excluded city", "FR", "69001", 0, "", "Lyon", {N, N, 0, 8, N, N, N}, true},
      {"FR excluded postal range", "FR", "20090", 0, "", "Ajaccio", {9, 7, 0, N, N, N, N}, true},
      {"FR city in its province", "FR", "76000", 0, "NORMANDIE", "Rouen", {9, 7, N, 8, N, N, N}, true},
      {"FR city in another province", "FR", "76000", 0, "IDF", "rouen", {9, 7, 0, 8, N, N, N}, true},
      {"FR envelope", "FR", "75001", 1, "", "Paris", {9, 7, 0, N, N, N, N}, true},
      {"GB exclusion before the default", "GB", "EC1A", 0, "", "London", {N, N, 0, 0, N, N, N}, false},
      {"GB default", "GB", "M1", 0, "", "Manchester", {N, 5, 0, 0, N, N, N}, false},
      {"UK through its IATA code", "UK", "M1", 0, "", "Manchester", {N, 5, 0, 0, N, N, N}, true},
      {"country without records", "DE", "10115", 0, "", "Berlin", {N, 0, 0, 0, N, N, N}, false},
      {"blank country", " ", "", 0, "", "", {N, N, N, N, N, N, N}, false},
  };
  for (const Lane &l : lanes) {
    SCOPED_TRACE(l.name);
    // A new object for each row, so that zones or flags left by an earlier destination cannot make
    // a later row pass.
    TServices s;
    s.FindServices(l.country, l.postal, l.packageType, l.province, l.city);
    ExpectZones(s, l.zones);
    EXPECT_EQ(s.SaturdayAvailable, l.saturday);
  }
}

TEST_F(ServicesZonesTest, EarlyMorningChargeOfAnInternationalDestination) {
  TServices s;
  s.FindServices("FR", "75001", 0, "", "Paris");
  EXPECT_DOUBLE_EQ(s.GetDawnletCharge(), 45.5);
  // The same object is searched again on purpose. Paris has zone 9 in slot 0 and a charge of 45.5;
  // Lyon is excluded from that slot, so the old charge must be gone and not carried over.
  s.FindServices("FR", "69001", 0, "", "Lyon");
  EXPECT_EQ(s.GetDawnletCharge(), 0);
}

// A pallet to the US can use slot 2 only, which makes the effect of the two settings easy to see:
// with both off nothing is left, and IntlSaver alone is enough to bring back zone 3.
TEST_F(ServicesZonesTest, SaverSlotNeedsASaverSetting) {
  ASSERT_TRUE(SystemSettings->SetBool("Rating Options", "USSaver", false));
  TServices s;
  s.FindServices("US", "01234", 7, "", "");
  ExpectZones(s, {N, N, N, N, N, N, N});
  ASSERT_TRUE(SystemSettings->SetBool("Rating Options", "IntlSaver", true));
  s.FindServices("US", "01234", 7, "", "");
  ExpectZones(s, {N, N, 3, N, N, N, N});
  // SystemSettings does not belong to this test, so both settings are put back, with IntlSaver off
  // and USSaver on.
  ASSERT_TRUE(SystemSettings->SetBool("Rating Options", "IntlSaver", false));
  ASSERT_TRUE(SystemSettings->SetBool("Rating Options", "USSaver", true));
}

// The shipper's postal code picks the zone table here. ZIP 01234 gives 1 to 6 from K1A but 81 to
// 86 from A1A, and a shipper area without a row leaves all seven slots empty instead of falling
// back to another table.
TEST_F(ServicesZonesTest, FindUSServicesFromAGivenShipper) {
  struct Case {
    const char *zip, *shipperPostal;
    int packageType;
    Zones zones;
  } cases[] = {
      {"01234", "K1A 0B1", 0, {1, 2, 3, 4, 5, 6, 6}},
      {"01234", "A1A 1A1", 0, {81, 82, 83, 84, 85, 86, 86}},  // zone table 3
      {"01234", "K1A 0B1", 2, {1, 2, 3, N, N, N, N}},
      {"90210", "K1A 0B1", 0, {N, 12, 13, 14, 15, 16, 16}},
      // No USTAB row for the shipper's area: no US zones at all.
      {"01234", "T5J 1A1", 0, {N, N, N, N, N, N, N}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.zip) + " from " + c.shipperPostal);
    TServices s;
    s.FindUSServices(c.zip, c.shipperPostal, c.packageType);
    ExpectZones(s, c.zones);
  }
}

// Takes the zone table as an argument, so no shipper lookup is involved. For M5V 3L9 and table 5,
// FindServices gives {11, 12, 13, 14, N, 15, 16}, while this call leaves slots 0 and 6 empty.
// Package type 2 also loses slot 5; type 3 keeps it.
TEST_F(ServicesZonesTest, FindCanadaServicesForAShippersZoneData) {
  struct Case {
    int32_t zoneTable;
    const char *postal;
    int packageType;
    Zones zones;
    // True in all rows, even the one for table 7 that finds no zones, so this flag does not tell
    // whether a service was found.
    bool saturday;
  } cases[] = {
      // Never slots 0 and 6; zone 0 is a valid zone.
      {12, "M5V 3L9", 0, {N, 0, 23, 24, N, 25, N}, true},
      {5, "M5V 3L9", 0, {N, 12, 13, 14, N, 15, N}, true},
      {5, "M5V 3L9", 2, {N, 12, 13, 14, N, N, N}, true},
      {5, "M5V 3L9", 3, {N, 12, 13, 14, N, 15, N}, true},
      {7, "M5V 3L9", 0, {N, N, N, N, N, N, N}, true},  // the seek stops on zone table 12
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.zoneTable) + " " + c.postal + " type " + std::to_string(c.packageType));
    TServices s;
    s.FindCanadaServicesFor(c.zoneTable, c.postal, c.packageType, 400, 600);
    ExpectZones(s, c.zones);
    EXPECT_EQ(s.SaturdayAvailable, c.saturday);
  }
}

// Zones in the nineties are the defaults of the origin country; those in the thirties and forties
// come from a postal range and replace the default of their slot. For US and K1A 0B1 the range
// gives 31 and 33 in slots 1 and 3, while 90 and 95 stay in slots 0 and 5. Slot 2 has no default,
// so it is filled only by a range, as with 42.
TEST_F(ServicesZonesTest, FindReturnServicesByRangeAndDefaults) {
  struct Case {
    const char *name, *origin, *postal;
    int packageType;
    Zones zones;
  } cases[] = {
      {"inside a range", "US", "K1A 0B1", 0, {90, 31, N, 33, N, 95, N}},
      {"high edge, unknown code passed over", "US", "M5V 9Z9", 0, {90, 41, 42, 93, N, 95, N}},
      {"low edge", "GB", "M5V1A0", 0, {90, 41, 42, 93, N, N, N}},
      {"between ranges: defaults only", "GB", "L4B 1A1", 0, {90, 91, N, 93, N, N, N}},
      {"envelope", "US", "K1A 0B1", 1, {90, 31, N, N, N, N, N}},
      {"country without returns", "FR", "K1A 0B1", 0, {N, N, N, N, N, N, N}},
      {"country not listed", "DE", "K1A 0B1", 0, {N, N, N, N, N, N, N}},
      {"not a Canadian code", "US", "12345", 0, {N, N, N, N, N, N, N}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TServices s;
    s.FindReturnServices(c.origin, c.postal, c.packageType);
    ExpectZones(s, c.zones);
    // Checked for all rows, also those with zones: a return search turns off the flag that a new
    // object starts with.
    EXPECT_FALSE(s.SaturdayAvailable);
  }
}

}  // namespace
