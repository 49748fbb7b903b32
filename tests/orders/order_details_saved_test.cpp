// A day's order file (tests/fixtures/ordermap/ORDER.TXT) read into shipments,
// saved into the host's tables and read back by an independent reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "orders/order_header_test_host.h"
#include "shipments/numbering.h"
#include "shipments/shipment_writer.h"
#include "support/command_lines.h"

namespace {

// The test below runs the whole path in one go: read the order file, give each shipment an id and
// numbers, save it, then compare table rows as text. ids_ links saving to checking. It has to be
// filled before Rows is called, because with no ids Rows keeps nothing and returns an empty list.
class SavedOrdersTest : public OrderMapTest {
 protected:
  // The rows of the saved shipments (the installation has others).
  std::vector<std::string> Rows(const char *table, const char *fields) {
    // Keeps the peer's lines that begin with one of the saved ids, so shipmentid must be the first
    // field asked for. The bar is part of the prefix so that id 12 does not also pick up the rows
    // of id 123. Rows stay in the order the peer returns them, and the expected lists depend on
    // that order.
    std::vector<std::string> out;
    for (const std::string &line : PeerRows(host_, table, fields))
      for (const std::string &id : ids_)
        if (line.rfind(id + "|", 0) == 0) out.push_back(line);
    return out;
  }
  std::vector<std::string> ids_;
};

TEST_F(SavedOrdersTest, OrderFileSavedAsTheOrdersSay) {
  StartHost({{"IDG", "Show IDG", "1"}});
  auto orders = ReadOrderFile();
  // An assertion rather than an expectation, because orders[0] to orders[2] are indexed further
  // down.
  ASSERT_EQ(orders.size(), 3u);
  for (auto &s : orders) {
    s->pkg_count = static_cast<int32_t>(s->Packages.size());  // as the completion settles it
    std::string error;
    // Zero means that no id could be had, with the reason in error. The id has to be on the
    // shipment before the save, since the saved rows are later found by it.
    s->shipmentid = NextShipmentID(&error);
    ASSERT_NE(s->shipmentid, 0) << error;
    ASSERT_TRUE(AssignNumbers(*s, true, *s, -1, &error)) << error;
    ASSERT_TRUE(SaveShipment(*s, SystemSettings->DataDir, "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
  }
  const std::string a = std::to_string(orders[0]->shipmentid), b = std::to_string(orders[1]->shipmentid),
                    c = std::to_string(orders[2]->shipmentid);
  ids_ = {a, b, c};

  // An empty field leaves two bars side by side, as in order b, where no comment stands between
  // the broker and the account number.
  EXPECT_EQ(Rows("SHIPMENT",
                 "shipmentid,reference0,reference1,st_name,st_postal,st_country,srv_lvl,pkg_type,pkg_count,IDG,"
                 "curr_type,cst_broker,comm_ents,sh_acctno,RES_IND,KVTENABLE,KVTEMAIL1,KVTSHIP1,emailtext"),
            (std::vector<std::string>{
                a + "|SO-1001|PO-77|MAPLE LEAF LABS, INC.|K1N 5Y3|CA|11|0|3|True|CAD|US237-QOR|LEAVE AT RECEPTION|"
                    "4RT52X|True|True|JEAN@MAPLELEAF.CA|True|YOUR ORDER IS ON ITS WAY",
                b + "|SO-1002|PO-78|RHEIN INSTRUMENTS GMBH|10117|DE|01|0|2|False|EUR|US237-QOR||4RT52X|False|False||"
                    "False|",
                c + "|SO-1003||BUFFALO SUPPLY|14201|US|01|2|1|False|USD|US237-QOR||4RT52X|False|True|"
                    "RECV@BUFFALO.EXAMPLE|True|SHIPPED TODAY",
            }));
  EXPECT_EQ(Rows("SHIPMENT", "shipmentid,so_name,so_country,terms_sale,invoice_no,customs_d,dt_taxid"),
            (std::vector<std::string>{a + "||||||", b + "|RHEIN INSTRUMENTS GMBH|DE|DAP|INV-5001|MEASURING INSTRUMENTS|DE12345",
                                      c + "|||||SPARE PARTS|"}));
  // Package rows repeat the order's two references: the three packages of order a have SO-1001 and
  // PO-77. Pounds are saved as unit 0 and kilograms as 1, and a package without dry ice still
  // shows 0.0 and unit 1.
  EXPECT_EQ(Rows("PACKAGE",
                 "SHIPMENTID,PKG_NO,WGT,LENGTH,WIDTH,HEIGHT,DECL_VAL,REFERENCE1,SHIP_REF1,SHIP_REF2,DEL_CONF,ADD_HAND,"
                 "DRY_ICE,DRYICE_WGT,DRYICE_UNT"),
            (std::vector<std::string>{
                // the header package, with dry ice in pounds; the two P records, the first with dry ice in kilograms
                a + "|1|4.5|12.0|10.0|6.0|250.0|DEPT-A|SO-1001|PO-77|0|False|True|4.0|0",
                a + "|2|6.5|14.5|10.0|8.0|100.0|BOX-1|SO-1001|PO-77|2|False|True|2.2|1",
                a + "|3|3.0|10.0|8.0|6.0|50.0|CHEM-1|SO-1001|PO-77|1|True|False|0.0|1",
                b + "|1|2.0|10.0|8.0|4.0|0.0||SO-1002|PO-78|0|False|False|0.0|1",
                b + "|2|1.2|6.0|4.0|2.0|20.0||SO-1002|PO-78|0|False|False|0.0|1",
                c + "|1|1.0|0.0|0.0|0.0|0.0||SO-1003||0|False|False|0.0|1",
            }));
  // PKG_NO 3 ties the substance to the CHEM-1 package above. As the whole list is compared, a
  // stray row for another package or order would fail too.
  EXPECT_EQ(Rows("DANGER", "SHIPMENTID,PKG_NO,IDG_REF_NO,REG_SET,HAZMAT_NAM,TECH_NAME,HAZMAT_DSC,HAZMAT_QTY,"
                           "HAZMAT_P_T,REP_QTY,EMERG_PHON,ERPCONTACT"),
            (std::vector<std::string>{a + "|3|CH1066|TDG|NITROGEN COMPRESSED|NITROGEN|COMPRESSED GAS|1|FIBREBOARD BOX|"
                                          "|613-555-0100|SAFETY DESK"}));
  // The totals agree with units times unit value: 2 x 45.5 = 91.0 and 10 x 3.25 = 32.5. Order a
  // has no invoice row.
  EXPECT_EQ(Rows("INVOICE", "shipmentid,part_num,num_units,unit_meas,part_desc1,harm_code,ctry_org,unit_value,total_val"),
            (std::vector<std::string>{
                b + "|GAUGE-1|2|EA|PRESSURE GAUGE|902620|CA|45.5|91.0",
                b + "|CABLE-9|10|EA|SENSOR CABLE|854442|CN|3.25|32.5",
                c + "|PART-7|1|EA|SPARE PART||CA|12.0|12.0",
            }));
}

}  // namespace
