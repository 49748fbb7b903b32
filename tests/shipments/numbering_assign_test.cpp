// Numbering a whole shipment: ids, package tracking numbers, new
// consolidations and combined entries.
#include <string>

#include "platform/dates.h"
#include "platform/utility.h"
#include "shipments/numbering.h"
#include "shipments/shipment_persistence.h"
#include "shipments/shipment_persistence_test_data.h"
#include "shipments/shipment_persistence_test_host.h"
#include "shipments/tracking.h"

namespace {

using persist_test::FieldByNumber;
using persist_test::SampleShipment;

// Numbering stamps dates from the platform clock, so the fixture pins it at 46000.5 once the host
// is up, and tests can compare dates exactly. TearDown hands the clock an empty function before
// the host goes down, so the pinned time does not leak into later tests.
class AssignNumbersTest : public persist_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    platform::SetClockForTests([] { return 46000.5; });
  }
  void TearDown() override {
    platform::SetClockForTests({});
    HostTest::TearDown();
  }
};

TEST_F(AssignNumbersTest, PrintedShipmentGetsIdAndTrackingNumbers) {
  auto s = SampleShipment(2);
  // Only the second package asks for a confirmation, so one shipment has to yield two service
  // codes: 01 for the plain package and S1 for the one with kind 2.
  s->Packages[1]->DEL_CONF = true;
  s->Packages[1]->DelConfKind = 2;
  ASSERT_TRUE(AssignNumbers(*s, false, *s, -1));
  // The id counter and the serial counter are separate and both stand at 41 in the fixture. The id
  // is therefore 42 and so is the first package's serial, while the second package draws serial
  // 43.
  EXPECT_EQ(s->shipmentid, 42);
  EXPECT_EQ(s->Packages[0]->TRACK_NO, CarrierTrackingNumber("4RT52X", "01", "0000042"));
  EXPECT_EQ(s->Packages[1]->TRACK_NO, CarrierTrackingNumber("4RT52X", "S1", "0000043")) << "signature service code";
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(s->Packages[k]->SHIPMENTID, 42);
    EXPECT_EQ(s->Packages[k]->PKG_NO, k + 1);
    EXPECT_FALSE(s->Packages[k]->METRIC);
  }
  EXPECT_EQ(s->shipdate, 46000.5);
  EXPECT_EQ(s->rele_date, 46000.5);
}

TEST_F(AssignNumbersTest, IdsOnlyKeepTrackingNumbers) {
  auto s = SampleShipment(2);
  s->shipmentid = 77;  // drawn by the caller
  s->Packages[0]->TRACK_NO = "KEEP";
  s->err_stat = "S";
  s->rele_date = 45000;
  // With true as the second argument the packages still receive the shipment id and their numbers
  // counted from 1, but TRACK_NO is left as it was and the id set above is not replaced.
  ASSERT_TRUE(AssignNumbers(*s, true, *s, -1));
  EXPECT_EQ(s->shipmentid, 77);
  EXPECT_EQ(s->Packages[0]->TRACK_NO, "KEEP");
  EXPECT_EQ(s->Packages[1]->SHIPMENTID, 77);
  EXPECT_EQ(s->Packages[1]->PKG_NO, 2);
  EXPECT_EQ(s->rele_date, 45000) << "a suspended shipment keeps its release date";
  // A real draw is the probe here: the untouched counter gives 42 first, so 43 would mean that the
  // numbering had used one up.
  EXPECT_EQ(NextShipmentID(), 42) << "nothing was drawn";
}

// The cases run against one host without a restart, so the serials go on from case to case: 42,
// 43, 44. Reordering the cases or adding one in the middle shifts the expected numbers.
TEST_F(AssignNumbersTest, KindsOfShipment) {
  struct Case {
    const char *name;
    uint8_t carrier;
    int32_t transType;
    const char *expected;  // the first package's number
  } cases[] = {
      {"own service", 0, 0, "7K4RT52X01" "0000042"},
      {"no charges", 0, 2, "7K4RT52XH5" "0000043"},
      {"freight courier", 2, 0, "4RT52X" "0000044"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto s = SampleShipment(1);
    s->CARRIER = c.carrier;
    s->trans_type = c.transType;
    s->srv_lvl = c.transType == 2 ? "11" : "01";
    // Both flags start out set so that a cleared one shows: trans_type 2 loses DRY_ICE, and
    // carrier 2 loses OVER_SIZE.
    s->Packages[0]->DRY_ICE = s->Packages[0]->OVER_SIZE = true;
    ASSERT_TRUE(AssignNumbers(*s, false, *s, -1));
    const std::string number = s->Packages[0]->TRACK_NO;
    // The expected text of the first two cases stops before the check digit, which is worked out
    // and added here. The courier number has none and is compared as it stands.
    const std::string expected =
        c.carrier >= 2 ? std::string(c.expected) : c.expected + std::string(1, TrackingCheckDigit(c.expected));
    EXPECT_EQ(number, expected);
    EXPECT_EQ(s->Packages[0]->DRY_ICE, c.transType != 2);
    EXPECT_EQ(s->Packages[0]->OVER_SIZE, c.carrier < 2);
    if (c.transType == 2) {
      // The service level is rewritten on the shipment as well, from 11 to H5, and the same H5
      // appears inside the tracking number.
      EXPECT_EQ(s->srv_lvl, "H5");
    }
  }
}

TEST_F(AssignNumbersTest, MissingMainShipperFailsTheNumbering) {
  DATA4 t = mOpen(CodeBaseHandle, Table("shipper"), "main");
  ASSERT_EQ(d4seek(t, "t"), 0);
  // The main shipper is looked up through the tag "main" with the key "t". Once the flag is off
  // that lookup finds no record, and there is no account or serial counter to number from.
  ASSERT_TRUE(treplace(t, "MAIN", false));
  d4close(t);
  auto s = SampleShipment(1);
  std::string error;
  EXPECT_FALSE(AssignNumbers(*s, false, *s, -1, &error));
  EXPECT_EQ(s->Packages[0]->TRACK_NO, "");
  EXPECT_FALSE(error.empty());
}

// The first child of a consolidation opens it: two ids, a companion number,
// a CONSOL row that becomes valid when the child is saved, and a master.
TEST_F(AssignNumbersTest, NewConsolidationIsRecordedAndItsMasterSaved) {
  auto s = SampleShipment(1);
  // RLX 1 together with a track_no of "*" makes this shipment open a new consolidation instead of
  // joining one.
  s->RLX = 1;
  s->track_no = "*";
  s->PORT_CODE = "BUF";
  s->cst_broker = "BRK0001";
  ASSERT_TRUE(AssignNumbers(*s, false, *s, -1));
  EXPECT_TRUE(s->NewConsolidation);
  // The master draws before the child from both counters. It takes id 42 and serial 42, the latter
  // for the companion number, which leaves id 43 and serial 43 to the child.
  EXPECT_EQ(s->MasterId, 42);
  EXPECT_EQ(s->shipmentid, 43);
  EXPECT_EQ(s->CompanionNo, CarrierTrackingNumber("4RT52X", "01", "0000042"));
  // The lead is the companion number put through Base26. It is the key of the CONSOL row and the
  // track_no of both child and master, so it is what ties the three together.
  const std::string lead = util::Base26(s->CompanionNo);
  EXPECT_EQ(s->track_no, lead);
  EXPECT_EQ(s->Packages[0]->TRACK_NO, CarrierTrackingNumber("4RT52X", "01", "0000043"));

  DATA4 consol = mOpen(CodeBaseHandle, Table("CONSOL"), "LEAD_TRACK");
  ASSERT_EQ(d4seek(consol, lead), 0);
  EXPECT_TRUE(tfetch(consol, "VOID"));
  d4close(consol);

  // Copied before the save, because saving resets consolidation fields of the shipment, as the
  // next checks show for NewConsolidation and MasterId.
  const std::string companion = s->CompanionNo;
  ASSERT_TRUE(SaveShipment(*s, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
  EXPECT_FALSE(s->NewConsolidation);
  EXPECT_EQ(s->MasterId, -1);
  consol = mOpen(CodeBaseHandle, Table("CONSOL"), "LEAD_TRACK");
  ASSERT_EQ(d4seek(consol, lead), 0);
  EXPECT_FALSE(tfetch(consol, "VOID"));
  EXPECT_EQ(fetch(consol, "TRACK_NO"), companion);
  // The CONSOL row carries the child's id, 43, although its TRACK_NO is the companion number that
  // belongs to the master's package.
  EXPECT_EQ(lfetch(consol, "SHIPMENTID"), 43);
  EXPECT_EQ(d4skip(consol, 1), r4eof) << "one row per lead";
  d4close(consol);

  const std::string ship = Table("SHIPMENT");
  // The master is a SHIPMENT row of its own under id 42, with one package row that bears the
  // companion number. No test code fills it; broker and sold-to come over from the child.
  EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", 42, "pkg_type"), "9");
  EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", 42, "err_stat"), "I");
  EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", 42, "track_no"), lead);
  EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", 42, "cst_broker"), "BRK0001");
  EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", 42, "so_custid"), "C7") << "the child's sold-to";
  EXPECT_EQ(FieldByNumber(Table("PACKAGE"), "SHIPMENTID", 42, "TRACK_NO"), companion);
  EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", 43, "track_no"), lead);
}

// Combined Shipment Entry in the multi-shipper edition: the first shipment of
// a new entry carries the entry number; a later one joins it.
TEST_F(AssignNumbersTest, CombinedEntryOpensAndIsJoined) {
  Restart({{"System Settings", "Mode", "1"}, {"System Settings", "MultiShipper", "1"}});
  auto first = SampleShipment(2);
  first->CSE = true;
  first->SoldToParty.CustomerId = "NEWCUST";
  first->cst_broker = "BRK0001";
  ASSERT_TRUE(AssignNumbers(*first, false, *first, -1));
  // An entry number is the letter A, nine digits and a check digit. For A000000123 the A is
  // skipped and the rest gives 1 + 2 x 2 + 3 = 8, so the digit that completes the ten is 2.
  const std::string entry = "A000000123" + std::string(1, TrackingCheckDigit("A000000123"));
  EXPECT_EQ(entry, "A0000001232");
  EXPECT_EQ(first->track_no, entry);
  // The entry number takes the place of the first package's own number and uses no serial, so the
  // second package gets 42, the first one drawn.
  EXPECT_EQ(first->Packages[0]->TRACK_NO, entry);
  EXPECT_EQ(first->Packages[1]->TRACK_NO, CarrierTrackingNumber("4RT52X", "01", "0000042"));
  // The save comes between the two numberings, so the second shipment, with the same sold-to
  // customer and broker, finds the entry already in the tables.
  ASSERT_TRUE(SaveShipment(*first, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));

  auto second = SampleShipment(1);
  second->CSE = true;
  second->SoldToParty.CustomerId = "NEWCUST";
  second->cst_broker = "BRK0001";
  ASSERT_TRUE(AssignNumbers(*second, false, *second, -1));
  EXPECT_EQ(second->track_no, entry);
  // In a shipment that joins an entry even the first package draws a serial, here 43, because the
  // entry number is already taken by the first shipment.
  EXPECT_EQ(second->Packages[0]->TRACK_NO, CarrierTrackingNumber("4RT52X", "01", "0000043"));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AssignNumbersTest, PlainShipmentOfTheMultiShipperEditionMarksTrackNo) {
  Restart({{"System Settings", "Mode", "1"}, {"System Settings", "MultiShipper", "1"}});
  auto s = SampleShipment(1);
  // The account is given in lower case and differs from the main shipper's 4RT52X, so the expected
  // number shows both where the account came from and that it is upper-cased.
  s->ShipperParty.Account = "77ab";
  ASSERT_TRUE(AssignNumbers(*s, false, *s, -1));
  EXPECT_EQ(s->track_no, "0");
  EXPECT_EQ(s->Packages[0]->TRACK_NO, CarrierTrackingNumber("77AB", "01", "0000042")) << "the shipment's own account";
}

}  // namespace
