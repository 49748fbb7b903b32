#pragma once
// The TRUCK table of the data directory: one row per PRO number with the
// shipper, currency and broker that opened it. The host keeps no index on it,
// so rows are walked in record order: a PRO number's row is the first that
// carries it (the host writes more than one row for a number, and so may a
// counter reseeded into numbers used before), and the row a shipper, broker
// and currency ship under is the last opened for them.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/xbase/table_access.h"

class TShipment;
struct RuleSettings;
struct TProSighting;

// The broker code of a row opened by a shipment that goes by the postal courier.
inline constexpr std::string_view kPostalCourierBroker = "USPSMAIL - NO BROKER";

struct TruckRow {
  std::string TRUCK_NO, SHIPPER_ID, CUR_CODE, B_CODE;
};

// Data directory + "\TRUCK".
std::string TruckTablePath(const RuleSettings &Settings);
// Positions the table (opened in record order) on the first row, in record
// order, of the PRO number after the first After rows, and answers its record
// number; 0, and no row current, when there is none or the number is empty.
// Read (when given) := the number of the last row read.
long FindTruckRow(DATA4 Truck, std::string_view Pro, long After = 0, long *Read = nullptr);
// The same walk from the start, noted for the commit that follows.
long FindTruckRow(DATA4 Truck, std::string_view Pro, TProSighting &Seen);
// The first row of the PRO number as Seen left it: its row read afresh, or
// the rows appended since; the whole walk when Seen is of another number or
// its row no longer carries it (rows are appended, their numbers never change).
long FindTruckRowAgain(DATA4 Truck, std::string_view Pro, const TProSighting &Seen);
// The last row opened for the shipper, broker and currency; 0 when none.
long FindOpenTruckRow(DATA4 Truck, std::string_view ShipperId, std::string_view Broker,
                      std::string_view Currency);
TruckRow ReadTruckRow(DATA4 Truck);
// Every PRO number of the table.
std::unordered_set<std::string> TruckNumbers(DATA4 Truck);

// [System Settings] "VelmarchNB" off and the shipment's courier is "USPS Mail".
bool GoesByPostalCourier(const TShipment &Shipment, const RuleSettings &Settings);

// Why the shipment cannot travel under the row's PRO number, in the order the
// check reports them: the shipper, the freight account (also against
// characters 6 to 11 of the PRO), then, unless by the postal courier or on a
// postal-courier row, the currency and the broker. Account is the shipper's
// freight account on file.
std::vector<const char *> TruckRowMismatches(const TruckRow &Row, const TShipment &Shipment, std::string_view Pro,
                                             std::string_view Account, bool Postal);

// Characters of a text as a table stores them (CP1252), and whether they fit
// the table's field; a missing field takes anything.
size_t StoredLength(std::string_view Text);
bool FitsField(DATA4 Table, std::string_view Field, std::string_view Text);
