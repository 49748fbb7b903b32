#pragma once
// The accessorial charges of one rate set, priced from the set's open charge
// table: the declared-value charge (from the declared-value band tables when
// the rating directory has them) and the total of every other accessorial.
// Nothing here fails; a missing code, field or table prices at 0.
#include <string_view>

#include "config/services.h"
#include "platform/xbase/table_access.h"

class TShipment;
struct TOSRate;

void ComputeAccessorialCharges(const TShipment &Shipment, DATA4 ChargeTable, double &AccessorialTotal,
                               double &DeclaredValueCharge, std::string_view ShipToCountry, TServiceSlot Slot,
                               const TOSRate &LargePackage);

// The declared-value charge alone (the first thing ComputeAccessorialCharges prices).
double DeclaredValueCharge(const TShipment &Shipment, DATA4 ChargeTable, std::string_view ShipToCountry,
                           TServiceSlot Slot);
