#pragma once
// The settings that numbering, saving and consolidation read, taken from the
// settings object in one place; the defaults below when there is none.
#include <cstdint>
#include <string>

namespace shipments {

struct PersistSettings {
  bool MultiShipper = false;         // [System Settings] "MultiShipper"
  bool MultiShipperEdition = false;  // "Mode" 1 and "MultiShipper" on
  bool Reseller = false;             // "Reseller"
  bool QORRetail = false;            // "QORRetail"
  bool AllowEASDiscounts = false;    // "Allow EAS Discounts"
  bool Tradequill = false;           // "Tradequill"
  bool EnableEmail = true;           // "EnableEmail"
  bool OverwriteOrder = false;       // [AutoImport] "OverwriteOrder"
  bool LookupSoldTo = false;         // TVSystem.ini [RLX] "Lookup Sold To"
  bool MetricUnits = false;          // the installation's units
  std::string Language = "US";       // "Language"
  std::string DataDir;
  std::string RatingDir;
  // The installation's own shipper (the settings object's party).
  std::string InstallationAccount;
  int32_t InstallationCseGroupBy = 0;
};

PersistSettings CurrentPersistSettings();

// DataDir (or RatingDir) + "\" + name, as every table path of these units.
std::string DataTable(const PersistSettings &s, const char *name);
std::string RatingTable(const PersistSettings &s, const char *name);

}  // namespace shipments
