#pragma once
// The two-character service code of a package's tracking number.
#include <cstdint>
#include <string>

class TShipment;

// The catalogue's tracking code for the shipment's service with the package's
// confirmation kind and C.O.D. flag; "" when the catalogue lacks the service.
// NoCharges (trans_type 2) sets the shipment's srv_lvl to "H5" first.
std::string ServiceCodeForTracking(TShipment &Shipment, uint8_t ConfirmationKind, bool Cod, bool NoCharges);
