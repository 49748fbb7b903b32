/*
 * Works out which service slots can be used for a destination and keeps their zones. Each finder
 * clears the zones, loads those for the destination, drops slots that the postal code, country or
 * package type rules out, and finally calls RebuildAvailable. That order matters, because
 * Available is derived from the zones and does not follow later changes by itself.
 */
#include "config/services.h"

#include "config/settings.h"
#include "config/zones_tables.h"
#include "platform/utility.h"

namespace {

// The accessors by slot all go through this test, so a value such as kNoServiceSlot from a failed
// lookup is harmless as an index.
bool ValidSlot(int slot) { return slot >= 0 && slot < kServiceSlotCount; }

bool IsSmallPackage(int packageType) { return packageType >= 1 && packageType <= 6; }

constexpr int kCanadaChart = 96;

}  // namespace

TServices::TServices() { Clear(); }

// -1 marks a slot without a zone. SaturdayAvailable starts out true here, while the finders reset
// it to false before their own checks.
void TServices::Clear() {
  Zone.fill(-1);
  for (auto &s : ServiceName) s.clear();
  for (auto &s : TrackCode) s.clear();
  Offered.fill(false);
  Available = 0;
  SaturdayAvailable = true;
}

int32_t TServices::GetZone(int slot) const { return ValidSlot(slot) ? Zone[slot] : -1; }

void TServices::SetZone(int slot, int32_t zone) {
  if (ValidSlot(slot)) Zone[slot] = zone;
}

std::string TServices::GetServiceName(int slot) const { return ValidSlot(slot) ? ServiceName[slot] : ""; }
std::string TServices::GetTrackCode(int slot) const { return ValidSlot(slot) ? TrackCode[slot] : ""; }
bool TServices::IsOffered(int slot) const { return ValidSlot(slot) && Offered[slot]; }

void TServices::ClearZones() { Zone.fill(-1); }

// Bit i stands for slot i, and zone 0 counts as a zone: slots 0 and 3 alone give 1 + 8 = 9.
void TServices::RebuildAvailable() {
  Available = 0;
  for (int i = 0; i < kServiceSlotCount; ++i)
    if (Zone[i] >= 0) Available |= static_cast<uint8_t>(1u << i);
}

void TServices::DropSlots(std::initializer_list<int> slots) {
  for (int s : slots) SetZone(s, -1);
}

void TServices::FindServices(std::string_view countryIn, std::string_view postalCode, int packageType,
                             std::string_view province, std::string_view city) {
  DawnletCharge = 0;
  ClearZones();
  std::string country(countryIn);
  // Only these exact upper-case names are converted; other spellings go on to the international
  // branch.
  if (country == "CANADA") country = "CA";
  if (country == "UNITED STATES") country = "US";

  TShipperInfo &shipper = *SystemSettings->ShipperInfo;
  if (country == "CA") {
    // Without a valid postal code no zones are loaded, so every slot stays at -1.
    if (IsCanadianPostalCode(postalCode))
      LoadCanadaZones(kCanadaChart, shipper.GetZoneTable(), postalCode, shipper.GetExtRangeLow(),
                      shipper.GetExtRangeHigh());
  } else if (country == "US") {
    LoadUSZones(postalCode, shipper.PostalCode);
  } else if (!util::Trim(country).empty()) {
    LoadInternationalZones(country, postalCode, province, city);
  }

  SaturdayAvailable = false;
  bool early = false;
  if (packageType == 7) {
    // Type 7 leaves slot 2 alone and skips the destination checks, so SaturdayAvailable stays
    // false for it.
    DropSlots({0, 1, 3, 4, 5, 6});
  } else {
    if (country == "CA") {
      bool saturday = false;
      CheckCanadaDawnlet(postalCode, shipper.GetExtRangeLow(), shipper.GetExtRangeHigh(), early, saturday);
      SaturdayAvailable = saturday;
    } else if (country == "US") {
      bool saturday = false, express = false;
      CheckUSZip(postalCode, early, saturday, express);
      SaturdayAvailable = saturday;
      if (!express) DropSlots({1});
    } else {
      early = CheckCountry(country);
    }
    // Slot 0 depends on the early flag in each of the three branches, so this comes after them.
    if (!early) DropSlots({0});
    if (IsSmallPackage(packageType)) {
      DropSlots({4, 5, 6});
      // Small packages keep slot 3 only within the CA branch.
      if (country != "CA") DropSlots({3});
    }
  }
  RebuildAvailable();
}

// Applies the US rules of FindServices with the shipper's postal code given by the caller instead
// of taken from the settings.
void TServices::FindUSServices(std::string_view zip, std::string_view shipperPostalCode, int packageType) {
  ClearZones();
  LoadUSZones(zip, shipperPostalCode);
  SaturdayAvailable = false;
  bool early = false, saturday = false, express = false;
  CheckUSZip(zip, early, saturday, express);
  if (!express) DropSlots({1});
  if (!early) DropSlots({0});
  SaturdayAvailable = saturday;
  if (IsSmallPackage(packageType)) DropSlots({3, 4, 5, 6});
  RebuildAvailable();
}

// The zone table and extended range come from the caller, so this can answer for a shipper other
// than the one in the settings.
void TServices::FindCanadaServicesFor(int32_t zoneTable, std::string_view postalCode, int packageType,
                                      int32_t extRangeLow, int32_t extRangeHigh) {
  ClearZones();
  if (IsCanadianPostalCode(postalCode))
    LoadCanadaZones(kCanadaChart, zoneTable, postalCode, extRangeLow, extRangeHigh);
  SaturdayAvailable = false;
  bool early = false, saturday = false;
  CheckCanadaDawnlet(postalCode, extRangeLow, extRangeHigh, early, saturday);
  if (!early) DropSlots({0});
  SaturdayAvailable = saturday;
  // Only types 1 and 2 count here, a narrower range than the 1 to 6 of IsSmallPackage.
  if (packageType == 1 || packageType == 2) DropSlots({4, 5, 6});
  DropSlots({0, 6});
  RebuildAvailable();
}
