/*
 * Runs the rating engines for a parcel or a freight shipment, each as a fixed sequence of steps
 * that ends in the rating call.
 */
#include "rating/importer_rating.h"

#include "config/settings.h"
#include "rating/rating_engines.h"
#include "rating/service_selection.h"
#include "shipments/shipment.h"

void RateCrossBorderParcel(TShipment &Shipment, TServiceSlot Slot) {
  SetupUSRatingShipment(Shipment, Slot);
  // Without a settings object the caller's slot stands.
  if (SystemSettings && SystemSettings->Bool("System Settings", "VelmarchNB")) {
    Slot = SelectServiceSlot(Shipment);
    SetupUSRatingShipment(Shipment, Slot);
  }
  RateUSShipment(Shipment, Slot, "USPRATES", "USNRATES", "USMRATES", nullptr);
}

void RateFreightShipment(TShipment &Shipment) {
  LoadShipmentFreightShipper(Shipment);
  Shipment.CLASS = Shipment.FreightShipperParty.FreightClass;
  RateLTLShipment(Shipment);
}
