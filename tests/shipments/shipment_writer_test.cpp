// Saving shipments: rows in place or appended, the column conditions, the
// chaining of return legs, invoice lines once, and the overwrite by first
// reference.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "shipments/field_fit.h"
#include "shipments/numbering.h"
#include "shipments/shipment_persistence.h"
#include "shipments/shipment_persistence_test_data.h"
#include "shipments/shipment_persistence_test_host.h"
#include "shipments/shipment_takeback.h"

namespace {

using persist_test::FieldByNumber;
using persist_test::HostTest;
using persist_test::SampleShipment;

// Saves into the live tables of a fresh installation and reads the rows back through their index
// tags.
class ShipmentSave : public HostTest {
 protected:
  bool Save(TShipment &s) { return SaveShipment(s, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"); }
  // Gives the text of the row the seek lands on, or "<missing>" if the id has none, so a failed
  // save cannot pass for a blank column.
  std::string Column(int32_t id, const char *field) {
    return FieldByNumber(Table("SHIPMENT"), "SHIPMENTID", id, field);
  }
  // The rows of an id on a table's SHIPMENTID tag, each as the field's text.
  std::vector<std::string> Rows(const char *table, int32_t id, const char *field) {
    std::vector<std::string> out;
    DATA4 t = mOpen(CodeBaseHandle, Table(table), "SHIPMENTID");
    // The first seek finds the first row of the id, and each further one moves to the next row
    // with the same key. Any other result ends the loop, so an unknown id gives an empty list.
    // Deleted rows stay in, marked "*", which lets tests tell a row written over from one added
    // beside it.
    for (int rc = d4seekDouble(t, id); rc == 0; rc = d4seekNextDouble(t, id))
      out.push_back((d4deleted(t) ? "*" : "") + fetch(t, field));
    d4close(t);
    return out;
  }
};

TEST_F(ShipmentSave, SaveLoadSaveKeepsOneRowPerKey) {
  auto s = SampleShipment(2);
  ASSERT_TRUE(AssignNumbers(*s, false, *s, -1));
  ASSERT_TRUE(Save(*s));
  const int32_t id = s->shipmentid;
  // Kept from before the second save: the same numbers in the same order afterwards show that the
  // package rows were reused and not renumbered.
  const std::vector<std::string> tracking = Rows("PACKAGE", id, "TRACK_NO");
  ASSERT_EQ(tracking.size(), 2u);

  TShipment loaded;
  loaded.Clear();
  ASSERT_TRUE(LoadShipment(loaded, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE", id));
  EXPECT_EQ(loaded.reference0, "ORD-9");
  EXPECT_EQ(loaded.ShipToParty.Province, "ON");
  ASSERT_EQ(loaded.Packages.size(), 2u);
  EXPECT_EQ(loaded.InvoiceLines.size(), 1u);
  loaded.reference1 = "changed";
  ASSERT_TRUE(Save(loaded));

  EXPECT_EQ(Rows("SHIPMENT", id, "reference1"), std::vector<std::string>{"changed"});
  EXPECT_EQ(Rows("PACKAGE", id, "TRACK_NO"), tracking);
  EXPECT_EQ(Rows("PACKAGE", id, "REFERENCE1"), (std::vector<std::string>{"PKG1", "PKG2"}));
  EXPECT_EQ(Rows("INVOICE", id, "part_num"), std::vector<std::string>{"P-1"}) << "invoice lines go in once";
  EXPECT_EQ(Column(id, "track_no"), tracking[0]);
}

// Which columns are written depends on the edition, the courier and the
// return service.
TEST_F(ShipmentSave, ColumnConditions) {
  // Each case saves the same filled-in shipment and varies just the settings, courier, return
  // service and package type. As the source fields are filled in every case, a blank column means
  // the writer left it out.
  struct Case {
    const char *name;
    std::vector<IniSetting> ini;
    uint8_t carrier;
    uint8_t rs;
    uint8_t pkgType;
    std::vector<std::pair<const char *, const char *>> columns;  // expected text of each column
  } cases[] = {
      // A column left unwritten reads "" (a blank logical or number).
      {"plain edition", {{"System Settings", "Mode", "0"}, {"System Settings", "MultiShipper", "0"}}, 0, 0, 0,
       {{"CSE", ""}, {"shipper_id", ""}, {"TRUCK_NO", ""}, {"RS", "0"}, {"EMAILASN2", ""}, {"invoice_no", "INV-9"},
        {"pkg_count", "3"}, {"track_no", "TRK1"}}},
      {"multi-shipper edition", {{"System Settings", "Mode", "1"}, {"System Settings", "MultiShipper", "1"}}, 0, 0, 0,
       {{"CSE", "T"}, {"shipper_id", "SH1"}, {"track_no", "ENTRY-1"}}},
      {"multi-shipper without the edition", {{"System Settings", "Mode", "0"}, {"System Settings", "MultiShipper", "1"}},
       0, 0, 0, {{"CSE", ""}, {"shipper_id", "SH1"}, {"track_no", "TRK1"}}},
      {"reseller", {{"System Settings", "Reseller", "1"}}, 0, 0, 0, {{"shipper_id", "SH1"}, {"CSE", ""}}},
      {"cross-border parcel", {}, 1, 0, 0, {{"TRUCK_NO", "PRO-1"}, {"VRBL_CONF", "T"}, {"CLASS", ""}}},
      {"freight", {}, 2, 0, 0, {{"TRUCK_NO", "PRO-1"}, {"LTL_NO", "LTL-1"}, {"CLASS", "85.0"}, {"VRBL_CONF", ""}}},
      {"electronic return label", {}, 0, 2, 0, {{"RS", "6"}, {"EMAILASN2", "back@example.com"}}},
      {"three pickup attempts", {}, 0, 5, 0, {{"RS", "5"}}},
      {"envelope", {}, 0, 0, 1, {{"pkg_count", "1"}, {"invoice_no", ""}, {"terms_sale", ""}}},
  };
  // Each case saves under an id of its own, from 901 on, so a value cannot be left over from the
  // case before.
  int32_t id = 900;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.ini);
    auto s = SampleShipment(3);
    s->shipmentid = ++id;
    s->CARRIER = c.carrier;
    s->RS = c.rs;
    s->pkg_type = c.pkgType;
    s->CSE = true;
    // The entry number and the first package's number differ on purpose, so the track_no column
    // shows which one was written: ENTRY-1 in the multi-shipper edition, TRK1 in the plain one.
    s->track_no = "ENTRY-1";
    s->Packages[0]->TRACK_NO = "TRK1";
    s->TRUCK_NO = "PRO-1";
    s->LTL_NO = "LTL-1";
    s->CLASS = 85;
    s->VRBL_CONF = true;
    s->EMAILASN2 = "back@example.com";
    ASSERT_TRUE(Save(*s));
    for (const auto &[field, value] : c.columns) EXPECT_EQ(Column(id, field), value) << field;
    // An envelope (package type 1) writes no invoice rows, though the shipment holds a line; the
    // other types write one.
    EXPECT_EQ(Rows("INVOICE", id, "part_num").size(), c.pkgType == 1 ? 0u : 1u);
  }
}

TEST_F(ShipmentSave, ReturnLegsPointAtTheLastPlainShipment) {
  // LastPlainId is a global that outlives a test, so it is reset to keep an earlier test's
  // shipment from becoming the master.
  LastPlainId = 0;
  const int32_t ids[] = {910, 911, 912};
  for (int32_t id : ids) {
    auto s = SampleShipment(1);
    s->shipmentid = id;
    // 910 is the plain shipment; 911 and 912 are return legs. 912 must point at 910 and not at
    // 911, so saving a leg may not move LastPlainId.
    s->ars = id != 910;
    ASSERT_TRUE(Save(*s));
  }
  EXPECT_EQ(Column(910, "ARS_Master"), "");
  EXPECT_EQ(Column(911, "ARS_Master"), "910");
  EXPECT_EQ(Column(912, "ARS_Master"), "910");
}

// The fixture has one INVOICE row for each id: deleted for 800, live for 801. The deleted one does
// not count, so 800 gets its line P-1 while 801 keeps just the old row.
TEST_F(ShipmentSave, InvoiceLinesOnlyWhenNoLiveRowExists) {
  for (int32_t id : {800, 801}) {
    auto s = SampleShipment(1);
    s->shipmentid = id;
    ASSERT_TRUE(Save(*s));
  }
  EXPECT_EQ(Rows("INVOICE", 800, "part_num"), (std::vector<std::string>{"*OLD-DELETED", "P-1"}));
  EXPECT_EQ(Rows("INVOICE", 801, "part_num"), std::vector<std::string>{"KEPT"});
}

// Marking writes DELETE into reference0 of the earlier row and leaves the row in place. The match
// ignores case but covers the whole key: "ord-7" finds ORD-7 and passes over ORD-70, and "ORD"
// finds nothing.
TEST_F(ShipmentSave, OverwriteByFirstReference) {
  struct Case {
    const char *name;
    bool overwrite;
    const char *reference;
    std::vector<std::string> expected;  // reference0 of 500..503 afterwards
  } cases[] = {
      {"the setting off", false, "ORD-7", {"ORD-7", "ORD-7", "ORD-70", ""}},
      {"the whole key must match", true, "ORD", {"ORD-7", "ORD-7", "ORD-70", ""}},
      {"a blank reference marks nothing", true, "", {"ORD-7", "ORD-7", "ORD-70", ""}},
      // The suspended 500 is passed over; the imported 501 is marked.
      {"an earlier import is marked", true, "ord-7", {"ORD-7", "DELETE", "ORD-70", ""}},
  };
  int32_t id = 950;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Restart({{"AutoImport", "OverwriteOrder", c.overwrite ? "1" : "0"}});
    auto s = SampleShipment(1);
    s->shipmentid = ++id;
    s->reference0 = c.reference;
    ASSERT_TRUE(SaveOverwritingByReference(*s, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
    std::vector<std::string> refs;
    for (int32_t earlier = 500; earlier <= 503; ++earlier) refs.push_back(Column(earlier, "reference0"));
    EXPECT_EQ(refs, c.expected);
    // The new row keeps its reference exactly as given, lower case included, so the save does not
    // mark itself.
    EXPECT_EQ(Column(id, "reference0"), c.reference);
  }
}

// A value its column cannot hold: under a misfit scope the save goes on with
// 0 in that column and names the value; without one the write is refused.
TEST_F(ShipmentSave, AValueItsColumnCannotHoldIsNamedAndStoredAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Each case spoils one field. The limits follow from the column sizes: N 2 has no room for the
  // three digits of 210, and N 9.1 and N 10.2 both leave seven digits before the point, too few
  // for 1000000000 or 6175550100.
  const struct {
    const char *what;
    void (*poison)(TShipment &, double);
    double value;
    const char *table, *field, *text;
  } cases[] = {
      {"courier code 210", [](TShipment &s, double v) { s.CARRIER = uint8_t(v); }, 210, "SHIPMENT", "CARRIER",
       "CARRIER 210 does not fit its column (N 2)"},
      {"height NaN", [](TShipment &s, double v) { s.Packages[1]->HEIGHT = float(v); }, nan, "PACKAGE", "HEIGHT",
       "HEIGHT nan does not fit its column (N 7.1)"},
      {"weight inf", [](TShipment &s, double v) { s.Packages[0]->WGT = v; }, inf, "PACKAGE", "WGT",
       "WGT inf does not fit its column (N 9.1)"},
      {"weight 1e9", [](TShipment &s, double v) { s.Packages[0]->WGT = v; }, 1e9, "PACKAGE", "WGT",
       "WGT 1000000000 does not fit its column (N 9.1)"},
      {"C.O.D. 6175550100", [](TShipment &s, double v) { s.Packages[0]->COD_AMT = v; }, 6175550100.0, "PACKAGE",
       "COD_AMT", "COD_AMT 6175550100 does not fit its column (N 10.2)"},
  };
  // Every case uses two ids, one for the save inside a scope and one for the refused save: 901 and
  // 902, then 903 and 904.
  int32_t id = 900;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto s = SampleShipment(2);
    ASSERT_TRUE(AssignNumbers(*s, true, *s, -1));
    s->shipmentid = ++id;
    // Packages carry their own copy of the shipment id, so it has to follow when the test replaces
    // the number AssignNumbers gave.
    for (auto &p : s->Packages) p->SHIPMENTID = id;
    c.poison(*s, c.value);
    {
      // The misfits are read while the scope is alive. Its end at the closing brace is also what
      // makes the second save below run without one.
      shipments::TMisfitScope scope;
      EXPECT_TRUE(Save(*s));
      ASSERT_EQ(scope.Misfits().size(), 1u);
      EXPECT_EQ(shipments::MisfitText(scope.Misfits().front()), c.text);
    }
    EXPECT_EQ(Column(id, "reference0"), "ORD-9");  // the rest is written
    const std::vector<std::string> values = Rows(c.table, id, c.field);
    ASSERT_FALSE(values.empty());
    // One zero among the rows is enough, since a package case spoils just one of the two packages.
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](const std::string &v) { return std::stod(v) == 0; }));
    s->shipmentid = ++id;
    for (auto &p : s->Packages) p->SHIPMENTID = id;
    EXPECT_FALSE(Save(*s)) << "no scope: the write is refused";
  }
}

// A shipment id saved again after its rows were taken back (an order tried
// again keeps its ids) writes over those rows: live again, none added.
TEST_F(ShipmentSave, AnIdSavedAgainWritesOverItsTakenBackRows) {
  // Numbers are assigned once and kept for both saves, so the second save meets rows that already
  // exist but are deleted.
  auto s = SampleShipment(2);
  ASSERT_TRUE(AssignNumbers(*s, false, *s, -1));
  ASSERT_TRUE(Save(*s));
  const int32_t id = s->shipmentid;
  int32_t rows = 0;
  ASSERT_TRUE(TakeBackShipmentRows(Data(), id, rows, nullptr));
  EXPECT_EQ(rows, 4);  // the shipment, two packages, one invoice line
  EXPECT_EQ(Rows("PACKAGE", id, "PKG_NO"), (std::vector<std::string>{"*1", "*2"}));
  s->reference1 = "again";
  ASSERT_TRUE(Save(*s));
  // A single entry without "*" shows two things at once: the old row is live again and no second
  // one was added.
  EXPECT_EQ(Rows("SHIPMENT", id, "reference1"), std::vector<std::string>{"again"});
  EXPECT_EQ(Rows("PACKAGE", id, "PKG_NO"), (std::vector<std::string>{"1", "2"}));
  // Invoice lines go in again beside those taken back.
  EXPECT_EQ(Rows("INVOICE", id, "part_num"), (std::vector<std::string>{"*P-1", "P-1"}));
}

// Three ways a save must return false: a directory that does not exist, a package table that does
// not exist, and a package table given in place of the shipment table.
TEST_F(ShipmentSave, FailuresAreReported) {
  auto s = SampleShipment(1);
  s->shipmentid = 960;
  EXPECT_FALSE(SaveShipment(*s, dir + "\\nowhere\\", "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
  EXPECT_FALSE(SaveShipment(*s, Data(), "SHIPMENT", "NOPACKAGE", "DANGER", "INVOICE"));
  // A table that lacks columns the layout writes plainly.
  EXPECT_FALSE(SaveShipment(*s, Data(), "DEFPACK", "PACKAGE", "DANGER", "INVOICE"));
}

}  // namespace
