#pragma once
// The TRUCK table of the data directory: one row per PRO number with the
// shipper, currency and broker that opened it. The host keeps no index on it,
// so rows are walked in record order; the walks go from the last row back,
// because the PRO numbers in use are the ones opened last. A row is appended
// only for a number just drawn from the bill-of-lading counter, so no two rows
// carry one PRO number and the last match is also the first.
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/table_access.h"

class TShipment;
struct RuleSettings;

// The broker code of a row opened by a shipment that goes by the postal courier.
inline constexpr std::string_view kPostalCourierBroker = "USPSMAIL - NO BROKER";

struct TruckRow {
  std::string TRUCK_NO, SHIPPER_ID, CUR_CODE, B_CODE;
};

// Data directory + "\TRUCK".
std::string TruckTablePath(const RuleSettings &Settings);
// Positions the table (opened in record order) on the row of the PRO number
// and answers its record number; 0, and no row current, when there is none or
// the number is empty.
long FindTruckRow(DATA4 Truck, std::string_view Pro);
// The last row opened for the shipper, broker and currency; 0 when none.
long FindOpenTruckRow(DATA4 Truck, std::string_view ShipperId, std::string_view Broker,
                      std::string_view Currency);
TruckRow ReadTruckRow(DATA4 Truck);

// [System Settings] "VelmarchNB" off and the shipment's courier is "USPS Mail".
bool GoesByPostalCourier(const TShipment &Shipment, const RuleSettings &Settings);

// Why the shipment cannot travel under the row's PRO number, in the order the
// check reports them: the shipper, the freight account (also against
// characters 6 to 11 of the PRO), then, unless by the postal courier or on a
// postal-courier row, the currency and the broker. Account is the shipper's
// freight account on file.
std::vector<const char *> TruckRowMismatches(const TruckRow &Row, const TShipment &Shipment, std::string_view Pro,
                                             std::string_view Account, bool Postal);
