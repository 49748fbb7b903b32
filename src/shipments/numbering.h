#pragma once
// Numbers a shipment receives before it is saved: the shipment id from SHIPNO,
// the package numbers and tracking numbers with the shipper record's serial,
// the consolidation's companion and lead numbers, and the bill-of-lading
// numbers of freight shipments.
//
// Every counter is advanced only under its record lock. A lock that cannot be
// had within the engine's bounded wait, a table that does not open or is
// read-only, a missing main shipper record or a refused write fail the draw:
// nothing is issued, and Error (when given) says why. A failed draw is a
// refusal of the installation, not a fault of the order being numbered.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TShipment;

// The next shipment id (1 to 9,999,999, then 1 again); 0 when none was drawn.
// Ids on offer are handed out first (see OfferNumbers).
int32_t NextShipmentID(std::string *Error = nullptr);

// Numbers an order drew at an earlier try, whose rows were taken back.
struct TDrawnNumbers {
  std::vector<int32_t> ShipmentIds;
  std::vector<int32_t> TrackingSerials;
};
// The order done again takes them again, each list in its order, before a
// counter is drawn: an id only while no live SHIPMENT row carries it, a
// serial as it is (the counter has moved past it, so no one else draws it).
// Replaces what was on offer and starts a new list of numbers drawn.
void OfferNumbers(TDrawnNumbers Numbers);
// Every number handed out since OfferNumbers, offered or drawn, in order (at
// most kMaxNumbersKept of each kind).
const TDrawnNumbers &NumbersHandedOut();
constexpr size_t kMaxNumbersKept = 64;

// The next tracking serial, seven digits; "" when none was drawn. Serials on
// offer are handed out first (see OfferNumbers).
std::string NextTrackingSerial(std::string *Error = nullptr);

// Value of a tracking-number character: "A".."H" 2..9, "I".."R" 0..9,
// "S".."Z" 0..7, a digit itself; any other character 0.
int TrackingCharValue(char Character);
// The check digit of a tracking or entry number (upper-cased first).
char TrackingCheckDigit(std::string_view Number);

// "931", "03", the account padded with "0" to six characters, then the
// counter value with at least five digits.
std::string BOLNumberText(std::string_view Account, int32_t Value);
// The bill-of-lading number after the shipper record's BOL_NUM. With Advance
// the counter moves on and Advance becomes false; without it the same number
// comes again next time. False (Number empty, Advance unchanged) when the main
// shipper record is missing or the draw failed.
bool NextBOLNumber(bool &Advance, std::string_view Account, std::string &Number, std::string *Error = nullptr);

// Shipment id (unless OnlyIds or PackageNo other than -1 and 1), Combined
// Shipment Entry and new-consolidation numbers, package ids and numbers and,
// unless OnlyIds, package tracking numbers; the account and trans_type of the
// tracking numbers come from Source. PackageNo -1 numbers every package.
// False when a number could not be drawn; the shipment then holds what was
// assigned before the failure and Error says why.
bool AssignNumbers(TShipment &Shipment, bool OnlyIds, const TShipment &Source, int32_t PackageNo,
                   std::string *Error = nullptr);
