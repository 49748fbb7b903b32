/*
 * Copies the settings out of the global settings object into a plain struct, so a caller works
 * with the values of one moment and reads them again by calling again.
 */
#include "shipments/shipment_persistence_settings.h"

#include "config/settings.h"
#include "config/settings_globals.h"

namespace shipments {

PersistSettings CurrentPersistSettings() {
  PersistSettings r;
  TSystemSettings *s = SystemSettings;
  if (!s) return r;
  constexpr const char *kSys = "System Settings";
  r.MultiShipper = s->Bool(kSys, "MultiShipper");
  // Reads r.MultiShipper, so it must stay below that assignment.
  r.MultiShipperEdition = s->Int(kSys, "Mode") == 1 && r.MultiShipper;
  r.Reseller = s->Bool(kSys, "Reseller");
  r.QORRetail = s->Bool(kSys, "QORRetail");
  r.AllowEASDiscounts = s->Bool(kSys, "Allow EAS Discounts");
  r.Tradequill = s->Bool(kSys, "Tradequill");
  r.EnableEmail = s->Bool(kSys, "EnableEmail");
  r.OverwriteOrder = s->Bool("AutoImport", "OverwriteOrder");
  r.LookupSoldTo = s->Bool("RLX", "Lookup Sold To");
  r.MetricUnits = s->Units == 1;
  r.Language = s->Str(kSys, "Language");
  r.DataDir = s->DataDir;
  r.RatingDir = s->RatingDir;
  if (s->ShipperInfo) {
    r.InstallationAccount = s->ShipperInfo->Account;
    r.InstallationCseGroupBy = s->ShipperInfo->CseGroupBy;
  }
  return r;
}

// The folder must come without a closing backslash, since one is added here; LoadShipment's
// Folder, by contrast, must bring its own.
std::string DataTable(const PersistSettings &s, const char *name) { return s.DataDir + "\\" + name; }
std::string RatingTable(const PersistSettings &s, const char *name) { return s.RatingDir + "\\" + name; }

}  // namespace shipments
