#pragma once
// What follows the save of an auto-printed shipment: today's date into the
// last-used date of its customers, and its packages' lines of the tracking
// output. Both read the saved host records, not the shipment in memory.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

// ShipPath, PackPath: the data directory's "\SHIPMENT" and "\PACKAGE".
// Nothing happens when the id is not in the shipment table. TrackOutFrom 0
// or more: the updates are done again after an interruption, and a package
// whose line the tracking output holds from that byte on gets none again.
void AfterShipmentSaved(std::string_view ShipPath, std::string_view PackPath, int32_t ShipmentId,
                        int64_t TrackOutFrom = -1);
// Stamps LAST_USED of the customer (customer directory + "\customer", tag
// CUST_ID) under its record lock; an empty or unknown id does nothing.
void TouchCustomer(std::string_view CustomerId);
// The upper-case service name of the saved shipment for the tracking output:
// empty for couriers other than 0 and 1 and for a code without a slot.
std::string TrackOutServiceName(DATA4 Shipment);
