/*
 * Picks the dangerous-goods lane from origin, destination and service slot.
 */
#include "shipments/dg_document_type.h"

#include "config/services.h"

int DGDocumentType(std::string_view OriginCountry, std::string_view DestinationCountry,
                   std::string_view ServiceCode) {
  if (OriginCountry != "CA") return 0;
  const TServiceSlot slot = TServices::SlotOfServiceCode(ServiceCode);
  if (OriginCountry == DestinationCountry) {
    // Slot 4 counts as air only when leaving Canada; within it the result is 0.
    if (slot <= 3) return 2;
    return slot == 5 ? 3 : 0;
  }
  if (slot <= 4) return 1;
  if (slot == 5 && DestinationCountry == "US") return 4;
  return 0;
}
