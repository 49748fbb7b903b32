// Return-service lanes to a Canadian postal code.
#include "config/service_catalogue.h"
#include "config/services.h"
#include "config/tolerant_fields.h"
#include "config/zones_tables.h"
#include "platform/utility.h"

namespace {

// A country missing from the table allows no returns.
bool CountryAllowsReturns(std::string_view originCountry) {
  TRatingTable countries("country", "CODE");
  return d4seek(countries, originCountry) == r4success && SafeTFetch(countries, "rs_return", false);
}

}  // namespace

void TServices::FindReturnServices(std::string_view originCountry, std::string_view postalCode, int packageType) {
  ClearZones();
  bool allowed = CountryAllowsReturns(originCountry);
  if (IsCanadianPostalCode(postalCode) && allowed) {
    std::string key = util::DeSpace(postalCode);
    TRatingTable zones("zone_rs", "post_to");
    // The seek may stop on a range that only ends after the key, so the loop still checks both
    // ends of each row.
    if (SeekRange(zones, key)) {
      // Consecutive ranges that hold the key, one per service.
      for (int rc = r4success; rc == r4success; rc = d4skip(zones, 1)) {
        // The first row that does not hold the key ends the walk.
        if (!(fetch(zones, "POST_FROM") <= key && key <= fetch(zones, "POST_TO"))) break;
        TServiceSlot slot = ServiceSlotFromCode(fetch(zones, "svc_typ_cd"));
        if (slot != kNoServiceSlot) SetZone(slot, ifetch(zones, "zone"));
      }
    }
    // Default rows fill the services no range gave.
    for (int rc = d4seek(zones, "-"); rc == r4success; rc = d4seekNext(zones, "-")) {
      TServiceSlot slot = ServiceSlotFromCode(fetch(zones, "svc_typ_cd"));
      if (slot != kNoServiceSlot && GetZone(slot) == -1) SetZone(slot, ifetch(zones, "zone"));
    }
    // For US origins this replaces whatever zone the table gave slot 5.
    if (originCountry == "US") SetZone(5, 95);
  }
  SaturdayAvailable = false;
  // This has to follow the zone settings: for package types 1 to 6 it also drops slot 5, which a
  // US origin has just been given.
  if (packageType >= 1 && packageType <= 6) DropSlots({3, 4, 5, 6});
  // The list is rebuilt last, once zones, Saturday flag and dropped slots are settled.
  RebuildAvailable();
}
