#pragma once
// The settings the carrier's rules read, taken from the settings object once
// per validation; the defaults below when there is none.
#include <array>
#include <cstdint>
#include <string>

struct RuleSettings {
  std::string Language = "US";  // [System Settings] "Language"
  std::string SystemDir;        // where LANGUAGE and COURIERS live
  std::string RatingDir;
  std::string DataDir;
  std::string MultiShipperDir;
  bool Metric = false;  // the installation's units
  bool Reseller = false;
  bool MultiShipper = false;
  int32_t Mode = 0;
  bool ValidateResellerReference = false;
  bool QORRetail = false;
  bool VelmarchNB = false;
  bool CaptureInvoice = true;         // [Invoice] "CaptureInvoice"
  bool CaptureNACBInvoice = true;     // [Invoice] "CaptureNACBInvoice"
  bool CseCcInvoiceCapture = false;   // TVSystem.ini [CSE / CC] "Invoice Capture"
  bool StandardUSDirect = false;      // [Rating Options] "Standard US Direct"
  bool LookupSoldTo = false;          // TVSystem.ini [RLX] "Lookup Sold To"
  bool RSTemporary = false;           // [System Settings] "RS Temporary", read at start
  int32_t RSTemporaryLevel = 0;       // [System Settings] "RS Temporary Level"
  std::array<bool, 2> ReferenceRequired{};       // [Reference 1], [Reference 2] "Required"
  std::array<std::string, 2> ReferenceName{"Reference 1", "Reference 2"};
  std::string OwnShipperCountry;  // the installation's own shipper record
};

RuleSettings CurrentRuleSettings();
