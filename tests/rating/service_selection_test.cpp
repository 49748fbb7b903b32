// The services of a shipment's lane and the service finally chosen: the
// fallback chain, Saturday delivery and the codes set on the shipment.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/services_test_host.h"
#include "rating/rating_engine_test_host.h"
#include "rating/rating_test_host.h"
#include "rating/service_selection.h"
#include "shipments/shipment.h"

namespace {

using rating_test::EngineInstallation;
using rating_test::Installation;
using Zones = std::array<int32_t, 7>;
// Stands for a slot without a zone. Zones from 0 up count as reachable, so the marker has to stay
// negative.
constexpr int32_t N = -1;

struct Lane {
  const char *shipperCountry, *shipperPostal, *country, *postal;
};

constexpr Lane kToronto{"CA", "K1A 0B1", "CA", "M5V 3L9"};            // 11 12 13 14 N 15 16, Saturday
constexpr Lane kTorontoNoEarly{"CA", "K1A 0B1", "CA", "M5V 6A1"};     // N 12 13 14 N 15 16, no Saturday
constexpr Lane kNothingReaches{"CA", "K1A 0B1", "CA", "P3A 1A1"};     // all N
constexpr Lane kBoston{"CA", "K1A 0B1", "US", "01234"};               // zones 1 2 3 4 5 6 6, Saturday
constexpr Lane kBeverlyHills{"CA", "K1A 0B1", "US", "90210"};         // N 12 13 14 15 16 16, no Saturday

// The Ottawa shipper is filled in first because the lane's country and postal code then replace
// its own; the other way round they would be at risk of being overwritten.
void SetLane(TShipment &s, const Lane &lane) {
  MakeOttawaShipper(s.ShipperParty);
  s.ShipperParty.Country = lane.shipperCountry;
  s.ShipperParty.SetPostalCode(lane.shipperPostal);
  s.ShipperParty.ZoneLoaded = true;  // keep the Ottawa zone data
  s.ShipToParty.Country = lane.country;
  s.ShipToParty.SetPostalCode(lane.postal);
}

// One request and the state expected after the selection. The field saturday is what the shipment
// asks for, saturdayAfter what is left of it; the service code can change with it, as "01" becomes
// "21" where Saturday delivery is kept.
struct SelectionCase {
  const char *what;
  Lane lane;
  const char *requested;
  uint8_t pkgType;
  bool saturday;
  const char *service;
  int32_t zone;
  bool saturdayAfter;
  const char *servZone;
  // Tells whether the final code has a slot, not whether the lane is reached: the row where
  // nothing reaches ends on "01" with zone N and still counts as offered, while "ZZ" does not.
  bool offered = true;
};

void CheckSelection(const SelectionCase &c, uint8_t carrier = 0) {
  SCOPED_TRACE(c.what);
  TShipment s;
  SetLane(s, c.lane);
  s.CARRIER = carrier;
  s.srv_lvl = c.requested;
  s.pkg_type = c.pkgType;
  s.sat_delv = c.saturday;
  SelectAvailableService(s);
  EXPECT_EQ(s.srv_lvl, c.service);
  EXPECT_EQ(s.zone, c.zone);
  EXPECT_EQ(s.sat_delv, c.saturdayAfter);
  EXPECT_EQ(s.serv_zone, c.servZone);
  EXPECT_EQ(s.ServiceOffered, c.offered);
}

// The serv_zone values are a base for the service plus the zone: express in zone 12 gives 400 + 12
// = "412", the saver in zone 3 gives 500 + 3 = "503". When the chain ends on express without a
// zone, the -1 is added all the same, 400 - 1 = "399". A code without a slot gives "000".
TEST(SelectAvailableService, RequestsAndFallbacks) {
  Installation host;
  const SelectionCase cases[] = {
      {"available express stays", kToronto, "01", 0, false, "01", 12, false, "412"},
      {"early morning unavailable becomes express", kTorontoNoEarly, "10", 0, false, "01", 12, false, "412"},
      {"economy envelope becomes express unchecked", kToronto, "06", 1, false, "01", 12, false, "412"},
      {"nothing reaches: 2, 3, 4, 5, then 1", kNothingReaches, "02", 0, false, "01", N, false, "399"},
      {"unknown code stays without a slot", kToronto, "ZZ", 0, false, "", N, false, "000", false},
      {"Saturday kept where it is delivered", kToronto, "01", 0, true, "21", 12, true, "412"},
      {"Saturday dropped where it is not", kTorontoNoEarly, "01", 0, true, "01", 12, false, "412"},
      {"Saturday saver to the US dropped", kBoston, "U2", 0, true, "U2", 3, false, "503"},
      {"Saturday express to the US kept", kBoston, "U1", 0, true, "S1", 2, true, "402"},
      {"US without early morning", kBeverlyHills, "U0", 0, false, "U1", 12, false, "412"},
  };
  for (const SelectionCase &c : cases) CheckSelection(c);
}

// With the setting on, the chain ends on slot 2 instead of slot 1, and an envelope asking for
// economy goes there too. Without a zone the result is 500 - 1 = "499".
TEST(SelectAvailableService, IntlSaverFallsBackToTheSaver) {
  Installation host({{"Rating Options", "IntlSaver", "1"}});
  const SelectionCase cases[] = {
      {"economy envelope becomes saver", kToronto, "06", 1, false, "02", 13, false, "513"},
      {"express, then saver, then expedited ... then saver", kNothingReaches, "01", 0, false, "02", N, false,
       "499"},
  };
  for (const SelectionCase &c : cases) CheckSelection(c);
}

// Checks the seven zones and the Available mask against each other: bit i is set when slot i has a
// zone. For 11 12 13 14 N 15 16 bit 4 stays clear, which gives 0x6F.
void ExpectZones(const TServices &s, const Zones &expected) {
  uint8_t available = 0;
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(s.GetZone(i), expected[i]) << "slot " << i;
    if (expected[i] >= 0) available |= uint8_t(1u << i);
  }
  EXPECT_EQ(s.Available, available);
}

// The same Toronto lane appears with RS 0 and RS 1 and must give different zones: the return loses
// slots 0 and 6. So RS, and not just the two addresses, decides where the zones come from.
TEST(LoadServices, EachLaneItsOwnLoader) {
  Installation host;
  const struct {
    const char *what;
    Lane lane;
    uint8_t rs;
    Zones zones;
  } cases[] = {
      {"outbound from the installation's shipper", kToronto, 0, {11, 12, 13, 14, N, 15, 16}},
      {"Canadian return: the shipment shipper's zone data", kToronto, 1, {N, 12, 13, 14, N, 15, N}},
      {"return from Canada to the US", kBoston, 1, {1, 2, 3, 4, 5, 6, 6}},
      {"return into Canada", {"US", "01234", "CA", "K1A 0B1"}, 1, {90, 31, N, 33, N, 95, N}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TShipment s;
    SetLane(s, c.lane);
    s.RS = c.rs;
    TServices services;
    EXPECT_FALSE(LoadServices(s, services));
    ExpectZones(services, c.zones);
  }
}

// The same slot gives another code once RS is set, U3 becoming R3. Slots run from 0 to 6, so 7 has
// no code.
TEST(ApplyServiceIndex, CodeAndOfferOfTheSlot) {
  Installation host;
  TShipment s;
  SetLane(s, kBoston);
  ApplyServiceIndex(s, 3);
  EXPECT_EQ(s.srv_lvl, "U3");
  EXPECT_TRUE(s.ServiceOffered);
  s.RS = 1;
  ApplyServiceIndex(s, 3);
  EXPECT_EQ(s.srv_lvl, "R3");
  // Code and offer are still filled from the call before, so this shows that a slot out of range
  // clears both instead of leaving them as they were.
  ApplyServiceIndex(s, 7);
  EXPECT_EQ(s.srv_lvl, "");
  EXPECT_FALSE(s.ServiceOffered);
}

// Cross-border parcels take their zones from the parcel engine (the
// stand-in's QZONES) for this very shipment.
TEST(SelectAvailableService, CrossBorderParcelsByTheEngine) {
  EngineInstallation host;
  constexpr Lane kNewYork{"CA", "K1A 0B1", "US", "10001"};  // slots 5 and 6 only
  constexpr Lane kMontana{"CA", "K1A 0B1", "US", "59001"};  // early morning, no express, no Saturday
  const SelectionCase cases[] = {
      {"express falls back to standard", kNewYork, "U1", 0, false, "U5", 7, false, "207"},
      {"early morning where the engine has none", kBeverlyHills, "U0", 0, false, "U1", 12, false, "412"},
      {"early morning where it has", kMontana, "U0", 0, false, "U0", 11, false, "411"},
      {"boxes drop slots 3 to 6: 3, 4, 5, then 1", kBoston, "U3", 3, false, "U1", 2, false, "402"},
      {"paks keep expedited", kBoston, "U3", 2, false, "U3", 4, false, "304"},
      {"Saturday dropped where the engine has none", kMontana, "U0", 0, true, "U0", 11, false, "411"},
  };
  // Carrier 1 sends these cases to the engine's zones. The New York row walks down from slot 1 to
  // slot 5, the first one with a zone, and gets 200 + 7 = "207". A box may not use slots 3 to 6,
  // so its request for U3 ends on slot 1 although Boston has a zone in slot 3.
  for (const SelectionCase &c : cases) CheckSelection(c, 1);
  // The zones come from this shipment, whatever was loaded before.
  TShipment before;
  // New York is set up first, with slot 5, so that zones left over from it would show: Boston has
  // to come out with zone 2 in slot 1, where New York has none.
  SetLane(before, kNewYork);
  before.CARRIER = 1;
  SetupUSRatingShipment(before, 5);
  // The journal is emptied after the New York setup and before the selection, so that the line
  // positions checked below belong to the Boston shipment.
  host.ForgetJournal();
  CheckSelection({"after another shipment", kBoston, "U1", 0, false, "U1", 2, false, "402"}, 1);
  const std::vector<std::string> lines = host.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Quenby\tNewShipment\t1\t01234\t\t\tUS\tUNITED STATES");
  EXPECT_EQ(host.Lines("Calculate").at(0), "Quenby\tCalculate\t1\tusprates\t=1");
}

TEST(LoadServices, ReturnWithinTheUnitedStates) {
  EngineInstallation host;
  const Lane usToUs{"US", "02110", "US", "01234"};  // the engine's zones 1 2 3 4 5 6 6
  TServices services;
  TShipment s;
  SetLane(s, usToUs);
  s.RS = 1;
  s.CARRIER = 0;
  // The carrier's own service: no economy, each zone from expedited on one slot down.
  EXPECT_FALSE(LoadServices(s, services));
  // Slots 3 to 5 take the zone of the slot after them, so 4 5 6 6 becomes 5 6 6 N. ExpectZones
  // cannot be used here: it would want bit 6 clear for the N, while the mask keeps all seven bits.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(services.GetZone(i), (Zones{1, 2, 3, 5, 6, 6, N})[i]) << i;
  EXPECT_EQ(services.Available, 0x7F);  // as the engine's availability built it
  EXPECT_TRUE(services.SaturdayAvailable);
  s.CARRIER = 1;
  TServices crossBorder;
  EXPECT_TRUE(LoadServices(s, crossBorder));
  ExpectZones(crossBorder, {1, 2, 3, 4, 5, 6, 6});
  // The shipment was loaded for slot 1 and rated on the published table first.
  const std::vector<std::string> details = host.Lines("SetShipPkgDetails");
  ASSERT_FALSE(details.empty());
  // rfind with position 0 matches at the start of the line only, so the rest of the line is left
  // open. The check for an empty list above must come first, as back() needs an element.
  EXPECT_EQ(details.back().rfind("Quenby\tSetShipPkgDetails\t1\t1\t", 0), 0u) << details.back();
}

}  // namespace
