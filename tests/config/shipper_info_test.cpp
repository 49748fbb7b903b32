// The party record: its loaders from the host INI and the SHIPPER table, the
// shipper's zone data, and the routines over SHIPPER and SHIPPERNAME.
#include "config/shipper_info.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "settings_test_support.h"

using settings_test::Environment;
using settings_test::Folder;
using settings_test::Host;

namespace {

// The fixture installation with its settings object; loadShipper as start-up does.
struct Installation {
  // Members are built in declaration order, so program, absent from the initializer list, already
  // exists when env takes its path. Destruction runs the other way: env drops the settings object
  // and its handles first, and then the two folders are removed.
  explicit Installation(const std::string &extraIni = "", bool loadShipper = true) : host("party_host"), env(program.path()) {
    // The extra text goes in before Start, so the settings object sees it from its first read. The
    // stream is a temporary that closes at the end of its statement, which puts the text on disk
    // in time. Appending places it after the fixture's last section, so callers begin their text
    // with a section header.
    if (!extraIni.empty()) {
      std::ofstream(host / "TOLVARIN.INI", std::ios::app) << extraIni;
    }
    // Start builds the object over the host's TOLVARIN.INI and also sets SystemSettings, which
    // makes the installation visible to the routines that take no settings argument.
    settings = &env.Start(host.path(), loadShipper);
  }
  Host host;
  Folder program;
  Environment env;
  // A borrowed pointer: env owns the object and destroys it in its destructor or on a second call
  // of Start.
  TSystemSettings *settings = nullptr;
};

}  // namespace

// Clear resets the data but keeps the Kind given to the constructor. The zone fields go back to
// their "not looked up" values: -1 for table and Slic, 0 to 9998 for the range.
TEST(PartyRecord, ClearedState) {
  TShipperInfo party(kPartyDutyPayer);
  party.Name = "x";
  party.SetNotifyShip(3, true);
  party.ZoneTable = 4;
  party.Clear();
  EXPECT_EQ(party.Kind, kPartyDutyPayer);
  EXPECT_EQ(party.Name, "");
  EXPECT_FALSE(party.GetNotifyShip(3));
  EXPECT_EQ(party.ZoneTable, -1);
  EXPECT_EQ(party.Slic, -1);
  EXPECT_EQ(party.ExtRangeLow, 0);
  EXPECT_EQ(party.ExtRangeHigh, 9998);
  EXPECT_FALSE(party.ZoneLoaded);
}

TEST(PartyRecord, AddressAndNotificationSlots) {
  TShipperInfo party(kPartyShipTo);
  for (int i = 0; i <= 4; ++i) party.SetAddress(i, "line " + std::to_string(i));
  EXPECT_EQ(party.GetAddress(1), "line 1");
  EXPECT_EQ(party.GetAddress(3), "line 3");
  EXPECT_EQ(party.GetAddress(0), "");
  EXPECT_EQ(party.GetAddress(4), "");
  // Slots -1 to 6 overrun both ends on purpose. E-mail addresses have slots 0 to 5, one more than
  // the flags, because slot 0 holds an address that has no flags of its own.
  for (int slot = -1; slot <= 6; ++slot) {
    party.SetNotifyEmail(slot, "e" + std::to_string(slot));
    party.SetNotifyShip(slot, true);
    // Exception flags alternate, true for 4 and false for 3, so a getter that read a neighbouring
    // slot or another flag array would show up.
    party.SetNotifyException(slot, slot % 2 == 0);
    party.SetNotifyDelivery(slot, true);
    party.SetNotifyKind(slot, slot * 10);
  }
  EXPECT_EQ(party.GetNotifyEmail(0), "e0");  // the failure address
  EXPECT_EQ(party.GetNotifyEmail(5), "e5");
  EXPECT_EQ(party.GetNotifyEmail(6), "");
  EXPECT_FALSE(party.GetNotifyShip(0));  // flags have slots 1..5 only
  EXPECT_TRUE(party.GetNotifyShip(1));
  EXPECT_TRUE(party.GetNotifyException(4));
  EXPECT_FALSE(party.GetNotifyException(3));
  EXPECT_TRUE(party.GetNotifyDelivery(5));
  EXPECT_FALSE(party.GetNotifyDelivery(6));
  EXPECT_EQ(party.GetNotifyKind(2), 20);
  EXPECT_EQ(party.GetNotifyKind(0), 0);
}

// With loadShipper set, the settings object fills its party from the main record of the SHIPPER
// table. IsMain tells this source from the INI fallback, which leaves it false.
TEST(PartyRecord, InstallationShipperFromTheMainRecord) {
  Installation inst;
  const TShipperInfo &s = *inst.settings->ShipperInfo;
  EXPECT_EQ(s.Kind, kPartyShipper);
  EXPECT_TRUE(s.IsMain);
  EXPECT_EQ(s.ShipperId, "MAINSHIP");
  EXPECT_EQ(s.Account, "111111");
  EXPECT_EQ(s.Name, "Main Shipper Ltd");
  EXPECT_EQ(s.Contact, "Carla Main");
  EXPECT_EQ(s.Country, "CA");  // blank SH_COUNTRY; the INI "Country" is not consulted
  EXPECT_EQ(s.GetAddress(1), "1 Main Rd");
  EXPECT_EQ(s.GetAddress(2), "Suite 5");
  EXPECT_EQ(s.GetAddress(3), "Back");
  EXPECT_EQ(s.PostalCode, "K1A 0B1");
  EXPECT_EQ(s.City, "Ottawa");
  EXPECT_EQ(s.Province, "ON");
  EXPECT_EQ(s.Phone, "6135550001");
  EXPECT_EQ(s.Fax, "6135550002");
  EXPECT_EQ(s.TaxId, "RT-11");
  EXPECT_EQ(s.CseGroupBy, 1);
  EXPECT_TRUE(s.TradequillAllowed);
  EXPECT_FALSE(s.ZoneLoaded);
}

// When the table has no main record, the party is built from the INI's own shipper keys instead.
// Here the INI Country key does count, and CA is used only when that key is absent.
TEST(PartyRecord, InstallationShipperFromTheIniWithoutAMainRecord) {
  struct {
    const char *name;
    const char *extra;
    const char *country;
  } cases[] = {{"country from the INI", "", "US"},
               {"country defaults to CA", "no Country key", "CA"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Host host("party_host");
    // The old table has no main record.
    std::string ini = ReadFile(host / "TOLVARIN.INI");
    // The extra text only switches this step on and is never written. The 12 characters erased are
    // "Country=US" plus its CR and LF. The fixture must contain exactly that line, or find gives
    // npos and erase throws.
    if (*c.extra) ini.erase(ini.find("Country=US\r\n"), 12);
    host.Write("TOLVARIN.INI", ini + "[System Directories]\r\nMulti-Shipper=" + host.HostPath("old") +
                                   "\r\n[System Settings]\r\nMultiShipper=1\r\n");
    Folder program;
    Environment env(program.path());
    // The reference points into the object env owns, so it is valid until the end of this
    // iteration. The next one builds a new host and a new settings object.
    const TShipperInfo &s = *env.Start(host.path(), true).ShipperInfo;
    EXPECT_EQ(s.Account, "INI-ACCT");
    EXPECT_EQ(s.ShipperId, "INIID");
    EXPECT_EQ(s.Name, "Ini Company");
    EXPECT_EQ(s.GetAddress(1), "100 Main St W");  // empty direction prefix: no doubled blank
    EXPECT_EQ(s.GetAddress(2), "UNIT: 4B");
    EXPECT_EQ(s.GetAddress(3), "Rear door");
    EXPECT_EQ(s.PostalCode, "K2P 1L4");
    EXPECT_EQ(s.City, "Ottawa");
    EXPECT_EQ(s.Contact, "Ann Ini");
    EXPECT_EQ(s.Phone, "6135550100");
    EXPECT_EQ(s.Fax, "6135550101");
    EXPECT_EQ(s.TaxId, "RT0001");
    EXPECT_FALSE(s.IsMain);
    EXPECT_EQ(s.Country, c.country);
  }
}

TEST(PartyRecord, IniAddressLines) {
  struct {
    const char *keys;
    const char *line1;
    const char *line2;
  } cases[] = {
      {"StreetNumber=12\nStreetName=Elm\n", "12 Elm", ""},
      {"StreetDirectionPrefix=N\nStreetName=Elm\nStreetType=Rd\n", "N Elm Rd", ""},
      {"AddressFloor=3\nAddressUnit=B\n", "", "FLOOR: 3 UNIT: B"},
      {"AddressFloor=3\n", "", "FLOOR: 3"},
      {"AddressUnit=7\n", "", "UNIT: 7"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    Folder dir;
    // The file holds just the keys of this case, so every other shipper key is absent. That is
    // also why Country is expected to be CA in each case.
    platform::TIniFile ini(dir.Write("t.ini", std::string("[Shipper Information]\n") + c.keys));
    TShipperInfo s(kPartyShipper);
    s.LoadFromIni(ini, dir.HostPath("none"));  // no SHIPPER table there
    EXPECT_EQ(s.GetAddress(1), c.line1);
    EXPECT_EQ(s.GetAddress(2), c.line2);
    EXPECT_EQ(s.Country, "CA");
  }
}

// Only the shipper kind looks up zone data. The other kinds return the cleared values even with a
// postal code that the installation's zone tables know, and ZoneLoaded stays false because no
// lookup takes place.
TEST(PartyRecord, ZoneGettersOfOtherPartiesAreFixed) {
  Installation inst;
  for (uint8_t kind : {kPartyShipTo, kPartySoldTo, kPartyBillTo, kPartyDutyPayer}) {
    TShipperInfo party(kind);
    party.SetPostalCode("K1A 0B1");
    EXPECT_EQ(party.GetZoneTable(), -1);
    EXPECT_EQ(party.GetSlic(), -1);
    EXPECT_EQ(party.GetExtRangeLow(), 0);
    EXPECT_EQ(party.GetExtRangeHigh(), 9998);
    EXPECT_FALSE(party.ZoneLoaded);
  }
}

// Zone data is loaded on demand: SetPostalCode only drops ZoneLoaded, and the next getter does the
// lookup and sets it again. The steps share one party, so each must replace what the step before
// left. A code found in neither table gives zeros, which differ from the cleared -1 and 9998.
TEST(PartyRecord, ShipperZoneDataReloadsOnANewPostalCode) {
  Installation inst;
  TShipperInfo &s = *inst.settings->ShipperInfo;
  struct {
    const char *postal;  // nullptr: the main record's K1A 0B1
    int zoneTable, slic, low, high;
  } steps[] = {
      {nullptr, 5, 100, 90, 110},      // first of two ZONE_TAB ranges that hold K1A; inside a POSTAL range
      {"M5V 2T6", 7, 300, 290, 310},   // the area's "***" record
      {"H0H 0H0", 0, 0, 0, 0},         // in neither table
      {"K2P1Z9", 5, 200, 190, 210},    // a range's last code, without the blank
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.postal ? step.postal : "main record");
    if (step.postal) {
      // The first step skips this call, so it checks that the data of the main record was not
      // loaded before anyone asked for it.
      s.SetPostalCode(step.postal);
      EXPECT_FALSE(s.ZoneLoaded);
    }
    EXPECT_EQ(s.GetZoneTable(), step.zoneTable);
    EXPECT_TRUE(s.ZoneLoaded);
    EXPECT_EQ(s.GetSlic(), step.slic);
    EXPECT_EQ(s.GetExtRangeLow(), step.low);
    EXPECT_EQ(s.GetExtRangeHigh(), step.high);
  }
  // Loaded data is kept until the postal code changes again.
  std::filesystem::remove(inst.host / "ZNRT/ZONE_TAB.DBF");
  // The last step left K2P1Z9 with zone table 5. The same answer after the file is removed comes
  // from the party itself, not from a new lookup.
  EXPECT_EQ(s.GetZoneTable(), 5);
}

// LoadShipper acts only in multi-shipper or reseller installations. An empty id selects the main
// record, while an unknown id leaves the party as it was.
TEST(PartyRecord, LoadShipperInMultiShipperInstallations) {
  struct {
    const char *settings;
    const char *id;
    const char *expectedId;
  } cases[] = {
      {"", "SHIP2", "INITIAL"},  // neither multi-shipper nor reseller: nothing happens
      {"MultiShipper=1\r\n", "SHIP2", "SHIP2"},
      {"Reseller=1\r\n", "SHIP3", "SHIP3"},
      {"MultiShipper=1\r\n", "", "MAINSHIP"},
      {"MultiShipper=1\r\n", "NOSUCH", "INITIAL"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings << c.id);
    Installation inst(std::string("[System Settings]\r\n") + c.settings, false);
    TShipperInfo party(kPartyShipper);
    // A value that is in no expected record, so finding it afterwards proves the call changed
    // nothing.
    party.ShipperId = "INITIAL";
    party.LoadShipper(c.id);
    EXPECT_EQ(party.ShipperId, c.expectedId);
  }
  // The loop's installations are gone by now, which matters because SystemSettings and the
  // database handle are program-wide and serve one environment at a time.
  Installation inst("[System Settings]\r\nMultiShipper=1\r\n", false);
  TShipperInfo party(kPartyShipper);
  party.LoadShipper("SHIP2");
  EXPECT_EQ(party.Country, "US");
  EXPECT_EQ(party.Name, "Second Shipper");
  EXPECT_FALSE(party.TradequillAllowed);
}

// A missing column must overwrite the field with its default, not leave the earlier value. GB and
// true are set beforehand so that the expected CA and false can only come from the load.
TEST(PartyRecord, RecordWithoutOptionalColumns) {
  Installation inst;
  // The tag named here is the index that d4seek searches, so OLD1 is looked up as a shipper id.
  DATA4 table = mOpen(CodeBaseHandle, inst.host.HostPath("old") + "\\SHIPPER", "SHIPPER_ID");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(d4seek(table, "OLD1"), r4success);
  TShipperInfo party(kPartyShipTo);
  party.Country = "GB";
  party.TradequillAllowed = true;
  party.LoadFromRecord(table);
  d4close(table);
  EXPECT_EQ(party.Country, "CA");
  EXPECT_FALSE(party.TradequillAllowed);
  EXPECT_EQ(party.Name, "Old Shipper");
  EXPECT_EQ(party.PostalCode, "H2X 1Y4");
  EXPECT_EQ(party.CseGroupBy, 1);
}

// Entry 0 of expected is the answer to "has any", and entries 1 to 5 are the single options. An
// unknown id gives false throughout and does not fall back to the main record.
TEST(PartyRoutines, DangerousGoodsOptions) {
  Installation inst;
  struct {
    const char *id;
    bool useMain;
    bool expected[6];  // any, options 1..5
  } cases[] = {
      {"SHIP3", false, {true, false, true, true, true, false}},
      {"SHIP3", true, {true, true, false, false, false, false}},  // the main record
      {"SHIP2", false, {true, false, false, true, false, false}},
      {"NOSUCH", false, {false, false, false, false, false, false}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.useMain ? " main" : ""));
    EXPECT_EQ(ShipperHasDangerousGoods(c.id, c.useMain), c.expected[0]);
    for (int option = 1; option <= 5; ++option)
      EXPECT_EQ(ShipperDangerousGoodsOption(c.id, c.useMain, option), c.expected[option]) << option;
  }
  // A reseller always uses the main record.
  inst.settings->SetBool("System Settings", "Reseller", true);
  // SHIP3's own record has option 1 off and option 2 on. The reversed answers show that the main
  // record was read although useMain is false.
  EXPECT_TRUE(ShipperDangerousGoodsOption("SHIP3", false, 1));
  EXPECT_FALSE(ShipperDangerousGoodsOption("SHIP3", false, 2));
}

// The INI turns on both Tradequill and the electronic customs documents, so the false answers come
// from the missing columns and not from a switch that is off.
TEST(PartyRoutines, OptionalColumnsMissingReadFalse) {
  Host host("party_host");
  Folder program;
  host.Write("TOLVARIN.INI", ReadFile(host / "TOLVARIN.INI") + "[System Directories]\r\nMulti-Shipper=" +
                                 host.HostPath("old") + "\r\n[System Settings]\r\nMultiShipper=1\r\nTradequill=1\r\n"
                                 "[Invoice]\r\nElectronic Customs Docs=1\r\n");
  Environment env(program.path());
  env.Start(host.path(), false);
  EXPECT_TRUE(ShipperHasDangerousGoods("OLD1", false));  // IDG_IATA
  for (int option = 2; option <= 4; ++option) EXPECT_FALSE(ShipperDangerousGoodsOption("OLD1", false, option));
  EXPECT_FALSE(ShipperAllowsTradequill("OLD1"));
  EXPECT_FALSE(ShipperUsesElectronicInvoice("OLD1", false));
}

// The installation switch is tested first, and off means false for everyone. With it on, a
// single-shipper installation allows any id without needing a record, while a multi-shipper one
// asks the shipper's own record, so an unknown id is refused.
TEST(PartyRoutines, TradequillAndElectronicInvoice) {
  struct {
    const char *settings;
    const char *id;
    bool tradequill;
  } cases[] = {
      {"Tradequill=0\r\nMultiShipper=1\r\n", "MAINSHIP", false},
      {"Tradequill=1\r\n", "NOSUCH", true},  // single shipper: any id
      {"Tradequill=1\r\nMultiShipper=1\r\n", "MAINSHIP", true},
      {"Tradequill=1\r\nMultiShipper=1\r\n", "SHIP2", false},
      {"Tradequill=1\r\nMultiShipper=1\r\n", "NOSUCH", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings << c.id);
    Installation inst(std::string("[System Settings]\r\n") + c.settings, false);
    EXPECT_EQ(ShipperAllowsTradequill(c.id), c.tradequill);
  }
  Installation inst("[Invoice]\r\nElectronic Customs Docs=1\r\n", false);
  EXPECT_TRUE(ShipperUsesElectronicInvoice("SHIP3", false));
  EXPECT_FALSE(ShipperUsesElectronicInvoice("SHIP2", false));
  EXPECT_TRUE(ShipperUsesElectronicInvoice("SHIP2", true));  // the main record
  inst.settings->SetBool("Invoice", "Electronic Customs Docs", false);
  // SHIP3's record still allows electronic invoices, as shown above, so the installation switch
  // overrides the record here too.
  EXPECT_FALSE(ShipperUsesElectronicInvoice("SHIP3", false));
}

// The table name is used only when the whole id matches and a default row has a name. In every
// other case the caller's text comes back unchanged.
TEST(PartyRoutines, ShipperNames) {
  Installation inst;
  struct {
    const char *id;
    const char *expected;
  } cases[] = {
      {"SHIP2", "SECONDE SOCIÉTÉ"},  // first default row with a name, upper case
      {"SHIP3", "Fallback name"},    // no default row: the default, not upper-cased
      {"NOSUCH", "Fallback name"},
      {"", "Fallback name"},
      {"SHIP", "Fallback name"},  // a partial id finds nothing
  };
  for (const auto &c : cases) EXPECT_EQ(GetShipperName(c.id, "Fallback name"), c.expected) << c.id;
}

// The seed is a whole number of thousands from 0 to 98000. The test checks these limits over
// repeated calls instead of expecting one fixed number.
TEST(PartyRoutines, SeedBolNumber) {
  Installation inst;
  DATA4 table = mOpen(CodeBaseHandle, inst.settings->MultiShipperDir + "\\SHIPPER", "MAIN");
  ASSERT_EQ(d4seek(table, "T"), r4success);
  // SeedBolNumber writes to the current record, so the record is found first, then locked by its
  // number, and unlocked before the table is closed.
  ASSERT_EQ(d4lock(table, d4recNo(table)), 0);
  for (int i = 0; i < 20; ++i) {
    SeedBolNumber(table);
    const int32_t value = ifetch(table, "BOL_NUM");
    EXPECT_EQ(value % 1000, 0);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 98000);
  }
  d4unlock(table);
  d4close(table);
}
