// Placeholder bodies until the service selection is built.
#include "rating/service_selection.h"

void ResolveBilling(TShipment &) {}
void CopyParty(const TShipperInfo &, TShipperInfo &) {}
bool LoadServices(TShipment &, TServices &) { return false; }
void SetServiceAvailability(TServices &, uint8_t, std::string_view) {}
void SelectAvailableService(TShipment &) {}
void ApplyServiceIndex(TShipment &, TServiceSlot) {}
