/*
 * Joins tracking numbers from parts used at the length given, so serials arrive already padded.
 */
#include "shipments/tracking.h"

#include "platform/utility.h"
#include "shipments/numbering.h"

std::string CarrierTrackingNumber(std::string_view Account, std::string_view ServiceCode, std::string_view Serial) {
  std::string number = "7K" + util::UpperAscii(util::Trim(Account)) + std::string(ServiceCode) + std::string(Serial);
  // Computed over the prefix too: " ab12 ", "01" and "0000042" give 7KAB12010000042 plus the
  // digit.
  number += TrackingCheckDigit(number);
  return number;
}

std::string CourierTrackingNumber(std::string_view Account, std::string_view Serial) {
  return std::string(Account) + std::string(Serial);
}
