#pragma once
// The settings and the database handle that the shipment and its records read,
// gathered in one place so the records do not reach into the settings object.
#include <cstdint>
#include <string>

#include "platform/xbase/table_access.h"

namespace shipments {

struct RecordSettings {
  int32_t DefaultPackageType = 0;     // [System Settings] "Default Package Type"
  bool ForceSR = false;               // "Force SR"
  bool DeliveryConfAlwaysOn = false;  // "Delivery Conf Always On"
  int32_t DefaultDeliveryConf = 2;    // "Default Delivery Conf"
  bool DryIce = false;                // "Dry Ice"
  bool DefaultToDryIce = false;       // "Default to Dry Ice"
  int32_t DefaultDryIceWeight = 0;    // "Default Dry Ice Weight"
  int32_t DefaultDryIceUnit = 1;      // "Default Dry Ice Unit"
  bool ShowNACB = false;              // "Show NACB"
  bool MultiShipperEdition = false;   // "Mode" 1 and "MultiShipper" on
  bool MetricUnits = false;           // the installation's units
  std::string DataDir;
  std::string RatingDir;
};

// From the program's settings object; the defaults above when there is none.
RecordSettings CurrentRecordSettings();

// The database handle every table of the records is opened through.
CODE4 RecordDatabase();

}  // namespace shipments
