/*
 * Answers which port of entry serves a destination and whether two countries share a customs
 * confederation. A service slot is turned into the name of a USE_PORT flag column, and a row
 * qualifies when that flag is set and its EUCC flag equals the one asked for. Slot 5 and
 * destinations outside the US are searched by country with province and postal prefixes, the rest
 * by a joined country and postal key.
 */
#include <vector>

#include "config/services.h"
#include "platform/utility.h"
#include "shipments/consolidation.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"

namespace {

// The USE_PORT flag of a service slot; null for the slots without one.
const char *ServiceFlag(int slot) {
  // The slot is the index, so slot 3 gives "EXPEDITED"; the null at 0 keeps the list in step with
  // slots that start at 1.
  static constexpr const char *kFlags[] = {nullptr, "EXPRESS", "SAVER", "EXPEDITED", "TRIDELL", "STANDARD"};
  return slot >= 1 && slot <= 5 ? kFlags[slot] : nullptr;
}

// The slot must have a flag, because its column name goes straight to tfetch. Callers check
// ServiceFlag first.
bool ServesSlot(DATA4 t, int slot, bool eucc) { return tfetch(t, ServiceFlag(slot)) && tfetch(t, "EUCC") == eucc; }

// An empty prefix matches every value.
bool BeginsWith(std::string_view value, std::string_view prefix) { return value.substr(0, prefix.size()) == prefix; }

std::vector<int32_t> Confederations(DATA4 t, std::string_view country) {
  std::vector<int32_t> out;
  // d4seek finds the first row of the country and d4seekNext the further ones, so a country may
  // belong to several confederations.
  for (bool found = d4seek(t, country) == r4success; found; found = d4seekNext(t, country) == r4success)
    out.push_back(ifetch(t, "CONFED"));
  return out;
}

}  // namespace

std::string FindPortInTable(DATA4 Table, std::string_view Key, int Slot, bool EUCC) {
  if (!ServiceFlag(Slot)) return {};
  for (bool found = d4seek(Table, Key) == r4success; found; found = d4seekNext(Table, Key) == r4success) {
    if (ServesSlot(Table, Slot, EUCC)) return fetch(Table, "PORT_CODE");
  }
  return {};
}

std::string FindPortOfEntry(std::string_view Country, std::string_view Province, std::string_view Postal, bool EUCC,
                            int Slot) {
  if (!ServiceFlag(Slot)) return {};
  const auto settings = shipments::CurrentPersistSettings();
  const std::string usePort = shipments::DataTable(settings, "USE_PORT");
  if (Slot == 5 || Country != "US") {
    shipments::OpenTable table(usePort, "DEST_CTRY");
    DATA4 t = table.get();
    for (bool found = d4seek(t, Country) == r4success; found; found = d4seekNext(t, Country) == r4success) {
      // Trimming removes the column's padding, which would otherwise count as part of the prefix.
      // A row with DEST_POST "90" takes postal code "90210", and a blank one takes any. The first
      // row that passes wins, even if a later one is more specific.
      if (BeginsWith(Province, util::Trim(fetch(t, "DEST_PROV"))) &&
          BeginsWith(Postal, util::Trim(fetch(t, "DEST_POST"))) && ServesSlot(t, Slot, EUCC))
        return fetch(t, "PORT_CODE");
    }
    return {};
  }
  shipments::OpenTable table(usePort, "CTRY_POST");
  std::string port = FindPortInTable(table.get(), std::string(Country) + std::string(Postal), Slot, EUCC);
  // The second try replaces the postal code with fifteen blanks, to find a row that gives the
  // country without a postal code.
  if (port.empty()) port = FindPortInTable(table.get(), std::string(Country) + std::string(15, ' '), Slot, EUCC);
  return port;
}

std::string FindPortOfEntryByService(std::string_view Country, std::string_view Province, std::string_view Postal,
                                     bool EUCC, std::string_view ServiceCode) {
  return FindPortOfEntry(Country, Province, Postal, EUCC, TServices::SlotOfServiceCode(ServiceCode));
}

std::string PortCountry(std::string_view Port) {
  const auto settings = shipments::CurrentPersistSettings();
  shipments::OpenTable table(shipments::RatingTable(settings, "PORTS"), "PORT_CODE");
  if (d4seek(table.get(), Port) != r4success) return {};
  return fetch(table.get(), "CTRY_CODE");
}

bool SameCustomsConfederation(std::string_view CountryA, std::string_view CountryB) {
  // Equal countries need no table row, so a country that belongs to no confederation still matches
  // itself.
  if (CountryA == CountryB) return true;
  const auto settings = shipments::CurrentPersistSettings();
  shipments::OpenTable table(shipments::RatingTable(settings, "CUSTOMS_CONFEDERATIONS"), "COUNTRY");
  // The numbers are copied out because the second lookup moves the same table. One common number
  // is enough: 1 and 4 against 4 and 7 gives true.
  const std::vector<int32_t> a = Confederations(table.get(), CountryA);
  if (a.empty()) return false;
  const std::vector<int32_t> b = Confederations(table.get(), CountryB);
  for (int32_t x : a)
    for (int32_t y : b)
      if (x == y) return true;
  return false;
}
