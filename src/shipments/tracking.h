#pragma once
// How the carrier's tracking numbers are spelled.
#include <string>
#include <string_view>

// "7K", the account upper-cased and trimmed, the two-character service code,
// the seven-digit serial and the check digit of all of it.
std::string CarrierTrackingNumber(std::string_view Account, std::string_view ServiceCode, std::string_view Serial);

// A cross-border courier's package number: the account as it stands followed
// by the serial, without check digit.
std::string CourierTrackingNumber(std::string_view Account, std::string_view Serial);
