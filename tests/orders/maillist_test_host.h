#pragma once
// An installation for the mailing-list tests: the persist/host tables with
// tests/fixtures/maillist laid over them (customer table, countries by name,
// the default-shipment file), the settings object over it, a default
// shipment saved as template 50, and a mailing-list engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "orders/maillist.h"
#include "shipments/shipment_persistence.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/temp_dir.h"

namespace mailtest {

class MailListHost : public ::testing::Test {
 protected:
  void SetUp() override { StartHost(); }
  void TearDown() override { Stop(); }

  void StartHost(const std::vector<IniSetting> &values = {}) {
    Stop();
    host_ = BuildHostWithOverlay("persist/host", "maillist/host");
    ASSERT_FALSE(host_.empty());
    std::filesystem::copy_file(host_ + "/DEFAULT.DBF", host_ + "/DEFAULT.SHP");
    ASSERT_TRUE(PointFoldersAtHost(host_));
    ASSERT_TRUE(WriteIniSettings(Path("TOLVARIN.INI"), values));
    db_ = std::make_unique<ScopedDatabase>();
    settings_ = std::make_unique<ScopedSettings>(Path("TOLVARIN.INI"), true);
    list_ = std::make_unique<TMailList>(&processed_, &errors_, &stop_);
  }
  void Stop() {
    list_.reset();
    settings_.reset();
    db_.reset();
  }

  // The zone charts over the installation, keeping its service catalogue,
  // its countries and its settings, so that the real service selection and
  // rules reach the lists' destinations.
  void LayZoneCharts() { ASSERT_TRUE(LayFixtureOver(host_, "zones", {"SERVICES", "COUNTRY", "TOLVARIN"})); }

  std::string Path(const std::string &name) const { return host_ + "\\" + name; }

  // The default shipment every record starts from: a domestic parcel with one
  // 2 lb package, shipper SH1 in Ottawa paying the freight, ship-to placeholders.
  static void PlainDefault(TShipment &s) {
    s.CARRIER = 0;
    s.srv_lvl = "11";
    s.bill_opt = "P/P";
    s.BILL_FRT = 1;
    s.pkg_count = 1;
    s.reference0 = "DEFAULT REF";
    s.ShipperParty.ShipperId = "SH1";
    s.ShipperParty.Account = "4RT52X";
    s.ShipperParty.Name = "MAIN SHIPPER";
    s.ShipperParty.Country = "CA";
    s.ShipperParty.Province = "ON";
    s.ShipperParty.SetAddress(1, "1 SUSSEX DR");
    s.ShipperParty.City = "OTTAWA";
    s.ShipperParty.SetPostalCode("K1A0B1");
    s.ShipToParty.Country = "CA";
    s.ShipToParty.Account = "DEFACCT";
    s.SoldToParty.Name = "DEFAULT SOLD";
    auto p = std::make_unique<TPackage>();
    p->WGT = 2;
    s.AddPackage(std::move(p));
  }
  // A return-service default (kind 1): the customer sends it back to the
  // shipper's own address.
  static void ReturnToShipper(TShipment &s) {
    s.RS = 1;
    s.ShipToParty.Account = "4RT52X";
    s.ShipToParty.Name = "MAIN SHIPPER";
    s.ShipToParty.SetAddress(1, "1 SUSSEX DR");
    s.ShipToParty.City = "OTTAWA";
    s.ShipToParty.Province = "ON";
    s.ShipToParty.SetPostalCode("K1A0B1");
  }
  // Saves template 50 (what DEFAULT.SHP names) after PlainDefault and change.
  void SaveDefault(const std::function<void(TShipment &)> &change = {}) {
    TNACBShipment s;
    PlainDefault(s);
    if (change) change(s);
    s.shipmentid = 50;
    for (auto &p : s.Packages) p->SHIPMENTID = 50;
    ASSERT_TRUE(SaveShipment(s, host_ + "\\", "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV"));
  }

  std::string WriteList(const std::string &name, const std::string &bytes) {
    return WriteFile(host_ + "/" + name, bytes);
  }

  std::string host_;
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;
  std::unique_ptr<ScopedDatabase> db_;
  std::unique_ptr<ScopedSettings> settings_;
  std::unique_ptr<TMailList> list_;
};

// Every party field a record sets, one party a line.
inline std::string DescribeParty(const TShipperInfo &p) {
  std::ostringstream o;
  o << p.CustomerId << "|" << p.Account << "|" << p.Name << "|" << p.Contact << "|" << p.Phone << "|" << p.Fax << "|"
    << p.GetAddress(1) << "|" << p.GetAddress(2) << "|" << p.GetAddress(3) << "|" << p.PostalCode << "|" << p.City
    << "|" << p.Province << "|" << p.Country << "|" << p.TaxId;
  return o.str();
}

}  // namespace mailtest
