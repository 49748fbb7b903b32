// P, D, I and Q records of every version: the package, dangerous-goods entry,
// invoice line or notification fields each position sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/order_header_test_host.h"
#include "platform/utility.h"
#include "shipments/dg_document_type.h"

namespace {

using Get = std::string (*)(const TShipment &);
std::string Num(double x) { return util::FormatFixed(x, 2); }
std::string Bool(bool b) { return b ? "T" : "F"; }
// The order's packages after the header's own.
const TPackage &Pkg(const TShipment &s, size_t i = 1) {
  static const TPackage none;
  return s.Packages.size() > i ? *s.Packages[i] : none;
}
const TInvoiceLine &Line(const TShipment &s, size_t i = 0) {
  static const TInvoiceLine none;
  return s.InvoiceLines.size() > i ? *s.InvoiceLines[i] : none;
}
std::string Dg(const TShipment &s, int i) {
  const TIDGReference *r = s.Packages.empty() ? nullptr : s.Packages.back()->GetDG(i);
  return r ? r->IDG_REF_NO : "-";
}

struct DetailCase {
  std::vector<std::string> Lines;  // after the header
  Get Read;
  std::string Expected;
};

// A domestic order of the carrier's own service; with dangerous goods when asked.
std::string Header(bool dangerousGoods = false, const char *courier = "0", const char *country = "CA",
                   const char *service = "1") {
  return HLine(5, {{3, "ORD"}, {5, "ACME"}, {11, country}, {15, service}, {16, "P"}, {17, "1"}, {18, "1"},
                   {111, courier}, {149, dangerousGoods ? "1" : "0"}});
}

const DetailCase kPackageCases[] = {
    // version 2: weight and dimensions only
    {{DetailLine("P", 2, {"4.5", "6", "10.5", "8", "3"})},
     [](const TShipment &s) {
       const TPackage &p = Pkg(s);
       return Num(p.WGT) + "/" + Num(p.DIM_WGT) + "/" + Num(p.LENGTH) + "x" + Num(p.WIDTH) + "x" + Num(p.HEIGHT) +
              "/" + p.REFERENCE1 + "/" + Bool(p.DEL_CONF) + "/" + p.SHIP_REF1;
     },
     "4.50/6.00/10.50x8.00x3.00//F/ORD"},
    {{DetailLine("P", 2, {"1", "", "", "", "", "100", "25", "a", "b", "c", "d", "1", "1"})},
     [](const TShipment &s) {
       const TPackage &p = Pkg(s);
       return Num(p.DECL_VAL) + "/" + Num(p.COD_AMT) + "/" + p.REFERENCE1 + p.REFERENCE2 + p.REFERENCE3 +
              p.REFERENCE4 + "/" + Bool(p.CASH_ONLY) + Bool(p.ADD_HAND);
     },
     "100.00/25.00/ABCD/FF"},
    {{DetailLine("P", 3, {"1", "", "", "", "", "", "", "", "", "", "", "1", "1", "3"})},
     [](const TShipment &s) { return Bool(Pkg(s).CASH_ONLY) + Bool(Pkg(s).ADD_HAND) + Bool(Pkg(s).DEL_CONF); },
     "TTF"},
    {{DetailLine("P", 4, {"1", "", "", "", "", "", "", "", "", "", "", "0", "0", "3", "1"})},
     [](const TShipment &s) {
       return Bool(Pkg(s).DEL_CONF) + std::to_string(Pkg(s).DelConfKind) + Bool(Pkg(s).DG_EXEMPT);
     },
     "T3T"},
    {{DetailLine("P", 4, {"1", "", "", "", "", "", "", "", "", "", "", "0", "0", "7"})},
     [](const TShipment &s) { return Bool(Pkg(s).DEL_CONF) + std::to_string(Pkg(s).DelConfKind); }, "F0"},
    // version 5 without dangerous goods: 18-19 read past
    {{DetailLine("P", 5,
                 {"1", "", "", "", "", "", "", "", "", "", "", "0", "0", "0", "0", "4", "2.5", "6", "1", "3.5", "1", "1"})},
     [](const TShipment &s) {
       const TPackage &p = Pkg(s);
       return std::to_string(p.DG_P_TYPE) + "/" + std::to_string(p.NUMCARTONS) + "/" + Bool(p.DRY_ICE) +
              Num(p.DRYICE_WGT) + "/" + std::to_string(p.DRYICE_UNT) + "/" + Bool(p.QUILLANCE);
     },
     "0/6/T3.50/1/T"},
    {{DetailLine("P", 5,
                 {"1", "", "", "", "", "", "", "", "", "", "", "0", "0", "0", "0", "", "", "2", "0", "3.5", "1", "1"})},
     [](const TShipment &s) { return Bool(Pkg(s).DRY_ICE) + Num(Pkg(s).DRYICE_WGT) + Bool(Pkg(s).QUILLANCE); },
     "F0.00T"},
};

const DetailCase kInvoiceCases[] = {
    {{DetailLine("I", 2, {"PN1", "3", "ea", "Widget", "blue", "small", "8471", "DE", "2.5", "7.5", "1"})},
     [](const TShipment &s) {
       const TInvoiceLine &l = Line(s);
       return l.part_num + "|" + std::to_string(l.num_units) + "|" + l.unit_meas + "|" + l.GetDesc(1) + l.GetDesc(3) +
              "|" + l.harm_code + "|" + l.ctry_org + "|" + l.CountryName + "|" + Num(l.unit_value) + "|" +
              Num(l.total_val) + "|" + Bool(l.FDA);
     },
     "PN1|3|EA|WIDGETSMALL|8471|DE|GERMANY|2.50|7.50|F"},
    {{DetailLine("I", 2, {"PN", "x", "", "", "", "", "", "ZZ", "", "0.004"})},
     [](const TShipment &s) {
       return std::to_string(Line(s).num_units) + "|" + Line(s).CountryName + "|" + util::FormatFixed(Line(s).total_val, 3);
     },
     "0||0.010"},
    // the carrier's own service: FDA only
    {{DetailLine("I", 5, {"PN", "4", "", "", "", "", "", "", "", "", "1", "1", "2.5"})},
     [](const TShipment &s) {
       return Bool(Line(s).FDA) + std::to_string(Line(s).NAFTA) + Num(Line(s).net_wgt) + Num(Line(s).total_wgt);
     },
     "T00.000.00"},
};

class DetailRecordTest : public OrderMapTest {};

TEST_F(DetailRecordTest, PackageAndInvoiceLinePositions) {
  for (const DetailCase &c : kPackageCases) {
    std::vector<std::string> lines{Header()};
    lines.insert(lines.end(), c.Lines.begin(), c.Lines.end());
    EXPECT_EQ(c.Read(*ReadOne(lines)), c.Expected) << c.Lines.front();
  }
  for (const DetailCase &c : kInvoiceCases) {
    std::vector<std::string> lines{Header()};
    lines.insert(lines.end(), c.Lines.begin(), c.Lines.end());
    EXPECT_EQ(c.Read(*ReadOne(lines)), c.Expected) << c.Lines.front();
  }
  // A courier shipment takes NAFTA and the net weight per unit.
  auto courier = ReadOne({Header(false, "1", "US"), DetailLine("I", 5, {"PN", "4", "", "", "", "", "", "", "", "", "1", "1", "2.5"})});
  // (Abroad the header has an invoice line of its own, the first.)
  ASSERT_EQ(courier->InvoiceLines.size(), 2u);
  EXPECT_EQ(Line(*courier, 1).NAFTA, 1);
  EXPECT_DOUBLE_EQ(Line(*courier, 1).total_wgt, 10);
}

TEST_F(DetailRecordTest, ForcedSignatureAndMultiShipperReferences) {
  StartHost({{"System Settings", "Force SR", "1"}, {"System Settings", "MultiShipper", "1"}});
  auto forced = ReadOne({Header(), DetailLine("P", 4, {"1", "", "", "", "", "", "", "", "", "", "", "0", "0", "3"})});
  EXPECT_EQ(std::to_string(Pkg(*forced).DelConfKind) + Bool(Pkg(*forced).DEL_CONF), "2T");
  // A courier's package is not forced.
  auto courier = ReadOne({Header(false, "1", "US"), DetailLine("P", 4, {"1", "", "", "", "", "", "", "", "", "", "", "0", "0", "3"})});
  EXPECT_EQ(Pkg(*courier).DelConfKind, 3);
  // Version 2: the references of the last version-2 header; the rest of the record is not read.
  auto v2 = ReadOne({"H,2,ORD,SH2,,ACME,,,,,,CA,,,,,,,P,1,1" + std::string(58, ',') + "R1,R2,R3,R4",
                     DetailLine("P", 2, {"2", "", "", "", "", "", "", "x", "y", "z", "w"})});
  EXPECT_EQ(Pkg(*v2).REFERENCE1 + Pkg(*v2).REFERENCE4, "R1R4");
  EXPECT_DOUBLE_EQ(Pkg(*v2).WGT, 2);
}

TEST_F(DetailRecordTest, DangerousGoodsEntries) {
  StartHost({{"IDG", "Show IDG", "1"}});
  const std::string p = DetailLine("P", 5, {"1"});
  // Four entries on one package: three are kept.
  auto four = ReadOne({Header(true), p, DetailLine("D", 5, {"A1"}), DetailLine("D", 5, {"A2"}),
                       DetailLine("D", 5, {"A3"}), DetailLine("D", 5, {"A4"})});
  ASSERT_EQ(four->Packages.size(), 2u);
  EXPECT_EQ(four->Packages.back()->DGCount(), 3);
  EXPECT_EQ(Dg(*four, 2), "A3");
  // A known chemical fills the entry; fields "only when given" keep its values, the others replace them.
  auto chem = ReadOne({Header(true), p,
                       DetailLine("D", 5, {"CH1066", "", "", "II", "desc", "2", "kg", "", "", "Y", "", "", "", "Bob"})});
  const TIDGReference &e = *chem->Packages.back()->GetDG(0);
  EXPECT_EQ(e.HAZMAT_NAM + "|" + e.TECH_NAME + "|" + e.PACK_GR_NO + "|" + e.HAZMAT_DSC + "|" + e.HAZMAT_QTY + "|" +
                e.HAZMAT_UNT + "|" + e.REP_QTY + "|" + e.EMERG_PHON + "|" + e.ERPCONTACT,
            "NITROGEN COMPRESSED|NITROGEN|II|DESC|2|KG|Y||BOB");
  // An unknown number keeps the record's fields.
  auto unknown = ReadOne({Header(true), p, DetailLine("D", 5, {"NOPE", "tech"})});
  EXPECT_EQ(unknown->Packages.back()->GetDG(0)->TECH_NAME, "TECH");
  EXPECT_EQ(unknown->Packages.back()->GetDG(0)->HAZMAT_NAM, "");
  // Without dangerous goods, or below version 5: ignored.
  EXPECT_EQ(ReadOne({Header(false), p, DetailLine("D", 5, {"A1"})})->Packages.back()->DGCount(), 0);
  EXPECT_EQ(ReadOne({Header(true), p, DetailLine("D", 4, {"A1"})})->Packages.back()->DGCount(), 0);
  // An exempt package takes one entry on the domestic ground lane only.
  const std::string exempt = DetailLine("P", 5, {"1", "", "", "", "", "", "", "", "", "", "", "0", "0", "0", "1"});
  auto ground = ReadOne({Header(true, "0", "CA", "11"), exempt, DetailLine("D", 5, {"A1"}), DetailLine("D", 5, {"A2"})});
  EXPECT_EQ(ground->Packages.back()->DGCount(), 1);
  auto air = ReadOne({Header(true, "0", "CA", "1"), exempt, DetailLine("D", 5, {"A1"})});
  EXPECT_EQ(air->Packages.back()->DGCount(), 0);
  // The header's own dangerous-goods fields.
  auto header = ReadOne({HLine(5, {{11, "CA"}, {16, "P"}, {111, "0"}, {149, "1"}, {150, "3"}, {151, "2.5"}, {152, "sig"},
                                   {153, "Ottawa"}, {154, "t3"}, {155, "t4"}})});
  EXPECT_TRUE(header->IDG);
  EXPECT_EQ(std::to_string(header->Packages[0]->DG_P_TYPE) + Num(header->Packages[0]->DG_QVALUE), "32.50");
  EXPECT_EQ(order_->DGSignatory + order_->DGPlaceDate + order_->DGText3 + order_->DGText4, "SIGOTTAWAT3T4");
}

TEST_F(DetailRecordTest, NotificationBlock) {
  auto shortQ = ReadOne({Header(), "Q,2,hello,fail@x"});
  const TShipperInfo &a = shortQ->ShipToParty;
  EXPECT_TRUE(a.NotifyEnabled);
  EXPECT_EQ(a.EmailText + "|" + a.GetNotifyEmail(0), "HELLO|FAIL@X");
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_FALSE(a.GetNotifyShip(slot) || a.GetNotifyDelivery(slot) || a.GetNotifyException(slot));
    EXPECT_EQ(a.GetNotifyEmail(slot), "");
  }
  // Slot 1 at positions 5-9, slot 5 at 25-29; the header's first e-mail is replaced.
  auto full = ReadOne({HLine(5, {{11, "CA"}, {16, "P"}, {93, "old@x"}}),
                       "Q,2,t,f,1,0,1,2,one@x,0,0,0,0,,0,0,0,0,,0,0,0,0,,0,1,0,3,five@x"});
  const TShipperInfo &b = full->ShipToParty;
  EXPECT_EQ(Bool(b.GetNotifyShip(1)) + Bool(b.GetNotifyDelivery(1)) + Bool(b.GetNotifyException(1)) +
                std::to_string(b.GetNotifyKind(1)) + b.GetNotifyEmail(1),
            "TFT2ONE@X");
  EXPECT_EQ(Bool(b.GetNotifyShip(5)) + Bool(b.GetNotifyDelivery(5)) + std::to_string(b.GetNotifyKind(5)) +
                b.GetNotifyEmail(5),
            "FT3FIVE@X");
}

TEST_F(DetailRecordTest, DangerousGoodsLane) {
  const struct {
    const char *From, *To, *Service;
    int Lane;
  } kCases[] = {
      {"CA", "CA", "01", 2}, {"CA", "CA", "03", 2}, {"CA", "CA", "04", 0}, {"CA", "CA", "11", 3},
      {"CA", "CA", "12", 0}, {"CA", "US", "21", 1}, {"CA", "US", "25", 4}, {"CA", "MX", "25", 0},
      {"CA", "DE", "04", 1}, {"CA", "DE", "ZZ", 0}, {"US", "CA", "01", 0},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(DGDocumentType(c.From, c.To, c.Service), c.Lane) << c.From << c.To << " " << c.Service;
}

}  // namespace
