// Counters, check digits and the bill-of-lading number.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/xbase/xbase_admin.h"
#include "shipments/numbering.h"
#include "shipments/shipment_persistence.h"
#include "shipments/shipment_persistence_test_data.h"
#include "shipments/shipment_persistence_test_host.h"
#include "shipments/tracking.h"

namespace {

using persist_test::HostTest;
using persist_test::SampleShipment;

// After the skipped lead, characters at odd positions count once and those at even positions
// twice, and the digit lifts the sum to the next multiple of ten. A sum of 68 gives 2; a sum that
// is already a multiple of ten, such as the 0 of an empty number, gives 0.
TEST(TrackingCheckDigit, WorkedNumbers) {
  struct Case {
    const char *number;
    char digit;
  } cases[] = {
      {"7K4RT52X010012345", '2'},  // skips "7K"; 16 + 2 x 26 = 68
      {"7k4rt52x010012345", '2'},  // upper-cased first
      {"A000000123", '2'},         // an entry number skips one character
      {"92000000000000001", '9'},  // 90..94 skip two: the 1 at an odd position is not doubled
      {"95000000000000001", '3'},  // any other lead skips one: 5 + 2 x 1
      {"", '0'},
  };
  for (const Case &c : cases) EXPECT_EQ(TrackingCheckDigit(c.number), c.digit) << c.number;
}

TEST(TrackingCheckDigit, CharacterValues) {
  const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'A', 2}, {'H', 9}, {'I', 0},
                                        {'R', 9}, {'S', 0}, {'Z', 7}, {'-', 0}};
  for (const auto &[ch, value] : cases) EXPECT_EQ(TrackingCharValue(ch), value) << ch;
}

TEST(TrackingNumbers, Spelling) {
  // The account is trimmed and upper-cased, then joined in order: 7K, account, service code,
  // serial and check digit.
  EXPECT_EQ(CarrierTrackingNumber(" 4rt52x ", "01", "0012345"), "7K4RT52X010012345" + std::string(1, '2'));
  // A courier number is only account and serial. The account keeps its case and its inner blank,
  // and no check digit follows.
  EXPECT_EQ(CourierTrackingNumber("ab 1", "0000042"), "ab 10000042");
  // After 93103 the account is filled with zeros to six characters and the number to five digits:
  // 00A1B2 and 00013. Longer values go in whole, so the text can grow past 16 characters.
  EXPECT_EQ(BOLNumberText("A1B2", 13), "9310300A1B200013");
  EXPECT_EQ(BOLNumberText("1234567", 123456), "931031234567123456");  // nothing is cut
}

class Numbering : public HostTest {
 protected:
  // Overwrites a stored counter. With a key the record is sought through the tag; without one
  // record 1 is taken, which suits SHIPNO. A failed ASSERT leaves only this helper, and the
  // calling test runs on.
  void SetCounter(const char *table, const char *tag, const char *key, const char *field, int64_t value) {
    DATA4 t = mOpen(CodeBaseHandle, Table(table), tag);
    ASSERT_TRUE(t);
    ASSERT_EQ(key ? d4seek(t, key) : d4go(t, 1), 0);
    ASSERT_TRUE(ireplace(t, field, value));
    d4close(t);
  }
};

TEST_F(Numbering, ShipmentIdsCountAndWrap) {
  EXPECT_EQ(NextShipmentID(), 42);
  EXPECT_EQ(NextShipmentID(), 43);
  // 9999999 is the largest number of seven digits. The next draw wraps to 1 and not to 0, since 0
  // is the answer of a failed draw.
  SetCounter("SHIPNO", nullptr, nullptr, "SHIPMENTID", 9999999);
  EXPECT_EQ(NextShipmentID(), 1);
}

// Numbers an order drew at an earlier try come first: an id only while no
// live SHIPMENT row has it; then the counters go on.
TEST_F(Numbering, NumbersOnOfferComeBeforeTheCounters) {
  auto live = SampleShipment(1);
  live->shipmentid = 51;
  live->Packages[0]->SHIPMENTID = 51;
  ASSERT_TRUE(SaveShipment(*live, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
  OfferNumbers({{50, 51, 52}, {77}});
  EXPECT_EQ(NextShipmentID(), 50);
  EXPECT_EQ(NextShipmentID(), 52);  // 51 is a saved shipment's
  EXPECT_EQ(NextShipmentID(), 42);  // the counter's, once the offer is used up
  EXPECT_EQ(NextTrackingSerial(), "0000077");
  EXPECT_EQ(NextTrackingSerial(), "0000042");
  // The record of numbers handed out follows the order of the draws and mixes offered numbers with
  // counter numbers. The refused 51 is not in it.
  EXPECT_EQ(NumbersHandedOut().ShipmentIds, (std::vector<int32_t>{50, 52, 42}));
  EXPECT_EQ(NumbersHandedOut().TrackingSerials, (std::vector<int32_t>{77, 42}));
  // A new offer, even an empty one, starts the record afresh: afterwards it holds only 43.
  OfferNumbers({});
  EXPECT_EQ(NextShipmentID(), 43);
  EXPECT_EQ(NumbersHandedOut().ShipmentIds, std::vector<int32_t>{43});
}

TEST_F(Numbering, EmptyShipmentCounterGetsOneRecord) {
  const std::string empty = BuildHost("persist/empty_shipno");
  ASSERT_FALSE(empty.empty());
  // Replaces the host's counter table with one that has no records, so the first draw has to
  // append the record before it can count from 1.
  std::filesystem::copy_file(empty + "/SHIPNO.DBF", dir + "/SHIPNO.DBF",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(NextShipmentID(), 1);
  DATA4 t = mOpen(CodeBaseHandle, Table("SHIPNO"), nullptr);
  EXPECT_EQ(d4recCountDo(t), 1);
  d4close(t);
}

TEST_F(Numbering, TrackingSerialsCountAndWrap) {
  EXPECT_EQ(NextTrackingSerial(), "0000042");
  // The counter holds the last serial given, not the next one, and is stored without the leading
  // zeros that the serial has.
  EXPECT_EQ(MainShipperField("track_num"), "42");
  SetCounter("shipper", "main", "t", "track_num", 9999999);
  EXPECT_EQ(NextTrackingSerial(), "0000001");
}

TEST_F(Numbering, BillOfLading) {
  // The flag goes in and comes out: true asks for the counter to be stored, and a successful draw
  // sets it back to false.
  bool advance = false;
  std::string number;
  ASSERT_TRUE(NextBOLNumber(advance, "A1B2", number));
  // BOL_NUM stands at 12 and the number is made from the next value, 13. Without the flag 13 is
  // not stored, so the second call gives the same text again and only then writes 13.
  EXPECT_EQ(number, "9310300A1B200013");
  EXPECT_EQ(MainShipperField("BOL_NUM"), "12");  // not advanced: the same number next time
  advance = true;
  ASSERT_TRUE(NextBOLNumber(advance, "A1B2", number));
  EXPECT_EQ(number, "9310300A1B200013");
  EXPECT_FALSE(advance);
  EXPECT_EQ(MainShipperField("BOL_NUM"), "13");

  SetCounter("SHIPPER", "MAIN", "T", "BOL_NUM", 4999);
  advance = true;
  ASSERT_TRUE(NextBOLNumber(advance, "A1B2", number));
  // A draw from 4999 does not go on to 5000. The test leaves open which thousand the new seed is
  // and checks only the remainder, then rebuilds the expected text from the stored value.
  const int32_t stored = std::stoi(MainShipperField("BOL_NUM"));
  EXPECT_EQ(stored % 1000, 1) << "reseeded to a multiple of 1000 before the draw";
  EXPECT_EQ(number, BOLNumberText("A1B2", stored));
}

TEST_F(Numbering, MissingMainShipperDrawsNothing) {
  DATA4 t = mOpen(CodeBaseHandle, Table("shipper"), "main");
  ASSERT_EQ(d4seek(t, "t"), 0);
  ASSERT_TRUE(treplace(t, "MAIN", false));
  d4close(t);
  std::string error;
  EXPECT_EQ(NextTrackingSerial(&error), "");
  EXPECT_NE(error.find("main shipper"), std::string::npos) << error;
  bool advance = true;
  std::string number = "x";
  EXPECT_FALSE(NextBOLNumber(advance, "A1B2", number));
  // A failed draw empties the caller's text, so the old "x" cannot pass for a number, but it
  // leaves the flag true because nothing was stored.
  EXPECT_EQ(number, "");
  EXPECT_TRUE(advance);
}

// A record held by another process: the draw fails after the bounded wait
// and the counter is not written.
TEST_F(Numbering, LockedCountersFailTheDraw) {
  struct Counter {
    const char *table;
    const char *tag;
    const char *key;
    const char *field;
  } counters[] = {{"SHIPNO", nullptr, nullptr, "SHIPMENTID"}, {"shipper", "main", "t", "track_num"}};
  auto fieldOf = [&](const Counter &c) {
    DATA4 t = mOpen(CodeBaseHandle, Table(c.table), c.tag);
    std::string v = (c.key ? d4seek(t, c.key) : d4go(t, 1)) == 0 ? fetch(t, c.field) : "<missing>";
    d4close(t);
    return v;
  };
  // Keeps the two expected failures short, at about 100 ms each; the wait is put back to 2000 at
  // the end so that later tests are not affected.
  xbase::SetLockWaitMs(100);
  for (const Counter &c : counters) {
    // Two pipes keep the processes in step. The child reports on one that it holds the lock, and
    // the parent tells it on the other to let go; without the first the draw could run before the
    // record is locked.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child opens the table itself after the fork, so the lock belongs to another process
      // than the one that draws.
      DATA4 t = mOpen(CodeBaseHandle, Table(c.table), c.tag);
      const int rc = c.key ? d4seek(t, c.key) : d4go(t, 1);
      const char ok = rc == 0 && d4lock(t, d4recNo(t)) == 0 ? 'L' : 'F';
      (void)!write(toParent[1], &ok, 1);
      char done;
      (void)!read(toChild[0], &done, 1);
      // Leaves without running the destructors and test teardown inherited from the parent. The
      // end of the process also releases the record lock.
      _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(toParent[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    std::string error;
    const std::string before = fieldOf(c);
    // Each counter has its own sign of failure: an empty serial, or id 0. The null key marks the
    // id counter.
    if (c.key) {
      EXPECT_EQ(NextTrackingSerial(&error), "");
    } else {
      EXPECT_EQ(NextShipmentID(&error), 0);
    }
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_EQ(fieldOf(c), before);
    (void)!write(toChild[1], "x", 1);
    // The child must be gone, and its lock with it, before the next counter gets its turn.
    waitpid(pid, nullptr, 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
  }
  xbase::SetLockWaitMs(2000);
}

}  // namespace
