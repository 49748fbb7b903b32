#pragma once
// Combined Shipment Entry and consolidated clearance in the multi-shipper
// edition: joining an open entry, or drawing a new entry number from the
// shipper record's range.
#include <string>

class TShipment;

// The dBASE filter over SHIPMENT that finds an open entry the shipment may
// join. Every value is a quoted literal of its trimmed text, compared whole.
std::string CombinedShipmentFilter(const TShipment &Shipment);

// TRACK_NO of the first open entry (in SHIPPER tag order) the shipment may
// join; "" when there is none.
std::string FindOpenCombinedShipment(const TShipment &Shipment);

// A new entry number: the shipper record's letters, the counter with nine
// digits and the check digit. Warns through the user interface when 90 % of
// the range is used and when its end is reached (the number is still issued).
// "" when the main shipper record is missing or the counter could not be
// locked or written; Error then says why.
std::string NextCombinedShipmentTrackingNumber(const TShipment &Shipment, std::string *Error = nullptr);
