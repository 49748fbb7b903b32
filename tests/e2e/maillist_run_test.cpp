// Basic runs end to end: the run driver with the program's own engines over
// an installation, the wizard's and order form's answers and the date dialog
// scripted, the saved shipments read back with an independent table reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "orders/maillist_test_host.h"
#include "support/scripted_dialogs.h"
#include "support/sqlite_file.h"
#include "ui/command_line.h"
#include "ui/engine_factory.h"
#include "ui/program_settings.h"
#include "ui/run_driver.h"
#include "ui/scripted_seams.h"

namespace {

using namespace uitest;
using ui::OrderBox;
using ui::OrderEdit;
using Step = ScriptedOrderPages::Step;
constexpr uint8_t kNext = ui::kAnswerNext, kExit = ui::kAnswerExit;

struct Options {
  bool autoPrint = false, saveErrors = true, suspend = false;
};

class BasicRun : public mailtest::MailListHost {
 protected:
  // One basic run through the wizard: data source 0 (list file) or 1 (mapping
  // file), then the options; answers the order form's Processed and Errors.
  std::pair<int32_t, int32_t> RunWizard(int dataSource, const std::string &source, Options o) {
    Trace trace;
    ScriptedUI ui(trace);
    ScriptedWizard wizard(trace);
    ScriptedOrderPages order(trace);
    std::unique_ptr<ui::RunSettings> settings = ui::SettingsOf(**settings_);
    order.settings = settings.get();
    wizard.answers = {{kNext, dataSource}};
    order.steps = {{0, kNext,
                    [&](ScriptedOrderPages &p) {
                      p.SetText(OrderEdit::Source, source);
                      p.SetText(OrderEdit::DefaultShipment, Path("DEFAULT.SHP"));
                    }},
                   {1, kNext, nullptr},
                   {2, kNext,
                    [&](ScriptedOrderPages &p) {
                      p.SetChecked(OrderBox::AutoPrint, o.autoPrint);
                      p.SetChecked(OrderBox::SaveErrors, o.saveErrors);
                      p.SetChecked(OrderBox::Suspend, o.suspend);
                    }},
                   {2, kExit, nullptr}};
    // "<< &Previous" once the run has shown it is complete.
    ui.At(100, [&] { order.PressStop(); });
    ui::TRunDriver driver({&wizard, &order, settings.get(), ui::ProgramEngines()}, ui::ParseCommandLine({"/b"}));
    driver.Run();
    EXPECT_EQ(trace.text, "D P0 P1 P2 R H P2");
    EXPECT_TRUE(order.steps.empty());
    return {order.Processed, order.Errors};
  }

  // The given columns of every row of a table as dbfread sees them, joined by '|'.
  std::vector<std::string> Rows(const std::string &table, const std::string &columns) {
    const std::string out = host_ + "/rows.txt";
    const std::string cmd = "/usr/bin/python3 -c \"import sys; from dbfread import DBF\n"
                            "for r in DBF(sys.argv[1], ignorecase=True, lowernames=True):\n"
                            "  print('|'.join(str(r.get(c)) for c in sys.argv[2].split(',')))\" " +
                            host_ + "/" + table + ".DBF " + columns + " > " + out;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> rows;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }
  // Every SHIPMENT row the runs wrote, the id first, then the columns given.
  std::vector<std::string> NewShipments(const std::string &columns) {
    std::vector<std::string> rows;
    for (const std::string &row : Rows("SHIPMENT", "shipmentid," + columns))
      if (fixture_.count(row.substr(0, row.find('|'))) == 0) rows.push_back(row);
    return rows;
  }
  // Id, status, message, ship-to id and name, and the release date when asked.
  std::vector<std::string> Shipments(bool withRelease = false) {
    return NewShipments(std::string("err_stat,err_code,st_custid,st_name") + (withRelease ? ",rele_date" : ""));
  }
  void SetUp() override {
    MailListHost::SetUp();
    LayZoneCharts();
    for (const std::string &row : Shipments()) fixture_.insert(row.substr(0, row.find('|')));
  }
  std::set<std::string> fixture_;
};

const char *kMls =
    "M,4,C1,,Good One,,,,1 Main St,,,M5V 2T6,Toronto,ON,,,,,,,,,,,,,,,,CA,\r\n"
    "X,4,not a customer line\r\n"
    "M,4,C2,,Good Two,,,,2 Main St,,,M4B 1B3,Toronto,ON,,,,,,,,,,,,,,,,CA,\r\n"
    "M,4,C3,,Unknown Postal,,,,3 Main St,,,K1P 5K7,Ottawa,ON,,,,,,,,,,,,,,,,CA,\r\n";

// The installation's postal table has no range for K1P.
constexpr const char *kUnknownPostal = "Ship To Postal Code is invalid.";

TEST_F(BasicRun, AnMLSFileBecomesImportedShipments) {
  SaveDefault();
  EXPECT_EQ(RunWizard(0, WriteList("list.MLS", kMls), {}), std::make_pair(3, 1));
  EXPECT_EQ(Shipments(), (std::vector<std::string>{"42|I||C1|GOOD ONE", "43|I||C2|GOOD TWO",
                                                   std::string("44|E|") + kUnknownPostal + "|C3|UNKNOWN POSTAL"}));
}

TEST_F(BasicRun, AnSLSFileOfReturnsUnderPrintToSuspendKeepsOrDropsItsErrors) {
  ScriptedDialogs dates({46400, 46400});  // 2027-01-13 for each run
  SaveDefault(ReturnToShipper);
  const std::string list = WriteList("ids.SLS", "C100\r\nC1000\r\n");
  EXPECT_EQ(RunWizard(0, list, {.suspend = true}), std::make_pair(2, 2));
  EXPECT_EQ(dates.modes, std::vector<int>{1});  // once for the run
  // A return goes out from the customer: the ship-to stays the default's.
  EXPECT_EQ(Shipments(true),
            (std::vector<std::string>{"42|E|||MAIN SHIPPER|2027-01-13", "43|E|||MAIN SHIPPER|2027-01-13"}));
  EXPECT_EQ(RunWizard(0, list, {.saveErrors = false, .suspend = true}), std::make_pair(2, 2));
  EXPECT_EQ(Shipments().size(), 2u);  // nothing more saved
}

// Two customers in Buffalo under a consolidation default: the first opens a
// consolidation at the port, the second joins it with the lead's sold-to.
TEST_F(BasicRun, ConsolidationChildrenOpenAndJoinByTheirPort) {
  {
    // The express service reaches Buffalo.
    DATA4 zips = mOpen(CodeBaseHandle, Path("ZNRT\\USZIP"), nullptr);
    ASSERT_EQ(d4appendBlank(zips), 0);
    replace(zips, "ZIP_CODE", "14201");
    replace(zips, "STATE_CODE", "NY");
    replace(zips, "XPR", "T");
    d4close(zips);
  }
  SaveDefault([](TShipment &s) {
    s.RLX = 1;
    s.srv_lvl = "01";
    s.customs_d = "PRINTED BOOKS";
    s.invoice_no = "INV-1";
    s.curr_type = "CAD";
    s.BILL_DT = 1;
    s.DutyPayerParty = s.ShipperParty;
  });
  const std::string list = WriteList(
      "children.MLS",
      "M,2,C1,,Buffalo One,,,,1 Main St,,,14201,Buffalo,NY,,"
      "S1,IMP001,Sold One,,,,1 Sold St,,,14202,Buffalo,NY,,,US,\r\n"
      "M,2,C2,,Buffalo Two,,,,2 Main St,,,14201,Buffalo,NY,,"
      "S2,IMP002,Sold Two,,,,2 Sold St,,,14202,Buffalo,NY,,,US,\r\n");
  EXPECT_EQ(RunWizard(0, list, {.autoPrint = true}), std::make_pair(2, 0));
  const std::vector<std::string> consol = Rows("CONSOL", "lead_track,void");
  ASSERT_EQ(consol.size(), 1u);
  const std::string lead = consol[0].substr(0, consol[0].find('|'));
  EXPECT_EQ(consol[0], lead + "|False");
  // The master (saved as imported), the child that opened it, the child that joined it.
  EXPECT_EQ(NewShipments("err_stat,track_no,pkg_type,rlx,port_code,st_custid,so_name,so_acctno"),
            (std::vector<std::string>{"42|I|" + lead + "|9|1|BUF||SOLD ONE|IMP001",
                                      "43||" + lead + "|0|1|BUF|C1|SOLD ONE|IMP001",
                                      "44||" + lead + "|0|1|BUF|C2|SOLD ONE|IMP001"}));
}

TEST_F(BasicRun, ADLSMapOverTheCustomerTableTakesTheRecordsItsQuerySelects) {
  SaveDefault();
  const std::string map = WriteList("CUSTOMER.MAP",
                                    "[Map Type]\r\nVersion=2.0\r\nMap Mode=2\r\nMap Type=1\r\nSource Type=DBF\r\n"
                                    "[Query]\r\nQuery Lines=1\r\nQuery Line [1] Field=ACTIVE\r\n"
                                    "Query Line [1] Type=Logical\r\nQuery Line [1] Relation==\r\n"
                                    "Query Line [1] Text=T\r\n");
  EXPECT_EQ(RunWizard(1, map, {.autoPrint = true}), std::make_pair(2, 1));
  EXPECT_EQ(Shipments(), (std::vector<std::string>{"42|||C100|Maple Foods",
                                                   std::string("43|E|") + kUnknownPostal + "|C1000|Long Id Ltd"}));
}

TEST_F(BasicRun, ADLSMapOverSQLiteThroughItsODBCDriver) {
  if (!HaveSqliteOdbcDriver()) GTEST_SKIP() << "no SQLite ODBC driver";
  SaveDefault();
  const std::string dsn = MakeSqliteSource(host_ + "/customers.sqlite", R"(
CREATE TABLE CUSTS (ID TEXT, NAME TEXT, ADDR TEXT, POSTAL TEXT, CITY TEXT, PROV TEXT, CTRY TEXT);
INSERT INTO CUSTS VALUES ('W1', 'West One', '1 Front St', 'M5V 2T6', 'Toronto', 'ON', 'CA');
INSERT INTO CUSTS VALUES ('W2', 'West Two', '2 Front St', 'M4B 1B3', 'Toronto', 'ON', 'CANADA');
)");
  const std::string map = WriteList("CUSTOMER.MAP",
                                    "[Map Type]\r\nVersion=2.0\r\nMap Mode=2\r\nMap Type=1\r\nSource Type=ODBC\r\n"
                                    "Data Source=" + dsn + "\r\nCatalog 1=main\r\nTable 1=CUSTS\r\n[Field Map]\r\n"
                                    "Map1 To [0]=CUST_ID\r\nMap1 From [0]=ID\r\nMap1 To [1]=COMP_NAME\r\n"
                                    "Map1 From [1]=NAME\r\nMap1 To [2]=CITY\r\nMap1 From [2]=CITY\r\n"
                                    "Map1 To [3]=ADDR_1\r\nMap1 From [3]=ADDR\r\nMap1 To [4]=POST_CODE\r\n"
                                    "Map1 From [4]=POSTAL\r\nMap1 To [5]=PROVINCE\r\nMap1 From [5]=PROV\r\n"
                                    "Map1 To [6]=CTRY_NAME\r\nMap1 From [6]=CTRY\r\n");
  EXPECT_EQ(RunWizard(1, map, {}), std::make_pair(2, 0));
  EXPECT_EQ(Shipments(), (std::vector<std::string>{"42|I||W1|West One", "43|I||W2|West Two"}));
}

}  // namespace
