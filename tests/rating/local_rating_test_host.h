#pragma once
// A fresh rate installation per test (tests take tables away or change rows),
// with the program's settings over it, the settings shipper in Ottawa (zone
// table 5) and today's date fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/services_test_host.h"
#include "config/settings.h"
#include "platform/dates.h"
#include "shipments/shipment.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"

// A parcel shipment of the carrier's own service from the settings shipper
// to the destination, with packages of these weights (pounds).
inline std::unique_ptr<TShipment> Shipment(const char *country, const char *postal, const char *province,
                                           const char *city, std::vector<double> weights = {2}) {
  auto s = std::make_unique<TShipment>();
  s->CARRIER = 0;
  s->srv_lvl = "01";
  s->ShipperParty.Country = "CA";
  s->ShipperParty.Province = "ON";
  s->ShipperParty.PostalCode = "K1A 0B1";
  s->ShipToParty.Country = country;
  s->ShipToParty.PostalCode = postal;
  s->ShipToParty.Province = province;
  s->ShipToParty.City = city;
  for (double w : weights) {
    auto p = std::make_unique<TPackage>();
    p->WGT = w;
    s->AddPackage(std::move(p));
  }
  s->pkg_count = static_cast<int32_t>(weights.size());
  return s;
}


class RatingHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    host_ = BuildHost("rates/host");
    ASSERT_FALSE(host_.empty());
    ASSERT_TRUE(PointFoldersAtHost(host_));
    SetToday(2024, 3, 1);
    UseSettings({});
  }
  void TearDown() override {
    settings_.reset();
    platform::SetClockForTests({});
  }

  // A new settings object over the installation after writing the values
  // (settings are read once and cached).
  void UseSettings(const std::vector<IniSetting> &values) {
    settings_.reset();
    ASSERT_TRUE(WriteIniSettings(host_ + "/TOLVARIN.INI", values));
    settings_ = std::make_unique<ScopedSettings>(host_ + "/TOLVARIN.INI", false);
    TShipperInfo &shipper = *(*settings_)->ShipperInfo;
    MakeOttawaShipper(shipper);
    shipper.Province = "ON";
  }
  TSystemSettings &Settings() { return **settings_; }

  static void SetToday(int year, int month, int day) {
    TDateTime today = 0;
    platform::TryEncodeDate(year, month, day, today);
    platform::SetClockForTests([today] { return today; });
  }

  // Takes a table of the rating folder away (its .DBF and .CDX, any case).
  void RemoveTable(const std::string &name) {
    for (const auto &entry : std::filesystem::directory_iterator(host_ + "/ZNRT")) {
      const std::string file = entry.path().stem().string();
      if (strcasecmp(file.c_str(), name.c_str()) == 0) std::filesystem::remove(entry.path());
    }
  }

  std::string host_;
  std::unique_ptr<ScopedSettings> settings_;
};
