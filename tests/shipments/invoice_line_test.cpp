/*
 * Checks how an invoice line is cleared, appended to the INVOICE table and loaded from it under
 * different host settings. Each host test starts the host with its settings before it uses a line,
 * because Clear and Append behave according to them. The clearing test relies on the field probes
 * to find out which values survive, and the others compare columns and members directly.
 */
#include <gtest/gtest.h>

#include "field_probes.h"
#include "shipment_host.h"
#include "shipments/invoice_line.h"
#include "shipments/shipment_rows.h"

namespace {

class InvoiceLineTest : public ShipmentHostTest {};

// A line with all its fields changed is cleared and compared with a new line cleared in the same
// way; names that still differ are fields Clear did not touch. Show NACB makes it clear the
// weights, net_unit and NAFTA as well. The multi-shipper edition clears track_no, but only with
// Mode 1: MultiShipper alone gives the plain list.
TEST_F(InvoiceLineTest, ClearKeepsWhatTheEditionLeaves) {
  struct Case {
    const char *what;
    std::vector<IniSetting> ini;
    std::vector<std::string> kept;
  };
  const std::string S = "System Settings";
  const Case cases[] = {
      {"plain", {}, {"track_no", "part_num", "UnitMeasDesc", "CountryName", "net_wgt", "net_unit", "total_wgt", "NAFTA"}},
      {"show NACB", {{"System settings", "Show NACB", "1"}}, {"track_no", "part_num", "UnitMeasDesc", "CountryName"}},
      {"multi-shipper edition",
       {{S, "Mode", "1"}, {S, "MultiShipper", "1"}},
       {"part_num", "UnitMeasDesc", "CountryName", "net_wgt", "net_unit", "total_wgt", "NAFTA"}},
      {"multi-shipper without mode 1", {{S, "MultiShipper", "1"}},
       {"track_no", "part_num", "UnitMeasDesc", "CountryName", "net_wgt", "net_unit", "total_wgt", "NAFTA"}},
  };
  for (const Case &c : cases) {
    StartHost(c.ini);
    TInvoiceLine used;
    DirtyAll(used, InvoiceLineProbes());
    used.Clear();
    TInvoiceLine fresh;
    // The new line is cleared too, so fields that Clear sets to something other than zero or blank
    // also compare as equal.
    fresh.Clear();
    EXPECT_EQ(DifferingFields(used, fresh, InvoiceLineProbes()), c.kept) << c.what;
  }
  StartHost({{"System settings", "Show NACB", "1"}});
  TInvoiceLine line;
  line.Clear();
  // Under Show NACB the cleared value of NAFTA is 2, not zero.
  EXPECT_EQ(line.NAFTA, 2);
}

TEST_F(InvoiceLineTest, AppendWritesWeightsOnlyWhenAsked) {
  struct Case {
    const char *units;
    bool withWeights;
    const char *netWgt;
    const char *totalWgt;
    const char *netUnit;
    const char *nafta;
  };
  // Append works out the total itself: 4 units of 2.5 give 10.00. The unit written follows the
  // UNITS setting, so Imperial stores lbs although the line says kgs. Without weights the four
  // columns stay blank and total_wgt in the line stays 0.
  const Case cases[] = {
      {"Imperial", true, "2.50", "10.00", "lbs", "1"},
      {"Metric", true, "2.50", "10.00", "kgs", "1"},
      {"Imperial", false, "", "", "", ""},
  };
  for (const Case &c : cases) {
    StartHost({{"Shipper Information", "UNITS", c.units}});
    TInvoiceLine line;
    line.Clear();
    line.shipmentid = 710;
    line.part_num = "P4";
    line.num_units = 4;
    line.net_wgt = 2.5;
    line.net_unit = "kgs";  // the installation's units decide what is written
    line.NAFTA = 1;
    ASSERT_TRUE(line.Append(Path("INVOICE"), c.withWeights)) << c.units;
    EXPECT_EQ(line.total_wgt, c.withWeights ? 10.0 : 0.0) << c.units;

    // Opened without a tag, the table is in record order, so its bottom is the row just appended.
    TestTable t(Path("INVOICE"), nullptr);
    ASSERT_EQ(d4bottom(t.get()), r4success);
    EXPECT_EQ(fetch(t.get(), "part_num"), "P4");
    EXPECT_EQ(fetch(t.get(), "num_units"), "4");
    EXPECT_EQ(fetch(t.get(), "net_wgt"), c.netWgt) << c.units << c.withWeights;
    EXPECT_EQ(fetch(t.get(), "total_wgt"), c.totalWgt) << c.units << c.withWeights;
    EXPECT_EQ(fetch(t.get(), "net_unit"), c.netUnit) << c.units << c.withWeights;
    EXPECT_EQ(fetch(t.get(), "NAFTA"), c.nafta) << c.units << c.withWeights;
  }
}

// Append answers false both when the table does not exist and when a number does not fit its
// column.
TEST_F(InvoiceLineTest, AppendAnswersFailure) {
  StartHost();
  TInvoiceLine line;
  line.Clear();
  EXPECT_FALSE(line.Append(Path("NOINVOICE"), false));
  line.num_units = 123456789;  // wider than its column
  EXPECT_FALSE(line.Append(Path("INVOICE"), false));
}

// The cases follow the order of the rows of shipment 700, since each pass loads the current row
// and then steps to the next. A NAFTA text of Y loads as 2 and 1 as 1.
TEST_F(InvoiceLineTest, LoadLooksUpNamesAndReadsNaftaAsText) {
  struct Case {
    const char *part;
    const char *unitName;
    const char *countryName;
    int nafta;
  };
  const Case cases[] = {
      {"P-NAFTA-Y", "EACH", "CANADA", 2},
      {"P-NAFTA-1", "", "", 1},
  };
  StartHost();
  TestTable t(Path("INVOICE"), "SHIPMENTID");
  ASSERT_TRUE(shipments::SeekShipmentRows(t.get(), 700));
  for (const Case &c : cases) {
    TInvoiceLine line;
    line.Load(t.get(), true);
    EXPECT_EQ(line.part_num, c.part);
    EXPECT_EQ(line.invoice_no, "INV700");
    EXPECT_EQ(line.UnitMeasDesc, c.unitName) << c.part;
    EXPECT_EQ(line.CountryName, c.countryName) << c.part;
    EXPECT_EQ(line.NAFTA, c.nafta) << c.part;
    TInvoiceLine without;
    // The 7 is a marker: loading with false must leave NAFTA alone.
    without.NAFTA = 7;
    without.Load(t.get(), false);
    EXPECT_EQ(without.NAFTA, 7) << c.part;
    shipments::NextShipmentRow(t.get(), 700);
  }
}

TEST(InvoiceLineDescriptions, ThreeLines) {
  TInvoiceLine line;
  // Runs one step past both ends. Indexes 1 to 3 reach the three descriptions, while D0 and D4 are
  // dropped and reading those indexes gives an empty string.
  for (int i = 0; i <= 4; ++i) line.SetDesc(i, "D" + std::to_string(i));
  EXPECT_EQ(line.part_desc1, "D1");
  EXPECT_EQ(line.part_desc2, "D2");
  EXPECT_EQ(line.part_desc3, "D3");
  EXPECT_EQ(line.GetDesc(2), "D2");
  EXPECT_EQ(line.GetDesc(0), "");
  EXPECT_EQ(line.GetDesc(4), "");
}

}  // namespace
