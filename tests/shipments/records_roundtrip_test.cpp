/*
 * Sends the packages, dangerous goods and invoice lines of one shipment through the host's tables
 * and compares the copy with the original, once in imperial and once in metric units. The builders
 * fill objects with telling values, Save and Append write them, and fresh objects are loaded by
 * seeking shipment id and package number. The comparison goes through the probe lists, so it
 * covers the fields that have a probe. The same carrier test has to govern writing and reading of
 * invoice lines, as it decides whether weights take part.
 */
#include <gtest/gtest.h>

#include <memory>

#include "field_probes.h"
#include "shipment_host.h"
#include "shipments/shipment.h"
#include "shipments/shipment_rows.h"

namespace {

// One set of measures with the unit codes that go with it. The name serves both as the UNITS
// setting of the host and as the name of the test instance.
struct Units {
  const char *name;
  bool metric;
  float length, width, height;
  double wgt, dimWgt;
  int32_t dryIceUnit;
  const char *netUnit;
};

const Units kImperial = {"Imperial", false, 12.5f, 8.0f, 6.5f, 10.25, 8.5, 2, "lbs"};
const Units kMetric = {"Metric", true, 31.5f, 20.5f, 16.5f, 4.65, 3.85, 1, "kgs"};

// The counter k goes into many of the texts, so references that come back in the wrong order or
// mixed up do not compare equal.
void FillReference(TIDGReference &r, int32_t id, int32_t pkgNo, int k) {
  const std::string n = std::to_string(k);
  r.SHIPMENTID = id;
  r.PKG_NO = pkgNo;
  r.EXT_SRC = k % 2 == 1;
  r.IDG_REF_NO = "REF" + n;
  // Only the first reference is under IATA. The check of FirstDGRegulationSet at the end relies on
  // this to tell the first reference from the others.
  r.REG_SET = k == 0 ? "IATA" : "ADR";
  r.REP_QTY = "Y";
  r.HAZMAT_NAM = "LITHIUM ION BATTERIES " + n;
  r.TECH_NAME = "TECH " + n;
  r.HAZ_CL_NO = "9";
  r.SUB_RSK_CL = "2.1";
  r.HAZMAT_ID = "UN348" + n;
  r.ADR_ITM_NO = "ADR" + n;
  r.PACK_GR_NO = "II";
  r.ADR_PK_LET = "b";
  r.HAZMAT_DSC = "PACKED WITH EQUIPMENT " + n;
  r.HAZMAT_QTY = "1.5";
  r.HAZMAT_UNT = "KG";
  r.HAZMAT_P_T = "FIBREBOARD BOX";
  r.HAZMAT_P_I = "967";
  r.TRANS_MODE = "CAO";
  r.LABEL_REQ = "CLASS 9";
  r.EMERG_PHON = "1-800-555-010" + n;
  r.ERPCONTACT = "ERP CONTACT " + n;
}

std::unique_ptr<TPackage> FullPackage(const Units &u, int32_t id) {
  auto p = std::make_unique<TPackage>();
  // Clear comes first because it would wipe most of what follows. Nearly every later value differs
  // from the cleared one, so a column that is not saved or not loaded shows up as a difference.
  p->Clear(false);
  p->SHIPMENTID = id;
  p->PKG_NO = 1;
  p->TRACK_NO = "7KA1B2C3010000042";
  p->BOX_NO = "B1";
  p->METRIC = u.metric;
  p->LENGTH = u.length;
  p->WIDTH = u.width;
  p->HEIGHT = u.height;
  p->WGT = u.wgt;
  p->DIM_WGT = u.dimWgt;
  p->OVER_SIZE = true;
  p->ADD_HAND = true;
  p->DECL_VAL = 150.25;
  p->COD_AMT = 42.1;
  p->CASH_ONLY = true;
  p->DEL_CONF = true;
  p->DelConfKind = 3;
  p->COS = true;
  p->REFERENCE1 = "PO 1234";
  p->REFERENCE2 = "DEPT 7";
  p->REFERENCE3 = "ÉTÉ 2024";  // outside ASCII: stored in the host's code page
  p->REFERENCE4 = "LAST";
  p->SHIP_REF1 = "SHIPREF ONE";
  p->SHIP_REF2 = "SHIPREF TWO";
  p->SetDGCount(3);
  for (int k = 0; k < 3; ++k) FillReference(*p->GetDG(k), id, 1, k);
  p->DG_P_TYPE = 2;
  p->DG_QVALUE = 0.125;
  p->DG_EXEMPT = true;
  p->CARTONS = 3;
  p->SKIDS = 1;
  p->NUMCARTONS = 2;
  p->DRY_ICE = true;
  p->DRYICE_WGT = 1.75;
  p->DRYICE_UNT = u.dryIceUnit;
  p->QUILLANCE = true;
  return p;
}

std::unique_ptr<TPackage> PlainPackage(const Units &u, int32_t id, int32_t no) {
  auto p = std::make_unique<TPackage>();
  p->Clear(false);
  p->SHIPMENTID = id;
  p->PKG_NO = no;
  p->TRACK_NO = "7KA1B2C301000004" + std::to_string(no);
  p->METRIC = u.metric;
  // Length and weight depend on the package number, so exchanged rows are noticed: imperial
  // package 2 is 14.5 long and weighs 3, package 3 is 15.5 long and weighs 4.5.
  p->LENGTH = u.length + no;
  p->WGT = 1.5 * no;
  return p;
}

std::unique_ptr<TInvoiceLine> Line(const Units &u, int32_t id, int k) {
  auto l = std::make_unique<TInvoiceLine>();
  l->Clear();
  l->shipmentid = id;
  l->invoice_no = "INV-" + std::to_string(id);
  l->part_num = "PART" + std::to_string(k);
  l->SetDesc(1, "WIDGET");
  l->SetDesc(2, "BLUE");
  l->SetDesc(3, k == 0 ? "" : "LARGE");
  l->num_units = 4 + k;
  l->unit_meas = k == 0 ? "EA" : "PCS";
  // The description and the country name must agree with the host's lookup tables for the codes
  // beside them; a new code here needs an entry there.
  l->UnitMeasDesc = k == 0 ? "EACH" : "PIECES";  // what the lookups give
  l->unit_value = 12.75;
  l->harm_code = "8471.30";
  l->ctry_org = k == 0 ? "CA" : "US";
  l->CountryName = k == 0 ? "CANADA" : "UNITED STATES";
  l->total_val = l->num_units * l->unit_value;
  l->com_remark = "REMARK " + std::to_string(k);
  l->FDA = k == 1;
  l->net_wgt = 2.5;
  l->net_unit = u.netUnit;
  l->NAFTA = k;
  return l;
}

class RecordsRoundTrip : public ShipmentHostTest, public ::testing::WithParamInterface<Units> {};

// A cross-border shipment's packages, dangerous goods and invoice lines go to
// the host tables and come back field for field; packages are found by
// shipment id and package number among other shipments' rows.
TEST_P(RecordsRoundTrip, SavedAndLoadedFieldForField) {
  const Units &u = GetParam();
  StartHost({{"Shipper Information", "UNITS", u.name}});
  constexpr int32_t kId = 4242;
  TNACBShipment saved;
  saved.shipmentid = kId;
  saved.AddPackage(FullPackage(u, kId));
  saved.AddPackage(PlainPackage(u, kId, 2));
  saved.AddPackage(PlainPackage(u, kId, 3));
  saved.pkg_count = 3;
  for (int k = 0; k < 2; ++k) saved.InvoiceLines.push_back(Line(u, kId, k));

  // Taken from the carrier once and handed to both Append and Load, so that the two treat the
  // weight columns alike.
  const bool withWeights = saved.CARRIER != 0;
  // The neighbour has package number 1 as well, so a search that looked at the number alone could
  // pick the wrong row.
  ASSERT_TRUE(PlainPackage(u, kId + 1, 1)->Save(Path("PACKAGE"), Path("DANGER")));  // a neighbour
  // Saved in the order 3, 1, 2, so the packages can only come back in the right order if they are
  // found by number and not by their place in the table.
  for (int i : {2, 0, 1}) ASSERT_TRUE(saved.Packages[i]->Save(Path("PACKAGE"), Path("DANGER"))) << i;
  for (const auto &line : saved.InvoiceLines) ASSERT_TRUE(line->Append(Path("INVOICE"), withWeights));
  // The builder does not set the total weight; Append works it out as 5 units x 2.5 = 12.5 and
  // leaves it in the line.
  EXPECT_EQ(saved.InvoiceLines[1]->total_wgt, 12.5);

  TNACBShipment loaded;
  {
    TestTable packages(Path("PACKAGE"), "SHIPMENTID");
    for (int no = 1; no <= saved.pkg_count; ++no) {
      ASSERT_TRUE(shipments::SeekPackageRow(packages.get(), kId, no)) << no;
      auto p = std::make_unique<TPackage>();
      p->Load(packages.get(), Path("DANGER"), loaded.CARRIER == 0);
      loaded.AddPackage(std::move(p));
    }
    // Number 4 does not exist for this shipment, and the search must say so instead of settling on
    // a nearby row.
    EXPECT_FALSE(shipments::SeekPackageRow(packages.get(), kId, 4));
  }
  {
    TestTable invoice(Path("INVOICE"), "SHIPMENTID");
    // The seek finds the first row of the shipment and each further step answers false once the id
    // no longer matches. Lines are compared by position, so they must come back in the order in
    // which they were appended.
    for (bool found = shipments::SeekShipmentRows(invoice.get(), kId); found;
         found = shipments::NextShipmentRow(invoice.get(), kId)) {
      auto line = std::make_unique<TInvoiceLine>();
      line->Load(invoice.get(), withWeights);
      loaded.InvoiceLines.push_back(std::move(line));
    }
  }

  ASSERT_EQ(loaded.Packages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("package " + std::to_string(i + 1));
    ExpectSameFields(*saved.Packages[i], *loaded.Packages[i], PackageProbes());
  }
  ASSERT_EQ(loaded.InvoiceLines.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("invoice line " + std::to_string(i + 1));
    ExpectSameFields(*saved.InvoiceLines[i], *loaded.InvoiceLines[i], InvoiceLineProbes());
  }
  // The packages already hold their references, yet the answer is empty while IDG is off. The flag
  // and pkg_count are set by hand below because no SHIPMENT row is loaded.
  EXPECT_EQ(loaded.FirstDGRegulationSet(), "");  // IDG is a shipment column, not read here
  loaded.IDG = true;
  loaded.pkg_count = 3;
  EXPECT_EQ(loaded.FirstDGRegulationSet(), "IATA");
  // Only the first package has dry ice, so one is enough for a yes.
  EXPECT_TRUE(loaded.AnyPackageHasDryIce());
}

INSTANTIATE_TEST_SUITE_P(BothUnits, RecordsRoundTrip, ::testing::Values(kImperial, kMetric),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
