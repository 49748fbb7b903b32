#pragma once
// The zone-table installation with a settings object whose own shipper sits in
// Ottawa (zone table 5, early-morning SLIC range 400..600).
#include <memory>
#include <string>

#include "config/messages_test_host.h"
#include "config/settings.h"

inline void MakeOttawaShipper(TShipperInfo &shipper) {
  shipper.Country = "CA";
  shipper.PostalCode = "K1A 0B1";
  shipper.ZoneLoaded = true;
  shipper.ZoneTable = 5;
  shipper.Slic = 400;
  shipper.ExtRangeLow = 400;
  shipper.ExtRangeHigh = 600;
}

inline void UseZoneInstallation() {
  UseTestDatabase();
  static std::unique_ptr<TSystemSettings> settings;
  if (!settings) settings = std::make_unique<TSystemSettings>(FixtureHost("zones") + "/TOLVARIN.INI", false);
  SystemSettings = settings.get();
  MakeOttawaShipper(*settings->ShipperInfo);
}
