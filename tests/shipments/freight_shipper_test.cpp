// The freight shipper of a shipper id, from NRV.
#include <string>

#include "config/shipper_info.h"
#include "shipments/freight_shipper.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"

namespace {

// Each test reads from a host directory built for it. If the build gives no directory, the ASSERT
// in SetUp fails and the test body does not run.
class FreightShipper : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    dir = BuildHost("freight/host");
    ASSERT_FALSE(dir.empty());
  }
  std::string dir;
};

TEST_F(FreightShipper, FillsThePartyFromTheRowOfTheId) {
  TShipperInfo party(kPartyShipper);
  party.TaxId = "left over";
  LoadFreightShipper(dir, "SH1", party);
  EXPECT_EQ(party.ShipperId, "SH1");
  EXPECT_EQ(party.Account, "1234");
  EXPECT_EQ(party.Name, "Main Freight");
  EXPECT_EQ(party.GetAddress(1), "1 Dock Rd");
  EXPECT_EQ(party.GetAddress(2), "Unit 4");
  EXPECT_EQ(party.PostalCode, "K1A 0B1");
  EXPECT_EQ(party.City, "Ottawa");
  EXPECT_EQ(party.Country, "CA");
  EXPECT_EQ(party.Province, "ON") << "a Canadian province comes from the postal code, not PROVINCE";
  EXPECT_EQ(party.Phone, "6135550199");
  EXPECT_FLOAT_EQ(party.FreightClass, 77.5f);
  EXPECT_EQ(party.TaxId, "") << "the party is cleared first";

  // Loads into the party that still holds the values of SH1, so WA and 85.0 also show that a
  // second load replaces the first.
  LoadFreightShipper(dir, "SH2", party);
  EXPECT_EQ(party.Province, "WA") << "outside Canada PROVINCE stands";
  EXPECT_FLOAT_EQ(party.FreightClass, 85.0f);
}

// An id must match as a whole. SH is the start of both SH1 and SH10, and "SH1 " differs from SH1
// only by a blank, yet neither may find a row.
TEST_F(FreightShipper, AnIdWithoutItsOwnRowGivesAnEmptyParty) {
  struct Case {
    const char *what, *id;
  } cases[] = {{"empty id", ""}, {"unknown id", "SH9"}, {"prefix of a longer id", "SH"}, {"trailing blank", "SH1 "}};
  for (const Case &c : cases) {
    TShipperInfo party(kPartyShipper);
    party.Name = "left over";
    LoadFreightShipper(dir, c.id, party);
    EXPECT_EQ(party.Name, "") << c.what;
    EXPECT_EQ(party.ShipperId, "") << c.what;
    EXPECT_EQ(FreightAccountNumber(dir, c.id), "") << c.what;
  }
  // SH1 is a prefix of SH10, but each has its own account: 777 here against 1234 for SH1.
  EXPECT_EQ(FreightAccountNumber(dir, "SH10"), "777");
  EXPECT_EQ(FreightAccountNumber(dir + "/missing", "SH1"), "") << "a missing table";
}

}  // namespace
