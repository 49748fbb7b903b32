/*
 * Checks a package's life against the tables of a test installation: settings feed Clear, Save
 * writes one PACKAGE row and its DANGER rows, and Load reads them back. Tests that touch tables or
 * settings call StartHost first, since the settings given there decide the confirmation and dry
 * ice defaults. Load reads the row on which the table stands, so a seek or an append has to come
 * before it. Row counts taken before and after a save tell an update from an append. The dangerous
 * goods references, at most three to a package, are also tested alone, without a host.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "field_probes.h"
#include "shipment_host.h"
#include "shipments/box_info.h"
#include "shipments/package.h"
#include "shipments/shipment_rows.h"

namespace {

class PackageTest : public ShipmentHostTest {
 protected:
  // Loads package (id, no) of a PACKAGE-layout table of the installation.
  bool LoadPackage(TPackage &p, const std::string &table, int32_t id, int32_t no, bool forceSRApplies = false,
                   const std::string &danger = "DANGER") {
    TestTable t(Path(table), "SHIPMENTID");
    // When no row matches, the package is left untouched and the answer is false; otherwise the
    // seek has placed the table on the row that Load then reads.
    if (!shipments::SeekPackageRow(t.get(), id, no)) return false;
    p.Load(t.get(), Path(danger), forceSRApplies);
    return true;
  }

  // Opened without a tag, because only the number of records matters. A save that rewrites its row
  // must leave this count unchanged.
  long RowCount(const std::string &table) {
    TestTable t(Path(table), nullptr);
    return d4recCountDo(t.get());
  }
};

TEST_F(PackageTest, ClearTakesConfirmationAndDryIceFromTheSettings) {
  struct Case {
    const char *what;
    std::vector<IniSetting> ini;
    bool forceSRApplies;
    bool delConf;
    int kind;
    bool dryIce;
    double dryIceWgt;
    int dryIceUnit;
  };
  const std::string S = "System Settings";
  // Force SR counts only where it applies and then gives kind 2. Always-on gives the default
  // setting plus one: a setting of 0 makes kind 1, and no setting makes kind 3. Dry ice weight and
  // unit are taken over only when dry ice is both offered and the default; otherwise they are 0
  // and 1.
  const Case cases[] = {
      {"defaults", {}, true, false, 0, false, 0, 1},
      {"force SR, carrier's own service", {{S, "Force SR", "1"}}, true, true, 2, false, 0, 1},
      {"force SR, cross-border", {{S, "Force SR", "1"}}, false, false, 0, false, 0, 1},
      {"always on, default kind", {{S, "Delivery Conf Always On", "1"}}, false, true, 3, false, 0, 1},
      {"always on, kind 0 + 1",
       {{S, "Delivery Conf Always On", "1"}, {S, "Default Delivery Conf", "0"}}, false, true, 1, false, 0, 1},
      {"dry ice by default",
       {{S, "Dry Ice", "1"}, {S, "Default to Dry Ice", "1"}, {S, "Default Dry Ice Weight", "5"},
        {S, "Default Dry Ice Unit", "2"}},
       false, false, 0, true, 5, 2},
      {"dry ice offered, not by default", {{S, "Dry Ice", "1"}, {S, "Default Dry Ice Weight", "5"}},
       false, false, 0, false, 0, 1},
  };
  for (const Case &c : cases) {
    StartHost(c.ini);
    TPackage p;
    // Every probed field is first given a foreign value, so a value that matches below was really
    // written by Clear and not left from construction.
    DirtyAll(p, PackageProbes());
    p.Clear(c.forceSRApplies);
    EXPECT_EQ(p.DEL_CONF, c.delConf) << c.what;
    EXPECT_EQ(p.DelConfKind, c.kind) << c.what;
    EXPECT_EQ(p.DRY_ICE, c.dryIce) << c.what;
    EXPECT_EQ(p.DRYICE_WGT, c.dryIceWgt) << c.what;
    EXPECT_EQ(p.DRYICE_UNT, c.dryIceUnit) << c.what;
  }
}

TEST_F(PackageTest, ClearKeepsIdentityUnitsAndShipmentReferences) {
  StartHost();
  TPackage used;
  DirtyAll(used, PackageProbes());
  used.Clear(false);
  TPackage fresh;
  fresh.Clear(false);
  // These are the fields Clear does not reset, in the order in which the probes list them. A field
  // that has a probe but is forgotten in Clear would turn up here as an extra name.
  const std::vector<std::string> kept = {"SHIPMENTID", "TRACK_NO", "PKG_NO", "METRIC", "SHIP_REF1", "SHIP_REF2"};
  EXPECT_EQ(DifferingFields(used, fresh, PackageProbes()), kept);
}

TEST(PackageDangerousGoods, CountIsClampedAndKeepsLowerReferences) {
  struct Case {
    int n;
    int expected;
  };
  // The count is held between 0 and 3: 5 becomes 3 and -1 becomes 0.
  const Case cases[] = {{5, 3}, {3, 3}, {2, 2}, {0, 0}, {-1, 0}};
  for (const Case &c : cases) {
    TPackage p;
    p.SetDGCount(1);
    p.GetDG(0)->IDG_REF_NO = "KEEP";
    p.GetDG(0)->SHIPMENTID = 9;
    // The second call starts from one filled reference. Growing must keep it and add blank ones
    // behind it, while a count of 0 drops it.
    p.SetDGCount(c.n);
    EXPECT_EQ(p.DGCount(), c.expected) << c.n;
    if (c.expected > 0) {
      EXPECT_EQ(p.GetDG(0)->IDG_REF_NO, "KEEP") << c.n;
      EXPECT_EQ(p.GetDG(0)->SHIPMENTID, 9) << c.n;
    }
    for (int i = 1; i < c.expected; ++i) {
      EXPECT_EQ(p.GetDG(i)->IDG_REF_NO, "") << c.n;
      EXPECT_EQ(p.GetDG(i)->SHIPMENTID, 0) << c.n;
    }
    // An index outside 0 to count - 1 gives null. For a request of 5 the count is 3, so index 3 is
    // already outside.
    EXPECT_EQ(p.GetDG(c.expected), nullptr) << c.n;
    EXPECT_EQ(p.GetDG(-1), nullptr) << c.n;
  }
}

// A blank DEL_CONF is no confirmation; its kind stays at the default, which
// the effective kind hides.
TEST_F(PackageTest, DeliveryConfirmationAsLoaded) {
  struct Case {
    const char *what;
    bool forceSR;
    bool forceSRApplies;
    int pkgNo;
    bool delConf;
    int kind;
    int effective;
  };
  const Case cases[] = {
      {"0", false, true, 1, false, 0, 0},
      {"2", false, true, 2, true, 2, 2},
      {"blank", false, true, 3, false, 2, 0},
      {"0, force SR", true, true, 1, true, 2, 2},
      {"blank, force SR", true, true, 3, true, 2, 2},
      {"0, force SR, cross-border", true, false, 1, false, 0, 0},
  };
  for (const Case &c : cases) {
    // A default setting of 1 means kind 2, by the same plus one as in Clear. That is the 2 a blank
    // column shows, while the effective kind is 0 as long as DEL_CONF is off. Force SR raises both
    // "0" and blank to 2, but not across the border.
    StartHost({{"System Settings", "Default Delivery Conf", "1"},
               {"System Settings", "Force SR", c.forceSR ? "1" : "0"}});
    TPackage p;
    ASSERT_TRUE(LoadPackage(p, "PACKAGE", 501, c.pkgNo, c.forceSRApplies)) << c.what;
    EXPECT_EQ(p.DEL_CONF, c.delConf) << c.what;
    EXPECT_EQ(p.DelConfKind, c.kind) << c.what;
    EXPECT_EQ(p.EffectiveDelConfKind(), c.effective) << c.what;
  }
}

TEST_F(PackageTest, BlankConfirmationIsSavedAsNone) {
  StartHost({{"System Settings", "Default Delivery Conf", "1"}});
  TPackage p;
  ASSERT_TRUE(LoadPackage(p, "PACKAGE", 501, 3));
  ASSERT_TRUE(p.Save(Path("PACKAGE"), Path("DANGER")));
  TestTable t(Path("PACKAGE"), "SHIPMENTID");
  ASSERT_TRUE(shipments::SeekPackageRow(t.get(), 501, 3));
  // The loaded package has kind 2 with the flag off. Saving has to write the effective kind, so
  // the column gets 0; writing the plain kind would turn a blank into a confirmation. The raw
  // column is read because loading would hide the difference.
  EXPECT_EQ(fetch(t.get(), "DEL_CONF"), "0");
}

TEST_F(PackageTest, LoadKeepsTheFirstThreeDangerousGoodsRows) {
  StartHost();
  // Package 1 of shipment 600 has four DANGER rows and package 2 one between them.
  TPackage p;
  p.SHIPMENTID = 600;
  p.PKG_NO = 1;
  TestTable pkg(Path("PACKAGE"), "SHIPMENTID");
  // The PACKAGE row is appended by hand to give Load something to read. The appended record
  // becomes the current one, so no seek is needed.
  ASSERT_EQ(d4appendBlank(pkg.get()), 0);
  ASSERT_TRUE(ireplace(pkg.get(), "SHIPMENTID", 600));
  ASSERT_TRUE(ireplace(pkg.get(), "PKG_NO", 1));
  p.Load(pkg.get(), Path("DANGER"), false);
  ASSERT_EQ(p.DGCount(), 3);
  // R1 to R3 belong to package 1 and its fourth row is dropped. The row of package 2 that lies
  // between them must be passed over without ending the scan or using up one of the three places.
  const char *expected[] = {"R1", "R2", "R3"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.GetDG(i)->IDG_REF_NO, expected[i]);
    EXPECT_EQ(p.GetDG(i)->SHIPMENTID, 600);
    EXPECT_EQ(p.GetDG(i)->PKG_NO, 1);
  }
}

TEST_F(PackageTest, MissingDangerTableLeavesNoReferences) {
  StartHost();
  TPackage p;
  // Two references are there beforehand, so a count of 0 shows that loading removed them. A
  // missing danger table does not stop the load: the package's own columns are still read.
  p.SetDGCount(2);
  ASSERT_TRUE(LoadPackage(p, "PACKAGE", 500, 1, false, "NODANGER"));
  EXPECT_EQ(p.DGCount(), 0);
  EXPECT_EQ(p.REFERENCE1, "OLD-500-1");
}

TEST_F(PackageTest, SaveUpdatesTheRowOfItsNumberAndAppendsAnother) {
  StartHost();
  const long before = RowCount("PACKAGE");
  TPackage p;
  p.Clear(true);
  p.SHIPMENTID = 500;
  p.PKG_NO = 1;
  p.TRACK_NO = "7KNEW0001";
  p.WGT = 9.5;
  ASSERT_TRUE(p.Save(Path("PACKAGE"), Path("DANGER")));
  // Shipment 500 already has a package 1, so its row is rewritten and the count stays. With number
  // 2 the same object finds no row and one is appended.
  EXPECT_EQ(RowCount("PACKAGE"), before);
  p.PKG_NO = 2;
  p.TRACK_NO = "7KNEW0002";
  ASSERT_TRUE(p.Save(Path("PACKAGE"), Path("DANGER")));
  EXPECT_EQ(RowCount("PACKAGE"), before + 1);

  for (int no : {1, 2}) {
    TPackage back;
    ASSERT_TRUE(LoadPackage(back, "PACKAGE", 500, no)) << no;
    EXPECT_EQ(back.TRACK_NO, "7KNEW000" + std::to_string(no));
    EXPECT_EQ(back.WGT, 9.5);
    EXPECT_EQ(back.REFERENCE1, "");  // the old row was overwritten column by column
  }
}

TEST_F(PackageTest, DangerousGoodsRowsAreWrittenOnceAndRewritten) {
  StartHost();
  const long before = RowCount("DANGER");
  TPackage p;
  p.Clear(true);
  p.SHIPMENTID = 900;
  p.PKG_NO = 1;
  p.SetDGCount(3);
  // References made by SetDGCount start with shipment and package 0, so the keys that tie a DANGER
  // row to its package have to be filled in for each.
  for (int i = 0; i < 3; ++i) {
    p.GetDG(i)->SHIPMENTID = 900;
    p.GetDG(i)->PKG_NO = 1;
    p.GetDG(i)->IDG_REF_NO = "FIRST" + std::to_string(i);
  }
  ASSERT_TRUE(p.Save(Path("PACKAGE"), Path("DANGER")));
  EXPECT_EQ(RowCount("DANGER"), before + 3);
  // Only the texts change. The second save has to find the three rows again by their package and
  // rewrite them; appending would bring the count to six more than before.
  for (int i = 0; i < 3; ++i) p.GetDG(i)->IDG_REF_NO = "AGAIN" + std::to_string(i);
  ASSERT_TRUE(p.Save(Path("PACKAGE"), Path("DANGER")));
  EXPECT_EQ(RowCount("DANGER"), before + 3);

  TPackage back;
  ASSERT_TRUE(LoadPackage(back, "PACKAGE", 900, 1));
  ASSERT_EQ(back.DGCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetDG(i)->IDG_REF_NO, "AGAIN" + std::to_string(i));
}

TEST_F(PackageTest, SaveAnswersFailure) {
  StartHost();
  struct Case {
    const char *what;
    int32_t pkgNo;
    std::string packageTable;
    std::string dangerTable;
    int dgCount;
  };
  // Each case has a single cause of failure. The first two carry no references, so the refusal can
  // only come from the PACKAGE side; the last has a usable PACKAGE table and fails over the one
  // reference it cannot store.
  const Case cases[] = {
      {"package number too wide for its column", 99999, "PACKAGE", "DANGER", 0},
      {"no package table", 1, "NOPACKAGE", "DANGER", 0},
      {"references but no danger table", 1, "PACKAGE", "NODANGER", 1},
  };
  for (const Case &c : cases) {
    TPackage p;
    p.Clear(true);
    p.SHIPMENTID = 950;
    p.PKG_NO = c.pkgNo;
    p.SetDGCount(c.dgCount);
    EXPECT_FALSE(p.Save(Path(c.packageTable), Path(c.dangerTable))) << c.what;
  }
}

// An older PACKAGE table without the optional columns loads with their
// defaults and takes a save without them.
TEST_F(PackageTest, TableWithoutOptionalColumns) {
  StartHost({{"System Settings", "Default Delivery Conf", "1"}});
  TPackage p;
  // The package starts with foreign values, so an optional column that is missing must be set to
  // its default by Load and cannot simply be skipped.
  DirtyAll(p, PackageProbes());
  ASSERT_TRUE(LoadPackage(p, "lean\\PACKAGE", 800, 1, false, "lean\\DANGER"));
  EXPECT_EQ(p.TRACK_NO, "7KLEAN1");
  EXPECT_EQ(p.LENGTH, 12.5f);
  EXPECT_EQ(p.WGT, 4.25);
  EXPECT_TRUE(p.METRIC);

  TPackage defaults;  // what every optional column reads as when missing
  defaults.DRYICE_UNT = 1;
  defaults.DelConfKind = 2;  // a missing DEL_CONF reads blank: the default kind, flag off
  const char *optional[] = {"DEL_CONF", "DelConfKind", "COS", "REFERENCE1", "REFERENCE2", "REFERENCE3",
                            "REFERENCE4", "SHIP_REF1", "SHIP_REF2", "CARTONS", "SKIDS",
                            "NUMCARTONS", "DG_EXEMPT", "DG_P_TYPE", "DG_QVALUE", "DRY_ICE", "DRYICE_WGT",
                            "DRYICE_UNT", "QUILLANCE", "DangerousGoods"};
  for (const char *name : optional) {
    const auto &probes = PackageProbes();
    const auto probe = std::find_if(probes.begin(), probes.end(), [&](const auto &q) { return std::string(q.Name) == name; });
    // Stops the test when a listed name has no probe, since the line below would otherwise use the
    // end iterator.
    ASSERT_NE(probe, probes.end()) << name;
    EXPECT_EQ(probe->Get(p), probe->Get(defaults)) << name;
  }
  EXPECT_EQ(p.EffectiveDelConfKind(), 0);

  // Number 2 makes the save append a row. CARTONS and REFERENCE1 have no column in this table:
  // their values are dropped without failing the save, and they read back as defaults.
  p.PKG_NO = 2;
  p.CARTONS = 4;
  p.REFERENCE1 = "NOWHERE";
  EXPECT_TRUE(p.Save(Path("lean\\PACKAGE"), Path("lean\\DANGER")));
  TPackage back;
  ASSERT_TRUE(LoadPackage(back, "lean\\PACKAGE", 800, 2, false, "lean\\DANGER"));
  EXPECT_EQ(back.TRACK_NO, "7KLEAN1");
  EXPECT_EQ(back.CARTONS, 0);
  EXPECT_EQ(back.REFERENCE1, "");
}

TEST_F(PackageTest, ChemicalReferenceKeepsItsPackage) {
  StartHost();
  TestTable chem(Path("ZNRT\\QOR_CHEM"), "DG_REF_NO");
  ASSERT_EQ(d4seek(chem.get(), "CH1066"), r4success);
  TIDGReference r;
  // Shipment and package number are set before the load and must survive it, because a row of the
  // chemical table describes goods and not a package. The stale contact is the counterpart: it
  // must be emptied.
  r.SHIPMENTID = 5;
  r.PKG_NO = 2;
  r.EXT_SRC = true;
  r.ERPCONTACT = "stale";
  r.Load(chem.get(), true);
  EXPECT_EQ(r.IDG_REF_NO, "CH1066");
  EXPECT_EQ(r.HAZMAT_NAM, "NITROGEN COMPRESSED");
  EXPECT_EQ(r.HAZ_CL_NO, "2.2");
  EXPECT_EQ(r.HAZMAT_ID, "UN1066");
  EXPECT_EQ(r.EMERG_PHON, "613-555-0100");
  EXPECT_EQ(r.ERPCONTACT, "");
  EXPECT_EQ(r.SHIPMENTID, 5);
  EXPECT_EQ(r.PKG_NO, 2);
  EXPECT_TRUE(r.EXT_SRC);
}

TEST_F(PackageTest, BoxFoundByItsWholeNumber) {
  StartHost();
  TBoxInfo box;
  ASSERT_TRUE(box.Find("B2"));
  EXPECT_EQ(box.BoxNo, "B2");
  EXPECT_EQ(box.Length, 24.5);
  EXPECT_EQ(box.Width, 18.0);
  EXPECT_EQ(box.Height, 12.5);
  // "B" is the beginning of "B2" and must not match it, nor may an empty number match anything. A
  // failed search leaves the box found before as it was.
  for (const char *missing : {"B3", "B", ""}) {
    EXPECT_FALSE(box.Find(missing)) << missing;
    EXPECT_EQ(box.BoxNo, "B2") << missing;
    EXPECT_EQ(box.Height, 12.5) << missing;
  }
}

}  // namespace
