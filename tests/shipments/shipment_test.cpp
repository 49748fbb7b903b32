/*
 * Checks the shipment object in memory, without saving or loading any rows. The tests that call
 * Clear run on a host installation, because Clear takes the package type from the settings. The
 * others build a bare TShipment and check reference slots, package queries and ownership. Several
 * turn on the same point: pkg_count is a field of its own, separate from the length of the
 * Packages list, and a query may follow either one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "field_probes.h"
#include "shipment_host.h"
#include "shipments/shipment.h"

namespace {

class ShipmentTest : public ShipmentHostTest {};

// Every field of a used shipment, cleared, against a new one: only these
// differ, with these values.
TEST_F(ShipmentTest, ClearAgainstCreateDiffersOnlyWhereExpected) {
  // A default package type other than 0 makes the value Clear takes from the setting differ from
  // the 0 of a new shipment.
  StartHost({{"System Settings", "Default Package Type", "4"}});
  TShipment used;
  DirtyAll(used, ShipmentProbes());
  used.Clear();
  const TShipment fresh;

  struct Case {
    const char *field;
    std::string afterClear;
    std::string afterCreate;
  };
  // The texts with "dirty" in them are values DirtyAll wrote and Clear left alone, so a reused
  // shipment still carries its shipper, freight shipper and box.
  const Case expected[] = {
      {"shipmentid", "77", "0"},
      {"FreightShipperParty", "0 \"dirty\" \"dirty\" \"K1A0B1\" \"US\" T", "0 \"\" \"\" \"\" \"\" F"},
      {"ShipperParty", "0 \"dirty\" \"dirty\" \"K1A0B1\" \"US\" T", "0 \"\" \"\" \"\" \"\" F"},
      {"BoxInfo", "\"B9\" 3", "\"\" 0"},
      {"pkg_type", "4", "0"},
      {"srv_lvl", "\"00\"", "\"\""},
      {"ServiceOffered", "T", "F"},
      {"OneSoldTo", "T", "F"},
      {"MasterId", "-1", "0"},
  };
  std::vector<std::string> names;
  for (const Case &c : expected) {
    names.push_back(c.field);
    const auto &probes = ShipmentProbes();
    const auto probe = std::find_if(probes.begin(), probes.end(),
                                    [&](const auto &p) { return std::string(p.Name) == c.field; });
    // Stops the test on a field name without a probe, since the next lines dereference the
    // iterator.
    ASSERT_NE(probe, probes.end()) << c.field;
    EXPECT_EQ(probe->Get(used), c.afterClear) << c.field;
    EXPECT_EQ(probe->Get(fresh), c.afterCreate) << c.field;
  }
  std::vector<std::string> differing = DifferingFields(used, fresh, ShipmentProbes());
  std::sort(differing.begin(), differing.end());
  std::sort(names.begin(), names.end());
  // The loop proves the listed values; this proves the list complete. A probed field that starts
  // or stops differing fails here, and sorting keeps probe order out of it.
  EXPECT_EQ(differing, names);
}

TEST_F(ShipmentTest, PartiesKeepTheirKinds) {
  StartHost();
  TShipment s;
  const TShipperInfo *parties[] = {&s.ShipperParty, &s.ShipToParty, &s.SoldToParty,
                                   &s.BillToParty, &s.DutyPayerParty, &s.FreightShipperParty};
  // The freight shipper shares kind 0 with the shipper, so the kind alone does not tell those two
  // apart.
  const uint8_t kinds[] = {0, 1, 2, 3, 4, 0};
  s.Clear();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(parties[i]->Kind, kinds[i]) << i;
}

TEST_F(ShipmentTest, CourierCodeOfTheCrossBorderShipment) {
  StartHost();
  TNACBShipment created;
  EXPECT_EQ(created.CARRIER, 1);
  created.Clear();
  EXPECT_EQ(created.CARRIER, 0);
  // Clear drops the courier code to 0, so a cross-border shipment that is used again needs
  // ResetNACBShipment to get its 1 back.
  ResetNACBShipment(created);
  EXPECT_EQ(created.CARRIER, 1);
  EXPECT_EQ(created.srv_lvl, "00");
}

TEST(ShipmentReferences, SixSlotsAndNothingOutside) {
  TShipment s;
  for (int i = 0; i < 6; ++i) s.SetReference(i, "R" + std::to_string(i));
  s.SetReference(6, "outside");
  s.SetReference(-1, "outside");
  EXPECT_EQ(s.reference0, "R0");
  EXPECT_EQ(s.reference5, "R5");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.GetReference(i), "R" + std::to_string(i));
  EXPECT_EQ(s.GetReference(6), "");
  EXPECT_EQ(s.GetReference(-1), "");
}

// A null regSet adds a package without dangerous goods. The shipment owns the package, the
// returned pointer is borrowed, and pkg_count stays as it was, so tests set it themselves.
TPackage *AddPackageWith(TShipment &s, const char *regSet, bool dryIce) {
  auto p = std::make_unique<TPackage>();
  if (regSet) {
    p->SetDGCount(1);
    p->GetDG(0)->REG_SET = regSet;
  }
  p->DRY_ICE = dryIce;
  return s.AddPackage(std::move(p));
}

TEST(ShipmentQueries, FirstRegulationSetLooksOnlyAtCountedPackagesAndNeedsIdg) {
  struct Case {
    bool idg;
    int pkgCount;
    std::string expected;
  };
  // The packages hold none, ADR and IATA in that order, so ADR also shows that the first set found
  // wins over a later one.
  const Case cases[] = {
      {true, 3, "ADR"},   // package 1 has none, package 2 gives it
      {false, 3, ""},     // the flag decides, whatever the packages hold
      {true, 1, ""},      // package 2 lies beyond pkg_count
      {true, 9, "ADR"},   // a count beyond the list stops at its end
  };
  for (const Case &c : cases) {
    TShipment s;
    AddPackageWith(s, nullptr, false);
    AddPackageWith(s, "ADR", false);
    AddPackageWith(s, "IATA", false);
    s.IDG = c.idg;
    s.pkg_count = c.pkgCount;
    EXPECT_EQ(s.FirstDGRegulationSet(), c.expected) << c.idg << " " << c.pkgCount;
  }
}

// Unlike the regulation set query, this one goes through the whole list: the dry ice is in package
// 2 while pkg_count is 1.
TEST(ShipmentQueries, DryIceIsSeenBeyondThePackageCount) {
  TShipment s;
  EXPECT_FALSE(s.AnyPackageHasDryIce());
  AddPackageWith(s, nullptr, false);
  AddPackageWith(s, nullptr, true);
  s.pkg_count = 1;
  EXPECT_TRUE(s.AnyPackageHasDryIce());
}

TEST(ShipmentOwnership, AddPackageTakesOwnershipAndLeavesTheCount) {
  TShipment s;
  auto p = std::make_unique<TPackage>();
  TPackage *raw = p.get();
  EXPECT_EQ(s.AddPackage(std::move(p)), raw);
  // A null package is refused and not stored, which is why the list still has one entry below.
  EXPECT_EQ(s.AddPackage(nullptr), nullptr);
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_EQ(s.Packages[0].get(), raw);
  EXPECT_EQ(s.pkg_count, 0);
}

}  // namespace
