// Loading default shipments: deleted rows skipped, codes undone, packages
// filled up to the count, box sizes and party rules on reading.
#include <string>

#include "config/shipping_terms.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence.h"
#include "shipments/shipment_persistence_test_host.h"

namespace {

// Each test gets a freshly built persist/host installation from HostTest::SetUp, so nothing one
// test does to the DEF tables reaches the next.
class TemplateLoad : public persist_test::HostTest {
 protected:
  // Returns what LoadTemplate reports, so a test can tell a template that was found from an id
  // that has no live row.
  bool Load(TShipment &s, int32_t id) {
    return LoadTemplate(s, Data(), "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV", id);
  }
};

TEST_F(TemplateLoad, ReadsTheLiveRowsOfTheTemplate) {
  TShipment s;
  s.Clear();
  ASSERT_TRUE(Load(s, 7));
  EXPECT_EQ(s.reference0, "TEMPLATE 7") << "the deleted row of the id is skipped";
  EXPECT_EQ(s.srv_lvl, "07");
  EXPECT_EQ(s.RS, 2) << "column code 6 is the electronic return label";
  // F/D without payer codes is derived.
  EXPECT_EQ(s.bill_opt, "SDT");
  EXPECT_EQ(s.BILL_FRT, 1);
  EXPECT_EQ(s.BILL_DT, 1);
  EXPECT_EQ(s.ShipToParty.PostalCode, "123456789");
  EXPECT_EQ(s.SoldToParty.Province, "ON") << "a Canadian province comes from the postal code";
  ASSERT_EQ(s.Packages.size(), 3u);
  EXPECT_EQ(s.Packages[0]->WGT, 5) << "the deleted package row is skipped";
  EXPECT_EQ(s.Packages[0]->LENGTH, 20);
  EXPECT_EQ(s.Packages[0]->WIDTH, 30);
  EXPECT_EQ(s.Packages[0]->HEIGHT, 40);
  EXPECT_EQ(s.Packages[1]->WGT, 0);
  ASSERT_EQ(s.InvoiceLines.size(), 1u);
  EXPECT_EQ(s.InvoiceLines[0]->part_num, "LIVE LINE");
}

// The payer codes decide the billing option: freight 1 with duty 2 reads back as DDP here, while 1
// with 1 gives SDT in template 7. The box of 4 x 5 x 6 must come through unchanged.
TEST_F(TemplateLoad, KeepsSetDimensionsAndRederivesDDP) {
  TShipment s;
  s.Clear();
  ASSERT_TRUE(Load(s, 8));
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_EQ(s.Packages[0]->LENGTH, 4);
  EXPECT_EQ(s.Packages[0]->WIDTH, 5);
  EXPECT_EQ(s.Packages[0]->HEIGHT, 6);
  EXPECT_EQ(s.bill_opt, "DDP");
  EXPECT_EQ(s.BILL_FRT, 1);
  EXPECT_EQ(s.BILL_DT, 2);
  EXPECT_EQ(s.RS, 0) << "a stored 1 is no return-service code";
  EXPECT_EQ(s.srv_lvl, "01");
}

// A failed load must write nothing. The test checks a field it set itself and srv_lvl, which still
// holds the "00" that Clear put there.
TEST_F(TemplateLoad, UnknownIdLeavesTheShipment) {
  TShipment s;
  s.Clear();
  s.reference0 = "mine";
  EXPECT_FALSE(Load(s, 99));
  EXPECT_EQ(s.reference0, "mine");
  EXPECT_EQ(s.srv_lvl, "00");
}

TEST(ReturnServiceColumn, CodesBothWays) {
  // The index is the kind and the value is the column code, so kind 2 is stored as 6 and 6 reads
  // back as 2. Code 7 is not in the list and reads as kind 0.
  const int32_t codes[] = {0, 4, 6, 2, 3, 5};
  for (uint8_t kind = 0; kind <= 5; ++kind) {
    EXPECT_EQ(ReturnServiceColumnCode(kind), codes[kind]);
    EXPECT_EQ(ReturnServiceKind(codes[kind]), kind);
  }
  EXPECT_EQ(ReturnServiceKind(7), 0);
}

}  // namespace
