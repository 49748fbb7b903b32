// The services that reach a shipment's lane and the choice among them.
#include "rating/service_selection.h"

#include "config/settings.h"
#include "rating/rating_engines.h"
#include "shipments/shipment.h"

namespace {

// The slot an unavailable request falls back to, without and with
// [Rating Options] "IntlSaver".
struct Fallback {
  TServiceSlot Next, NextWithIntlSaver;
};

constexpr Fallback kFallbacks[kServiceSlotCount] = {{1, 1}, {3, 2}, {3, 3}, {4, 4}, {5, 5}, {1, 2}, {1, 2}};

// One pass over the slots in order: a slot already passed is not looked at
// again, so the result may itself be unavailable (2 -> 3 -> 4 -> 5 -> 1).
TServiceSlot FallBack(TServiceSlot slot, const TServices &services, bool intlSaver) {
  for (int i = 0; i < kServiceSlotCount; ++i)
    if (slot == i && services.GetZone(i) == -1)
      slot = intlSaver ? kFallbacks[i].NextWithIntlSaver : kFallbacks[i].Next;
  return slot;
}

void DropSaturdayWherePossible(TShipment &s, const TServices &services, TServiceSlot slot) {
  if (!s.sat_delv) return;
  if (!services.SaturdayAvailable ||
      (s.ShipperParty.Country == "CA" && s.ShipToParty.Country == "US" && slot == 2))
    s.sat_delv = false;
}

void LoadShipmentServiceTable(const TShipment &s, TServices &services) {
  const uint8_t kind =
      TServices::TableKindRS(s.RS, s.ShipperParty.Country, s.ShipToParty.Country, s.CARRIER);
  services.LoadServiceTable(kind, s.sat_delv, 0, false, false, s.RS, s.ShipToParty.Tradequill, s.VIGILON,
                            s.pkg_type == 7);
}

// The parcel engine answers zones for the shipment loaded last: this one,
// rated on the published table.
void ZonesFromParcelEngine(TShipment &s, TServices &services) {
  SetupUSRatingShipment(s, 1);
  CalculateUSRates("usprates");
  SetServiceAvailability(services, s.pkg_type, s.ShipToParty.PostalCode);
}

void FindServicesOfShipTo(const TShipment &s, TServices &services) {
  const TShipperInfo &to = s.ShipToParty;
  services.FindServices(to.Country, to.PostalCode, s.pkg_type, to.Province, to.City);
}

// The US return lane of a carrier's own (CARRIER 0) shipment has no economy
// service: each zone from expedited on moves down one slot.
void ShiftUsReturnZones(TServices &services) {
  for (int slot = 3; slot < kServiceSlotCount - 1; ++slot) services.SetZone(slot, services.GetZone(slot + 1));
  services.SetZone(kServiceSlotCount - 1, -1);
}

bool LoadReturnServices(TShipment &s, TServices &services) {
  TShipperInfo &from = s.ShipperParty;
  const TShipperInfo &to = s.ShipToParty;
  if (from.Country == "CA") {
    if (to.Country == "CA")
      services.FindCanadaServicesFor(from.GetZoneTable(), to.PostalCode, s.pkg_type, from.GetExtRangeLow(),
                                     from.GetExtRangeHigh());
    else if (to.Country == "US")
      services.FindUSServices(to.PostalCode, from.PostalCode, s.pkg_type);
    else
      FindServicesOfShipTo(s, services);
    return false;
  }
  if (to.Country == "CA") {
    services.FindReturnServices(from.Country, to.PostalCode, s.pkg_type);
    return false;
  }
  if (from.Country == "US" && to.Country == "US") {
    ZonesFromParcelEngine(s, services);
    if (s.CARRIER != 0) return true;
    ShiftUsReturnZones(services);
    return false;
  }
  FindServicesOfShipTo(s, services);
  return false;
}

}  // namespace

void CopyParty(const TShipperInfo &From, TShipperInfo &To) {
  To.CustomerId = From.CustomerId;
  To.Name = From.Name;
  To.Account = From.Account;
  To.Contact = From.Contact;
  To.Phone = From.Phone;
  To.Address = From.Address;
  To.Country = From.Country;
  To.SetPostalCode(From.PostalCode);
  To.City = From.City;
  To.Province = From.Province;
  To.Fax = From.Fax;
  To.TaxId = From.TaxId;
}

bool LoadServices(TShipment &Shipment, TServices &Services) {
  TShipment &s = Shipment;
  if (!SystemSettings) return false;  // no reference tables to load from
  if (s.RS != 0) return LoadReturnServices(s, Services);
  if (s.CARRIER >= 1)
    ZonesFromParcelEngine(s, Services);
  else
    FindServicesOfShipTo(s, Services);
  return false;
}

void SetServiceAvailability(TServices &Services, uint8_t PackageType, std::string_view Zip) {
  for (int slot = 0; slot < kServiceSlotCount; ++slot) Services.SetZone(slot, GetUSZone(TServiceSlot(slot)));
  bool firstService = false, saturday = false;
  parcel_engine::CheckUSAdditionals(Zip, firstService, saturday);
  Services.SaturdayAvailable = saturday;
  if (!firstService) Services.SetZone(0, -1);
  if (PackageType >= 1 && PackageType <= 6) {
    for (int slot : {4, 5, 6}) Services.SetZone(slot, -1);
    if (PackageType >= 3) Services.SetZone(3, -1);
  }
  Services.Available = 0;
  for (int slot = 0; slot < kServiceSlotCount; ++slot)
    if (Services.GetZone(slot) >= 0) Services.Available |= uint8_t(1u << slot);
}

void SelectAvailableService(TShipment &Shipment) { SelectServiceSlot(Shipment); }

TServiceSlot SelectServiceSlot(TShipment &Shipment) {
  TShipment &s = Shipment;
  if (!SystemSettings) return kNoServiceSlot;  // nothing to choose from: the shipment stays as it is
  TServices services;
  LoadServices(s, services);
  TServiceSlot slot = TServices::SlotOfServiceCodeFor(s.CARRIER == 1, s.srv_lvl);
  DropSaturdayWherePossible(s, services, slot);
  const bool intlSaver = SystemSettings && SystemSettings->Bool("Rating Options", "IntlSaver");
  slot = FallBack(slot, services, intlSaver);
  s.zone = services.GetZone(slot);
  LoadShipmentServiceTable(s, services);
  s.ServiceOffered = services.IsOffered(slot);
  s.srv_lvl = services.GetTrackCode(slot);
  s.serv_zone = TServices::ServiceLevelCode(s.srv_lvl, s.zone, s.ShipToParty.Country);
  return slot;
}

void ApplyServiceIndex(TShipment &Shipment, TServiceSlot Slot) {
  if (!SystemSettings) return;
  TServices services;
  LoadShipmentServiceTable(Shipment, services);
  Shipment.srv_lvl = services.GetTrackCode(Slot);
  Shipment.ServiceOffered = services.IsOffered(Slot);
}
