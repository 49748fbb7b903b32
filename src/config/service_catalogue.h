#pragma once
// The small code tables of the service slots. The catalogue operations over
// SERVICES are members of TServices (services.h).
#include <array>
#include <cstdint>
#include <string_view>

#include "config/services.h"

// Lane kinds: the first letter of a SERVICES key.
constexpr uint8_t kLaneDomestic = 0;         // "D"
constexpr uint8_t kLaneCanadaToUS = 1;       // "T"
constexpr uint8_t kLaneInternational = 2;    // "I"
constexpr uint8_t kLaneUSOrigin = 3;         // "N"
constexpr uint8_t kLaneReturn = 4;           // "R"
constexpr uint8_t kLaneReturnWithinUS = 5;   // "U"

// "D", "T", "I", "N", "R", "U"; "" for any other kind.
std::string_view LaneLetter(uint8_t kind);

// "EXW" 0, "XPR" 1, "WXS" 2, "XPD" 3; any other code 7.
TServiceSlot ServiceSlotFromCode(std::string_view code);

// The column prefix of each slot in the rate and accessorial tables.
extern const std::array<const char *, kServiceSlotCount> ServiceFieldPrefixes;

// The catalogue questions of one order. While a scope lives on a thread, the
// answers of TServices::LoadServiceTable and SlotOfServiceCodeFor are read
// from SERVICES once and given again for the same question (the same rating
// folder, arguments and settings): an order asks the same few questions of
// the carrier's reference table many times, and sees the table as it stood at
// its first question. Scopes nest; the answers go with the outermost. Outside
// any, every question reads the table.
class TCatalogueScope {
 public:
  TCatalogueScope();
  ~TCatalogueScope();
  TCatalogueScope(const TCatalogueScope &) = delete;
  TCatalogueScope &operator=(const TCatalogueScope &) = delete;
};
