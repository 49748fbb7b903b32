// An order kept in SQLite (header row, package rows, invoice-line rows, read
// through a mapping file and the ODBC driver) gives the same shipment as the
// same order written as H, P and I lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "orders/order_header_test_host.h"
#include "platform/utility.h"

namespace {

// The test both checks this exact path and writes it into the DSN, so a machine with the driver
// elsewhere skips the test.
constexpr const char *kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Fixing two decimals keeps a REAL column read through the driver and a number parsed from text
// from differing in form only: 3.5 and "3.5" both become the same two-decimal text.
std::string Num(double x) { return util::FormatFixed(x, 2); }

// Everything an order sets, one field after the other.
std::string Describe(const TShipment &s) {
  std::ostringstream o;
  // The four parties share one layout, one line each, so a mismatch in the comparison points to
  // the party by its line.
  auto party = [&](const TShipperInfo &p) {
    o << p.CustomerId << "|" << p.Name << "|" << p.Account << "|" << p.Contact << "|" << p.Phone << "|"
      << p.GetAddress(1) << "|" << p.GetAddress(2) << "|" << p.City << "|" << p.PostalCode << "|" << p.Province
      << "|" << p.Country << "|" << p.TaxId << "\n";
  };
  party(s.ShipperParty);
  party(s.ShipToParty);
  party(s.SoldToParty);
  party(s.BillToParty);
  // The int casts make these members print as numbers, whatever small or enumerated type holds
  // them.
  o << s.reference0 << "|" << s.reference1 << "|" << s.srv_lvl << "|" << int(s.pkg_type) << "|" << s.pkg_count << "|"
    << s.bill_opt << "|" << s.sat_delv << s.adult_sig << s.documents << "|" << s.comm_ents << "|" << s.invoice_no
    << "|" << s.cst_broker << "|" << s.customs_d << "|" << s.curr_type << "|" << s.terms_sale << "|" << int(s.CARRIER)
    << "|" << int(s.RS) << "|" << int(s.RLX) << "|" << s.decl_stmt << "|" << s.AES << "\n";
  // Packages are written in stored order, so both routes must also agree on which package comes
  // first.
  for (const auto &p : s.Packages)
    o << "P " << Num(p->WGT) << "|" << Num(p->LENGTH) << "x" << Num(p->WIDTH) << "x" << Num(p->HEIGHT) << "|"
      << Num(p->DECL_VAL) << "|" << Num(p->COD_AMT) << "|" << p->REFERENCE1 << "|" << p->SHIP_REF1 << "|"
      << p->SHIP_REF2 << "|" << p->DEL_CONF << int(p->DelConfKind) << p->CASH_ONLY << p->ADD_HAND << "\n";
  // CountryName is given by neither source, only the origin code is, so comparing it checks that
  // both routes fill it alike.
  for (const auto &l : s.InvoiceLines)
    o << "I " << l->part_num << "|" << l->num_units << "|" << l->unit_meas << "|" << l->GetDesc(1) << "|"
      << l->harm_code << "|" << l->ctry_org << "|" << l->CountryName << "|" << Num(l->unit_value) << "|"
      << Num(l->total_val) << "\n";
  return o.str();
}

class SqliteOrderTest : public OrderMapTest {
 protected:
  // Builds the database with Python's sqlite3 module. The script goes in through standard input,
  // so its quotes and line breaks never meet the shell. The function returns void because
  // ASSERT_EQ needs that.
  void Sql(const std::string &db, const std::string &script) {
    const std::string py = host_ + "/make_db.py";
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before Python runs it. The same holds for the SQL file below.
    std::ofstream(py) << "import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\nc.executescript(sys.stdin.read())\n"
                         "c.commit()\n";
    const std::string sql = host_ + "/make_db.sql";
    std::ofstream(sql) << script;
    // A failing SQL statement raises an exception in Python, which gives a non-zero exit status
    // and fails here.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + py + " " + db + " < " + sql).c_str()), 0);
  }
};

TEST_F(SqliteOrderTest, MappedRowsGiveTheShipmentOfTheOrderLines) {
  if (!std::ifstream(kSqliteDriver)) GTEST_SKIP() << "no SQLite ODBC driver";
  const std::string db = host_ + "/orders.sqlite";
  // Order 7 has two packages and two invoice lines tied to it by ORDERID. Order 8 has PROCESSED
  // set and no detail rows; it is there only to be passed over.
  Sql(db, R"(
CREATE TABLE ORDERS (ORDERID INTEGER, PROCESSED BOOLEAN, REF TEXT, REF2 TEXT, NAME TEXT, CONTACT TEXT, PHONE TEXT,
  ADDR1 TEXT, CITY TEXT, POSTAL TEXT, PROV TEXT, COUNTRY TEXT, SRV TEXT, PKGTYPE INTEGER, PKGCOUNT INTEGER,
  BILLOPT TEXT, BTNAME TEXT, BTACCT TEXT, SAT BOOLEAN, COMMENTS TEXT, INVNO TEXT, CUSTOMS TEXT, CURR TEXT,
  TERMS TEXT, CARRIER INTEGER, STMT TEXT, AES TEXT);
INSERT INTO ORDERS VALUES (7, 0, 'WEB-7', 'PO-9', 'RHEIN INSTRUMENTS GMBH', 'ANNA WEBER', '4930555', 'FRIEDRICHSTR 10',
  'BERLIN', '10117', '', 'DE', '31', 0, 2, 'PP', 'RHEIN AG', 'R77', 1, 'HANDLE WITH CARE', 'INV-1',
  'INSTRUMENTS', 'EUR', 'DAP', 0, 'ORIGINAL GOODS', 'X123');
INSERT INTO ORDERS VALUES (8, 1, 'DONE', '', 'ALREADY READ', '', '', '', '', '', '', 'CA', '', 0, 1, '', '', '', 0,
  '', '', '', '', '', 0, '', '');
CREATE TABLE PACKAGES (ORDERID INTEGER, WGT REAL, LEN REAL, WID REAL, HGT REAL, DECL REAL, REF1 TEXT, CONF INTEGER,
  CASH BOOLEAN);
INSERT INTO PACKAGES VALUES (7, 3.5, 12, 10, 6, 150, 'BOX-A', 1, 0);
INSERT INTO PACKAGES VALUES (7, 1.25, 8, 6, 4, 0, 'BOX-B', 0, 1);
CREATE TABLE LINES (ORDERID INTEGER, PART TEXT, UNITS INTEGER, UOM TEXT, DESC1 TEXT, HS TEXT, ORIGIN TEXT,
  UVAL REAL, TVAL REAL);
INSERT INTO LINES VALUES (7, 'GAUGE-1', 2, 'EA', 'PRESSURE GAUGE', '902620', 'CA', 45.5, 91);
INSERT INTO LINES VALUES (7, 'CABLE-9', 10, 'EA', 'SENSOR CABLE', '854442', 'CN', 3.25, 32.5);
)");
  const std::string dsn = host_ + "/orders.dsn";
  // A file DSN that names the driver by its path needs no driver or data source registered on the
  // machine.
  std::ofstream(dsn) << "[ODBC]\nDRIVER=" << kSqliteDriver << "\nDatabase=" << db << "\n";
  const std::string map = host_ + "/ORDERS.MAP";
  {
    // The enclosing block closes the stream, so the whole map is on disk before Open reads it.
    std::ofstream m(map);
    // "main" is SQLite's name for the primary database. Each table has its own key field, ORDERID
    // in all three, which links the detail rows to their order.
    m << "[Map Type]\nMap Type=Order In\nSource Type=ODBC\nData Source=" << dsn
      << "\nCatalog 1=main\nTable 1=ORDERS\nCatalog 2=main\nTable 2=PACKAGES\nCatalog 3=main\nTable 3=LINES\n"
         "Processed Field=PROCESSED\nKey Field 1=ORDERID\nKey Field 2=ORDERID\nKey Field 3=ORDERID\n[Field Map]\n";
    // To is the name on the shipment's side, From the column of the source table.
    const struct {
      int Map, Table;
      const char *To, *From;
    } kEntries[] = {
        {1, 1, "REFERENCE0", "REF"},  {1, 1, "REFERENCE1", "REF2"},   {1, 1, "ST_NAME", "NAME"},
        {1, 1, "ST_CONTACT", "CONTACT"}, {1, 1, "ST_PHONE", "PHONE"}, {1, 1, "ST_ADDR1", "ADDR1"},
        {1, 1, "ST_CITY", "CITY"},    {1, 1, "ST_POSTAL", "POSTAL"},  {1, 1, "ST_PROV", "PROV"},
        {1, 1, "ST_COUNTRY", "COUNTRY"}, {1, 1, "SRV_LVL", "SRV"},    {1, 1, "PKG_TYPE", "PKGTYPE"},
        {1, 1, "PKG_COUNT", "PKGCOUNT"}, {1, 1, "BILL_OPT", "BILLOPT"}, {1, 1, "BT_NAME", "BTNAME"},
        {1, 1, "BT_ACCTNO", "BTACCT"}, {1, 1, "SAT_DELV", "SAT"},     {1, 1, "COMM_ENTS", "COMMENTS"},
        {1, 1, "INVOICE_NO", "INVNO"}, {1, 1, "CUSTOMS_D", "CUSTOMS"}, {1, 1, "CURR_TYPE", "CURR"},
        {1, 1, "TERMS_SALE", "TERMS"}, {1, 1, "CARRIER", "CARRIER"},  {1, 1, "DECL_STMT", "STMT"},
        {1, 1, "AES", "AES"},
        {2, 2, "WGT", "WGT"},         {2, 2, "LENGTH", "LEN"},        {2, 2, "WIDTH", "WID"},
        {2, 2, "HEIGHT", "HGT"},      {2, 2, "DECL_VAL", "DECL"},     {2, 2, "REFERENCE1", "REF1"},
        {2, 2, "DEL_CONF", "CONF"},   {2, 2, "CASH_ONLY", "CASH"},
        {3, 3, "PART_NUM", "PART"},   {3, 3, "NUM_UNITS", "UNITS"},   {3, 3, "UNIT_MEAS", "UOM"},
        {3, 3, "PART_DESC1", "DESC1"}, {3, 3, "HARM_CODE", "HS"},     {3, 3, "CTRY_ORG", "ORIGIN"},
        {3, 3, "UNIT_VALUE", "UVAL"}, {3, 3, "TOTAL_VAL", "TVAL"},
    };
    // One counter per map, each starting at 0; element 0 stays unused because maps are numbered
    // from 1.
    int index[4] = {};
    for (const auto &e : kEntries) {
      const int k = index[e.Map]++;
      // To and From are paired by the same index. The third entry gives "Map1 To [2]=ST_NAME" and
      // "Map1 From [2]=T1    NAME"; the first package entry starts again at [0] under Map2.
      m << "Map" << e.Map << " To [" << k << "]=" << e.To << "\nMap" << e.Map << " From [" << k << "]=T" << e.Table
        << "    " << e.From << "\n";
    }
  }
  std::vector<std::unique_ptr<TNACBShipment>> mapped;
  // The hook takes the finished shipment out of the engine and leaves an empty one, so
  // CurrentShipment is not null when control returns to the engine.
  order_->BeforeCompletion = [&](TOrder &o) {
    mapped.push_back(std::move(o.CurrentShipment));
    o.CurrentShipment = std::make_unique<TNACBShipment>();
  };
  ASSERT_TRUE(order_->Open(3, map, false, ""));
  order_->ProcessOrders();
  // This has to be an ASSERT, since front() below is undefined on an empty vector.
  ASSERT_EQ(mapped.size(), 1u);  // the row marked processed is not read

  // The same order as lines, read by an engine of the order file: the first
  // package and invoice line are the header's own.
  order_ = std::make_unique<TOrder>(&processed_, &errors_, &stop_);
  // The new engine carries over neither the hook nor the opened map, and needs its mode set again
  // as StartHost does. The mapped shipment survives the old engine because the vector owns it.
  order_->Mode = 3;
  auto lines = ReadOne({
      HLine(4, {{3, "WEB-7"}, {5, "RHEIN INSTRUMENTS GMBH"}, {6, "ANNA WEBER"}, {7, "4930555"}, {8, "FRIEDRICHSTR 10"},
                {11, "DE"}, {12, "BERLIN"}, {13, "10117"}, {15, "31"}, {16, "P"}, {17, "2"}, {18, "3.5"}, {20, "12"},
                {21, "10"}, {22, "6"}, {23, "PP"}, {25, "RHEIN AG"}, {26, "R77"}, {37, "150"}, {38, "1"},
                {41, "HANDLE WITH CARE"}, {44, "INV-1"}, {58, "INSTRUMENTS"}, {60, "EUR"}, {61, "DAP"}, {63, "1"},
                {64, "GAUGE-1"}, {65, "2"}, {66, "EA"}, {67, "PRESSURE GAUGE"}, {70, "902620"}, {71, "CA"},
                {72, "45.5"}, {73, "91"}, {75, "PO-9"}, {76, "BOX-A"}, {102, "ORIGINAL GOODS"}, {110, "1"},
                {111, "0"}, {144, "X123"}}),
      DetailLine("P", 4, {"1.25", "", "8", "6", "4", "0", "0", "BOX-B", "", "", "", "1", "0", "0", "0"}),
      DetailLine("I", 2, {"CABLE-9", "10", "EA", "SENSOR CABLE", "", "", "854442", "CN", "3.25", "32.5"}),
  });
  EXPECT_EQ(Describe(*mapped.front()), Describe(*lines));
  // Equal descriptions alone would also result if both routes lost the same rows; the counts rule
  // that out.
  EXPECT_EQ(mapped.front()->Packages.size(), 2u);
  EXPECT_EQ(mapped.front()->InvoiceLines.size(), 2u);
}

}  // namespace
