// Mapped header, package and invoice-line rows: the targets of each map and
// the fields they set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/order_header_test_host.h"
#include "platform/utility.h"

namespace {

std::string Num(double x) { return util::FormatFixed(x, 2); }
std::string Bool(bool b) { return b ? "T" : "F"; }

// The helpers from here to Date each set the kind and the one member that belongs to it. Setting a
// member without its kind would leave the value labelled as something else.
TMapValue Text(const char *t) {
  TMapValue v;
  v.kind = TMapValue::Kind::Text;
  v.text = t;
  return v;
}
TMapValue Int(int32_t i) {
  TMapValue v;
  v.kind = TMapValue::Kind::Integer;
  v.integer = i;
  return v;
}
TMapValue Float(double x) {
  TMapValue v;
  v.kind = TMapValue::Kind::Float;
  v.number = x;
  return v;
}
TMapValue Flag(bool b) {
  TMapValue v;
  v.kind = TMapValue::Kind::Boolean;
  v.boolean = b;
  return v;
}
// A date travels in number, the same member Float uses, so only the kind tells the two apart.
TMapValue Date(TDateTime d) {
  TMapValue v;
  v.kind = TMapValue::Kind::DateTime;
  v.number = d;
  return v;
}

using Row = std::vector<std::pair<const char *, TMapValue>>;

// Feeds mapped rows straight to the order parser without a database: Fill puts a row into one of
// the order's three maps, and Mapped runs the parser on it and hands back the shipment it built.
class MappedRowTest : public OrderMapTest {
 protected:
  // Clears the map first, so a field of an earlier row cannot leak into the next one. The name is
  // stored twice, in upper case and as written, which lets rows use spellings such as reference1
  // or Rele_Date.
  static void Fill(TOrderFieldMap &map, const Row &row) {
    map.clear();
    for (const auto &[name, value] : row) map.push_back({util::UpperAscii(name), 1, name, value});
  }
  // One mapped order: the header row, then each package and invoice row.
  std::unique_ptr<TNACBShipment> Mapped(const Row &header, bool overwrite = true, const std::vector<Row> &packages = {},
                                        const std::vector<Row> &lines = {},
                                        const std::function<void(TShipment &)> &prepare = {}) {
    // Works on the fixture's own order object, so what is set here stays set for the next call
    // unless it is replaced below.
    TOrder &o = *order_;
    o.SourceIsODBC = true;
    // The country table has to be open while the rows are parsed. It is closed and its pointer
    // reset at the end, so that no closed handle stays in the order.
    o.CountryTable = mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\COUNTRY", "CODE");
    o.CurrentShipment = std::make_unique<TNACBShipment>();
    // Runs before the header is parsed, so that the values it sets are already there as defaults
    // when overwrite is false.
    if (prepare) prepare(*o.CurrentShipment);
    Fill(o.Map1, header);
    // The reference is looked up in Map1, which is why the map is filled first.
    o.ParseHeader(o.MapText(1, "REFERENCE0"), 0, overwrite);
    // The comma keeps filling and parsing together in the loop body: each row replaces the one
    // before it in Map2 and is parsed before the next arrives.
    for (const Row &p : packages) Fill(o.Map2, p), o.ParsePackage(0);
    for (const Row &l : lines) Fill(o.Map3, l), o.ParseInvoiceLine(0);
    d4close(o.CountryTable);
    o.CountryTable = nullptr;
    // Ownership passes to the caller and the order is left without a shipment; the next call makes
    // a new one.
    return std::move(o.CurrentShipment);
  }
};

// Read is a plain function pointer, so the lambdas in the table cannot capture anything and see
// just the shipment.
struct MappedCase {
  Row Header;
  std::string (*Read)(const TShipment &);
  std::string Expected;
};

// Each case has the row, a reader that joins the resulting fields into one text, and that text.
// Some pairs show a gate from both sides: SO_CUSTID is dropped unless SO_NAME comes with it, and
// Rele_Date counts only with a return code in RS, so OCT gives 5/47000.00 and an empty code
// 0/0.00. In the last case 43 characters of comment are cut to 40, and an empty broker becomes
// US237-QOR.
const MappedCase kCases[] = {
    {{{"REFERENCE0", Text("R0")}, {"reference1", Text("R1")}, {"ST_NAME", Text("Acme")}, {"ST_ADDR2", Text("Suite 2")},
      {"ST_POSTAL", Text("K1A 0B1")}, {"ST_COUNTRY", Text("CA")}},
     [](const TShipment &s) {
       return s.reference0 + "|" + s.reference1 + "|" + s.ShipToParty.Name + "|" + s.ShipToParty.GetAddress(2) + "|" +
              s.ShipToParty.PostalCode;
     },
     "R0|R1|Acme|Suite 2|K1A 0B1"},
    // package type: a box has one package; a package its count, total weight with "Use Total Weights" only
    {{{"PKG_TYPE", Int(3)}, {"PKG_COUNT", Int(4)}},
     [](const TShipment &s) { return std::to_string(s.pkg_type) + "/" + std::to_string(s.pkg_count); }, "3/1"},
    {{{"PKG_TYPE", Int(0)}, {"PKG_COUNT", Int(4)}, {"TOT_WGT", Float(9)}},
     [](const TShipment &s) { return std::to_string(s.pkg_count) + "/" + Num(s.tot_wgt); }, "4/0.00"},
    // the header map's own quirks: SH_TAXID is the ship-to's, terms and currency taken whole
    {{{"SH_TAXID", Text("T9")}, {"TERMS_SALE", Text("NONE")}, {"CURR_TYPE", Text("XCAD")}},
     [](const TShipment &s) { return s.ShipToParty.TaxId + "|" + s.terms_sale + "|" + s.curr_type; }, "T9|NONE|XCAD"},
    {{{"SAT_DELV", Flag(true)}, {"ADULT_SIG", Flag(true)}, {"DOCUMENTS", Flag(true)}, {"ADD_DOC", Flag(true)}},
     [](const TShipment &s) {
       // No customs description is in the row; the documents flag alone fills in DOCUMENTS ONLY.
       return Bool(s.sat_delv) + Bool(s.adult_sig) + Bool(s.documents) + Bool(s.add_doc) + "|" + s.customs_d;
     },
     "TTTT|DOCUMENTS ONLY"},
    {{{"SO_CUSTID", Text("S1")}, {"SO_CONTACT", Text("Sue")}},
     [](const TShipment &s) { return s.SoldToParty.CustomerId + "|" + s.SoldToParty.Contact; }, "|"},
    {{{"SO_CUSTID", Text("S1")}, {"SO_NAME", Text("Buyer")}, {"SO_CITY", Text("Paris")}},
     [](const TShipment &s) { return s.SoldToParty.CustomerId + "|" + s.SoldToParty.Name + "|" + s.SoldToParty.City; },
     "S1|Buyer|Paris"},
    {{{"RS", Text("OCT")}, {"Rele_Date", Date(47000)}},
     [](const TShipment &s) { return std::to_string(s.RS) + "/" + Num(s.rele_date) + "/" + s.ShipToParty.Account; },
     "5/47000.00/"},
    {{{"RS", Text("")}, {"Rele_Date", Date(47000)}},
     [](const TShipment &s) { return std::to_string(s.RS) + "/" + Num(s.rele_date); }, "0/0.00"},
    {{{"CARRIER", Int(2)}, {"NRV_ACCTNO", Text("N1")}, {"TRUCK_NO", Text("T1")}, {"CWT", Flag(true)}},
     [](const TShipment &s) { return std::to_string(s.CARRIER) + s.NRV_ACCTNO + s.TRUCK_NO + Bool(s.CWT); }, "2N1T1T"},
    {{{"CARRIER", Int(0)}, {"NRV_ACCTNO", Text("N1")}, {"RES_IND", Flag(true)}, {"CWT", Flag(true)}},
     [](const TShipment &s) { return std::to_string(s.CARRIER) + s.NRV_ACCTNO + Bool(s.RES_IND) + Bool(s.CWT); },
     "0TF"},
    {{{"KVTENABLE", Flag(true)}, {"KVTFAIL", Text("f@x")}, {"KVTSHIP2", Flag(true)}, {"KVTEXC5", Flag(true)},
      {"KVTSUB2", Int(3)}, {"KVTEMAIL2", Text("two@x")}, {"EMAILTEXT", Text("hi")}},
     [](const TShipment &s) {
       const TShipperInfo &t = s.ShipToParty;
       // Index 0 is the address given as KVTFAIL, and KVTEMAIL2 is read back at index 2. The parts
       // join as T, f@x, T, T, 3, two@x, then the text after the bar.
       return Bool(t.NotifyEnabled) + t.GetNotifyEmail(0) + Bool(t.GetNotifyShip(2)) + Bool(t.GetNotifyException(5)) +
              std::to_string(t.GetNotifyKind(2)) + t.GetNotifyEmail(2) + "|" + t.EmailText;
     },
     "Tf@xTT3two@x|hi"},
    {{{"EXC_AMOUNT", Float(12)}, {"EXC_RPCT", Int(5)}, {"DT_NAME", Text("Duty")}, {"DT_FAX", Text("9")},
      {"BILL_FRT", Int(2)}, {"BILL_DT", Int(3)}, {"AES", Text("A1")}, {"LID", Text("L9")}},
     [](const TShipment &s) {
       // Tradequill is not in the row: the amount of 12 switches it on, which gives 12.00T5.
       return Num(s.ShipToParty.exc_amount) + Bool(s.ShipToParty.Tradequill) + std::to_string(s.ShipToParty.exc_rpct) +
              "|" + s.DutyPayerParty.Name + s.DutyPayerParty.Fax + "|" + std::to_string(s.BILL_FRT) +
              std::to_string(s.BILL_DT) + s.AES + s.ShipToParty.LocationId;
     },
     "12.00T5|Duty9|23A1L9"},
    {{{"COMM_ENTS", Text("0123456789012345678901234567890123456789XYZ")}, {"CST_BROKER", Text("")}},
     [](const TShipment &s) { return s.comm_ents + "|" + s.cst_broker; },
     "0123456789012345678901234567890123456789|US237-QOR"},
};

TEST_F(MappedRowTest, HeaderTargets) {
  // The shipment is a temporary that lives to the end of the statement. That is long enough,
  // because Read returns its text by value. A failure is labelled with the first field of the row.
  for (const MappedCase &c : kCases) EXPECT_EQ(c.Read(*Mapped(c.Header)), c.Expected) << c.Header.front().first;
  // A mapped header has no header package.
  EXPECT_TRUE(Mapped({{"PKG_TYPE", Int(0)}, {"PKG_COUNT", Int(1)}})->Packages.empty());
}

TEST_F(MappedRowTest, HeaderMergedIntoDefaults) {
  // With overwrite false, the row holds an empty text, a false flag and a zero on purpose: these
  // are the values that must not displace a default.
  auto s = Mapped({{"ST_PHONE", Text("")}, {"ST_NAME", Text("New")}, {"SAT_DELV", Flag(false)}, {"BILL_FRT", Int(0)},
                   {"KVTSHIP1", Flag(false)}},
                  false, {}, {}, [](TShipment &d) {
                    d.ShipToParty.Phone = "P0";
                    d.sat_delv = true;
                    d.BILL_FRT = 2;
                    d.ShipToParty.SetNotifyShip(1, true);
                    d.SoldToParty.Country = "GB";
                  });
  // The empty phone keeps P0, while the non-empty name wins.
  EXPECT_EQ(s->ShipToParty.Phone + "|" + s->ShipToParty.Name, "P0|New");
  // A mapped false cannot clear a flag that the defaults have set.
  EXPECT_TRUE(s->sat_delv);
  EXPECT_EQ(s->BILL_FRT, 2);
  EXPECT_TRUE(s->ShipToParty.GetNotifyShip(1));
  // The sold-to party takes name and phone from the ship-to after the merge, hence New from the
  // row and P0 from the defaults. Its country is not copied and stays GB.
  EXPECT_EQ(s->SoldToParty.Name + "|" + s->SoldToParty.Phone + "|" + s->SoldToParty.Country, "New|P0|GB");
}

TEST_F(MappedRowTest, PackageAndInvoiceRows) {
  // The second package row has a weight and nothing else, to show that every row makes a package
  // of its own. Several numbers are given as integers, such as a width of 8, and must still arrive
  // as decimals.
  auto s = Mapped({{"REFERENCE0", Text("R0")}, {"ST_COUNTRY", Text("DE")}}, true,
                  {{{"WGT", Float(2.5)}, {"DIM_WGT", Float(3)}, {"LENGTH", Float(10.5)}, {"WIDTH", Int(8)},
                    {"HEIGHT", Float(4)}, {"DECL_VAL", Float(40)}, {"COD_AMT", Float(5)}, {"REFERENCE1", Text("a")},
                    {"REFERENCE4", Text("d")}, {"CASH_ONLY", Flag(true)}, {"ADD_HAND", Flag(true)},
                    {"DEL_CONF", Int(1)}, {"DG_EXEMPT", Flag(true)}},
                   {{"WGT", Int(1)}}},
                  {{{"PART_NUM", Text("P1")}, {"NUM_UNITS", Int(3)}, {"UNIT_MEAS", Text("EA")},
                    {"PART_DESC1", Text("Widget")}, {"PART_DESC3", Text("Red")}, {"HARM_CODE", Text("8471")},
                    {"CTRY_ORG", Text("CN")}, {"UNIT_VALUE", Float(2)}, {"TOTAL_VAL", Float(0.001)}}});
  ASSERT_EQ(s->Packages.size(), 2u);
  const TPackage &p = *s->Packages[0];
  // DEL_CONF 1 sets both the flag and the kind, giving T1 within TTT1T. The length stays 10.50,
  // where an H record would round it to 11. R0 comes from the header row, not from the package
  // row.
  EXPECT_EQ(Num(p.WGT) + Num(p.DIM_WGT) + "|" + Num(p.LENGTH) + "x" + Num(p.WIDTH) + "x" + Num(p.HEIGHT) + "|" +
                Num(p.DECL_VAL) + Num(p.COD_AMT) + "|" + p.REFERENCE1 + p.REFERENCE4 + "|" + Bool(p.CASH_ONLY) +
                Bool(p.ADD_HAND) + Bool(p.DEL_CONF) + std::to_string(p.DelConfKind) + Bool(p.DG_EXEMPT) + "|" +
                p.SHIP_REF1,
            "2.503.00|10.50x8.00x4.00|40.005.00|ad|TTT1T|R0");
  ASSERT_EQ(s->InvoiceLines.size(), 1u);
  const TInvoiceLine &l = *s->InvoiceLines[0];
  // CHINA is not in the row but is found from the origin code CN. The total of 0.001 is raised to
  // one cent, so it reads 0.01 instead of the 0.00 that rounding alone would give.
  EXPECT_EQ(l.part_num + std::to_string(l.num_units) + l.unit_meas + l.GetDesc(1) + l.GetDesc(3) + l.harm_code +
                l.ctry_org + l.CountryName + Num(l.unit_value) + Num(l.total_val),
            "P13EAWidgetRed8471CNCHINA2.000.01");
}

}  // namespace
