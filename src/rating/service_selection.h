#pragma once
// Who pays and which service is used: the billing resolution, the services
// that reach a shipment's lane, and the service selection with its fallbacks.
// Each operation that needs service data creates its own TServices and frees
// it before it returns.
#include <cstdint>
#include <string_view>

#include "config/services.h"

class TShipment;
class TShipperInfo;

void ResolveBilling(TShipment &Shipment);
// Customer id, name, account, contact, phone, address lines, country, postal
// code (through SetPostalCode), city, province, fax and tax id.
void CopyParty(const TShipperInfo &From, TShipperInfo &To);
// Fills Services for the shipment's lane; true only for a return within the
// United States of a shipment whose CARRIER is not 0 (the caller then looks
// service codes up in the US-side code set).
bool LoadServices(TShipment &Shipment, TServices &Services);
// Zones from the parcel rating engine for the shipment currently loaded in it.
void SetServiceAvailability(TServices &Services, uint8_t PackageType, std::string_view Zip);
void SelectAvailableService(TShipment &Shipment);
// SelectAvailableService, answering the slot finally chosen (7 for none).
TServiceSlot SelectServiceSlot(TShipment &Shipment);
void ApplyServiceIndex(TShipment &Shipment, TServiceSlot Slot);
