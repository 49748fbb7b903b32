#pragma once
// How the importers (order engine, mailing-list engine) rate a cross-border
// parcel and a freight shipment through the engines, after its weights.
#include "config/services.h"

class TShipment;

// Set up for the order's slot; under [System Settings] "VelmarchNB" the
// service is chosen again and the shipment set up anew for the slot finally
// chosen (the choice itself loads the shipment into the engine); then the
// three rate tables "USPRATES", "USNRATES" and "USMRATES".
void RateCrossBorderParcel(TShipment &Shipment, TServiceSlot Slot);
// The freight shipper, its class as the shipment's CLASS, then the LTL rate.
void RateFreightShipment(TShipment &Shipment);
