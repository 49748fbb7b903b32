/*
 * Copies the program's settings into a plain struct, so the records work on a snapshot: a setting
 * changed afterwards shows only in the next call's result.
 */
#include "shipments/shipment_settings.h"

#include "config/settings.h"
#include "config/settings_globals.h"

namespace shipments {

RecordSettings CurrentRecordSettings() {
  RecordSettings r;
  TSystemSettings *s = SystemSettings;
  if (!s) return r;
  constexpr const char *kSystem = "System Settings";
  // From here on the struct's defaults no longer count: each lookup's answer replaces them, even
  // the 2 preset for DefaultDeliveryConf.
  r.DefaultPackageType = s->Int(kSystem, "Default Package Type");
  r.ForceSR = s->Bool(kSystem, "Force SR");
  r.DeliveryConfAlwaysOn = s->Bool(kSystem, "Delivery Conf Always On");
  r.DefaultDeliveryConf = s->Int(kSystem, "Default Delivery Conf");
  r.DryIce = s->Bool(kSystem, "Dry Ice");
  r.DefaultToDryIce = s->Bool(kSystem, "Default to Dry Ice");
  r.DefaultDryIceWeight = s->Int(kSystem, "Default Dry Ice Weight");
  r.DefaultDryIceUnit = s->Int(kSystem, "Default Dry Ice Unit");
  r.ShowNACB = s->Bool(kSystem, "Show NACB");
  r.MultiShipperEdition = s->Int(kSystem, "Mode") == 1 && s->Bool(kSystem, "MultiShipper");
  r.MetricUnits = s->Units == 1;
  r.DataDir = s->DataDir;
  r.RatingDir = s->RatingDir;
  return r;
}

// Hands out the program-wide handle itself, not a new connection.
CODE4 RecordDatabase() { return CodeBaseHandle; }

}  // namespace shipments
