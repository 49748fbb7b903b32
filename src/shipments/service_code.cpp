/*
 * Loads the service table that fits the shipment's lane, carrier and options into a local
 * catalogue, then turns srv_lvl into a slot and reads that slot's tracking code.
 */
#include "shipments/service_code.h"

#include "config/services.h"
#include "shipments/shipment.h"

std::string ServiceCodeForTracking(TShipment &Shipment, uint8_t ConfirmationKind, bool Cod, bool NoCharges) {
  TServices services;
  const uint8_t kind = TServices::TableKindRS(Shipment.RS, Shipment.ShipperParty.Country,
                                              Shipment.ShipToParty.Country, Shipment.CARRIER);
  services.LoadServiceTable(kind, Shipment.sat_delv, ConfirmationKind, Cod, NoCharges, Shipment.RS,
                            Shipment.ShipToParty.Tradequill, Shipment.VIGILON, Shipment.pkg_type == 7);
  // Must come before the slot lookup, which reads srv_lvl; the shipment keeps the new level
  // afterwards.
  if (NoCharges) Shipment.srv_lvl = "H5";
  const TServiceSlot slot = TServices::SlotOfServiceCodeFor(Shipment.CARRIER == 1, Shipment.srv_lvl);
  if (slot >= kServiceSlotCount) return {};
  return services.GetTrackCode(slot);
}
