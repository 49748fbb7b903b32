// What the savers write, read back by independent readers: python3-dbfread
// for the tables and index_dump for their compound-index tags.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/utility.h"
#include "shipments/numbering.h"
#include "shipments/shipment_persistence.h"
#include "shipments/shipment_persistence_test_data.h"
#include "shipments/shipment_persistence_test_host.h"
#include "support/command_lines.h"

namespace {


// Runs on a fixed clock, so the dates and times in the saved rows can be compared as literal text.
class SavedTablesPeers : public persist_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The whole part of the value is the day and the fraction the time of day: .5 is noon, which
    // the test finds again as shiptime 1200.
    platform::SetClockForTests([] { return 46000.5; });  // 2025-12-09 at noon
  }
  void TearDown() override {
    // The clock is global to the program, so the fixed one is taken out here before the next test
    // can see it.
    platform::SetClockForTests({});
    HostTest::TearDown();
  }
  // One line per record in table order, with the fields joined by "|". Deleted records are listed
  // too, with a leading "*", as INVOICE row 800 shows.
  std::vector<std::string> Rows(const char *table, const char *fields) {
    return PeerRows(dir, table, fields);
  }
  // "key recno" lines of a tag in key order.
  std::vector<std::string> Keys(const char *table, const char *type, const char *tag) {
    return CommandLines(std::string("index_dump --type ") + type + " " + dir + "/" + table + ".CDX " + tag);
  }
  // Compares whole lines, so a row with one differing field counts as absent. Expecting exactly 1
  // also catches a row written twice.
  static int Count(const std::vector<std::string> &lines, const std::string &line) {
    int n = 0;
    for (const auto &l : lines) n += l == line;
    return n;
  }
};

// Saves three shipments on top of the fixture's nine rows. Numbering the first, which has RLX set,
// also yields a master, so the master gets id 42, the child 43 and the plain shipment 44.
TEST_F(SavedTablesPeers, SavedTablesAndTagsReadRight) {
  auto child = persist_test::SampleShipment(1);
  child->RLX = 1;
  child->track_no = "*";
  child->PORT_CODE = "BUF";
  ASSERT_TRUE(AssignNumbers(*child, false, *child, -1));
  const std::string lead = child->track_no;
  const std::string companion = child->CompanionNo;
  ASSERT_TRUE(SaveShipment(*child, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));

  auto plain = persist_test::SampleShipment(2);
  plain->RS = 2;
  ASSERT_TRUE(AssignNumbers(*plain, false, *plain, -1));
  ASSERT_TRUE(SaveShipment(*plain, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
  // Loading 44 and saving it under a new reference must change its row, not add one: nine fixture
  // rows plus 42, 43 and 44 make the 12 expected below.
  TShipment again;
  again.Clear();
  ASSERT_TRUE(LoadShipment(again, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE", 44));
  again.reference0 = "ORD-9B";
  ASSERT_TRUE(SaveShipment(again, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));

  // Tables.
  const auto shipments = Rows("SHIPMENT", "shipmentid,err_stat,pkg_type,track_no,reference0,RS,RLX");
  ASSERT_EQ(shipments.size(), 12u);
  EXPECT_EQ(Count(shipments, "42|I|9|" + lead + "||0|1"), 1) << "the master";
  EXPECT_EQ(Count(shipments, "43||0|" + lead + "|ORD-9|0|1"), 1) << "the child";
  EXPECT_EQ(Count(shipments, "44||0|" + plain->Packages[0]->TRACK_NO + "|ORD-9B|6|0"), 1) << "updated in place";
  EXPECT_EQ(Count(Rows("SHIPMENT", "shipmentid,shipdate,shiptime,rele_date"), "43|2025-12-09|1200|2025-12-09"), 1);
  const auto packages = Rows("PACKAGE", "SHIPMENTID,PKG_NO,TRACK_NO,VOID");
  // One fixture row, one package each for the master and the child, and two for the plain
  // shipment. The master's package carries the child's companion number, the same one CONSOL lists
  // for shipment 43.
  EXPECT_EQ(packages.size(), 5u);
  EXPECT_EQ(Count(packages, "42|1|" + companion + "|False"), 1);
  EXPECT_EQ(Count(packages, "44|2|" + plain->Packages[1]->TRACK_NO + "|False"), 1);
  EXPECT_EQ(Rows("INVOICE", "shipmentid,part_num,invoice_no"),
            (std::vector<std::string>{"*800|OLD-DELETED|", "801|KEPT|", "43|P-1|INV-9", "44|P-1|INV-9"}));
  EXPECT_EQ(Rows("CONSOL", "LEAD_TRACK,CONSOL_TYP,SHIPMENTID,TRACK_NO,VOID"),
            std::vector<std::string>{lead + "|1|43|" + companion + "|False"});
  EXPECT_EQ(Rows("SHIPNO", "SHIPMENTID"), std::vector<std::string>{"44"});
  EXPECT_EQ(Rows("SHIPPER", "SHIPPER_ID,track_num"), (std::vector<std::string>{"SH2|500", "SH1|45"}));

  // Tags.
  const auto ids = Keys("SHIPMENT", "num", "SHIPMENTID");
  ASSERT_EQ(ids.size(), 12u);
  // The master is written while the child is saved, before the child's row.
  EXPECT_EQ(ids[0], "42 10");
  EXPECT_EQ(ids[1], "43 11");
  EXPECT_EQ(ids[2], "44 12");
  // Keys come in numeric order, not record order: 604 is record 9 but sorts behind 44, which is
  // record 12.
  EXPECT_EQ(ids.back(), "604 9");
  const auto references = Keys("SHIPMENT", "char", "REFERENCE0");
  EXPECT_EQ(references.size(), 12u);
  // The second save must move the key of record 12 from ORD-9 to ORD-9B. A stale key left behind
  // would make 13 entries instead of 12.
  EXPECT_EQ(Count(references, "ORD-9B 12"), 1);
  EXPECT_EQ(Count(references, "ORD-9 11"), 1);
  EXPECT_EQ(Keys("SHIPMENT", "char", "SHIPPER").size(), 12u);
  EXPECT_EQ(Keys("PACKAGE", "num", "SHIPMENTID"),
            (std::vector<std::string>{"42 2", "43 3", "44 4", "44 5", "700 1"}));
  // The deleted record of 800 keeps its key in the tag, so a seek by shipment id can land on
  // deleted rows.
  EXPECT_EQ(Keys("INVOICE", "num", "SHIPMENTID"), (std::vector<std::string>{"43 3", "44 4", "800 1", "801 2"}));
  EXPECT_EQ(Keys("CONSOL", "char", "LEAD_TRACK"), std::vector<std::string>{lead + " 1"});
}

}  // namespace
