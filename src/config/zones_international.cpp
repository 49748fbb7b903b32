// Destinations outside Canada and the US: the country table, the international
// service exclusions and the Mexican zone table.
#include <functional>
#include <string>
#include <vector>

#include "config/services.h"
#include "config/tolerant_fields.h"
#include "config/zones_tables.h"
#include "platform/text_codepage.h"
#include "platform/utility.h"

// A country the table lacks also clears SaturdayAvailable, so that the answer for an earlier
// country does not survive the miss.
bool TServices::CheckCountry(std::string_view country) {
  TRatingTable countries("country", "CODE");
  if (d4seek(countries, country) != r4success) {
    SaturdayAvailable = false;
    return false;
  }
  SaturdayAvailable = tfetch(countries, "SAT");
  return tfetch(countries, "ZENITHRA");
}

void TServices::LoadMexicoZones(std::string_view postalCodeIn, std::string_view cityIn,
                                std::string_view provinceIn) {
  // Every value enters the filter as a quoted literal, so no city, province or
  // postal code can change what the filter selects.
  const std::vector<std::string> filters = AreaFilters("MX", cityIn, provinceIn, postalCodeIn, false);

  TRatingTable table("MX_INT", "C_CODE");
  int32_t express = 0, expedited = 0;
  // FirstMatch calls this while the table still stands on the matching record, so both zones are
  // copied out there and used afterwards.
  auto read = [&] {
    express = ifetch(table, "XPRS_ZONE");
    expedited = ifetch(table, "EXPD_ZONE");
  };
  for (const std::string &filter : filters) {
    if (FirstMatch(table, filter, read)) {
      SetZone(0, express);
      SetZone(1, express);
      SetZone(2, expedited);
      SetZone(3, expedited);
      return;
    }
  }
  SetZone(1, 0);
  SetZone(3, 0);
}

void TServices::LoadInternationalZones(std::string_view country, std::string_view postalCode,
                                       std::string_view province, std::string_view cityIn) {
  std::string city = platform::UpperCp1252(util::Trim(cityIn));
  // The caller's code stands unless the country table knows it and supplies its IATA code, which
  // the exclusion keys below are built from.
  std::string code(country);
  {
    TRatingTable countries("country", "CODE");
    if (d4seek(countries, util::Trim(country)) == r4success) code = fetch(countries, "IATA");
  }
  // This must come before the loop below, which leaves Mexican zones as they are unless a row
  // overrides them.
  if (code == "MX") LoadMexicoZones(postalCode, city, province);

  static const struct {
    const char *service;
    int slot;
  } kServices[] = {{"XPR", 1}, {"XPD", 3}, {"WXS", 2}, {"EXW", 0}};
  TRatingTable exclusions("SVF_INT", "LOOKUP");
  for (const auto &svc : kServices) {
    // Country code and service code form the key: "MX" and "XPR" give "MXXPR".
    std::string key = code + svc.service;
    int rc = d4seek(exclusions, key);
    // Other countries start each service at zone 0, which stays if no row says otherwise.
    if (code != "MX") SetZone(svc.slot, 0);
    // A default row sets the zone and the walk goes on; an exclusion sets -1 and ends it. The
    // exclusion therefore wins whichever of the two comes first.
    for (; rc == r4success; rc = d4seekNext(exclusions, key)) {
      std::string provState = fetch(exclusions, "PROV_STATE");
      std::string rowCity = fetch(exclusions, "CITY");
      if (provState == "DEFAULT ZONE") {
        SetZone(svc.slot, ifetch(exclusions, "ZONE"));
        if (svc.slot == 0) DawnletCharge = dfetch(exclusions, "dwn_charge");
      } else if (rowCity != "-" && rowCity == city) {
        if (util::Trim(provState).empty() || provState == province) {
          SetZone(svc.slot, -1);
          break;
        }
      } else if (fetch(exclusions, "POST_FROM") <= postalCode && postalCode <= fetch(exclusions, "POST_TO")) {
        SetZone(svc.slot, -1);
        break;
      }
    }
  }
  // Slot 0 is not offered where slot 1 is excluded, and its charge goes with it.
  if (GetZone(1) == -1) {
    SetZone(0, -1);
    DawnletCharge = 0;
  }
}
