/*
 * Walks the TRUCK table to find the row of a PRO number, or the latest row of a shipper, broker
 * and currency, and lists why a shipment does not fit a row. The searches leave the table standing
 * on the row they found, which is what ReadTruckRow then reads. A first search can be noted in a
 * TProSighting so that a later one rereads only a single row or the rows added since.
 */
#include "rules/truck_rows.h"

#include "platform/text_codepage.h"
#include "platform/utility.h"
#include "rules/rule_lookups.h"
#include "rules/rule_settings.h"
#include "shipments/shipment.h"

namespace {

// A field as the table gives it back: without trailing blanks.
bool SameAsStored(std::string_view stored, std::string_view value) { return stored == util::RTrim(value); }

// The characters of a PRO number from the sixth on that hold the freight
// account padded to six (characters 6 to 11; a longer account, which the
// bill-of-lading number keeps whole, takes as many more); a shorter number
// simply does not match.
bool ProCarriesAccount(std::string_view pro, std::string_view account) {
  // Account "12345" becomes "012345" and must fill characters 6 to 11, so the number needs at
  // least 11 characters. The length test has to come first, because substr throws when its start
  // lies beyond the end.
  const std::string padded = util::lPad(account, 6, '0');
  return pro.size() >= 5 + padded.size() && pro.substr(5, padded.size()) == padded;
}

}  // namespace

std::string TruckTablePath(const RuleSettings &Settings) { return Settings.DataDir + "\\TRUCK"; }

long FindTruckRow(DATA4 Truck, std::string_view Pro, long After, long *Read) {
  // Preset so that a walk that reads no row still reports the After rows already covered.
  if (Read) *Read = After;
  // An empty number is no PRO number, even beside a blank row.
  if (Pro.empty()) return 0;
  const std::string pro = util::RTrim(Pro);
  // When no row follows After, d4go fails, the loop body never runs and the answer is 0.
  for (int rc = After > 0 ? d4go(Truck, After + 1) : d4top(Truck); rc == r4success; rc = d4skip(Truck, 1)) {
    if (Read) *Read = d4recNo(Truck);
    if (fetch(Truck, "TRUCK_NO") == pro) return d4recNo(Truck);
  }
  return 0;
}

long FindTruckRow(DATA4 Truck, std::string_view Pro, TProSighting &Seen) {
  // The sighting is reset before the walk, so nothing of an earlier number remains if this one is
  // not found.
  Seen = {std::string(Pro), 0, 0};
  Seen.FirstRow = FindTruckRow(Truck, Pro, 0, &Seen.RowsRead);
  return Seen.FirstRow;
}

long FindTruckRowAgain(DATA4 Truck, std::string_view Pro, const TProSighting &Seen) {
  if (Pro.empty() || Seen.Pro != Pro) return FindTruckRow(Truck, Pro);
  // If the first walk read 40 rows without a hit, this one starts at row 41.
  if (Seen.FirstRow == 0) return FindTruckRow(Truck, Pro, Seen.RowsRead);
  // The number is compared again on the reread row; if it differs, the row note is worthless and
  // the whole table is walked.
  if (d4go(Truck, Seen.FirstRow) == r4success && fetch(Truck, "TRUCK_NO") == util::RTrim(Pro)) return Seen.FirstRow;
  return FindTruckRow(Truck, Pro);
}

long FindOpenTruckRow(DATA4 Truck, std::string_view ShipperId, std::string_view Broker,
                      std::string_view Currency) {
  const std::string shipper = util::RTrim(ShipperId), broker = util::RTrim(Broker), currency = util::RTrim(Currency);
  // Walking back from the bottom makes the first match the most recently appended row.
  for (int rc = d4bottom(Truck); rc == r4success; rc = d4skip(Truck, -1))
    if (fetch(Truck, "SHIPPER_ID") == shipper && fetch(Truck, "B_CODE") == broker &&
        fetch(Truck, "CUR_CODE") == currency)
      return d4recNo(Truck);
  return 0;
}

// A number held by several rows appears once. The walk moves the table's current row, so a row
// found earlier must be looked up again before it is read.
std::unordered_set<std::string> TruckNumbers(DATA4 Truck) {
  std::unordered_set<std::string> numbers;
  for (int rc = d4top(Truck); rc == r4success; rc = d4skip(Truck, 1)) numbers.insert(fetch(Truck, "TRUCK_NO"));
  return numbers;
}

TruckRow ReadTruckRow(DATA4 Truck) {
  return {fetch(Truck, "TRUCK_NO"), fetch(Truck, "SHIPPER_ID"), fetch(Truck, "CUR_CODE"), fetch(Truck, "B_CODE")};
}

bool GoesByPostalCourier(const TShipment &Shipment, const RuleSettings &Settings) {
  return !Settings.VelmarchNB && CourierDescription(Shipment.CARRIER, Shipment.ShipToParty.Country) == "USPS Mail";
}

// An empty list means the shipment may travel under the row's number. The texts are string
// literals, so the pointers stay valid after the call.
std::vector<const char *> TruckRowMismatches(const TruckRow &Row, const TShipment &Shipment, std::string_view Pro,
                                             std::string_view Account, bool Postal) {
  std::vector<const char *> found;
  if (!SameAsStored(Row.SHIPPER_ID, Shipment.ShipperParty.ShipperId))
    found.push_back("Velmarch Account must match previous PRO Number.");
  // Two tests share one message, so it is added once even when both fail.
  if (Account != Shipment.NRV_ACCTNO || !ProCarriesAccount(Pro, Account))
    found.push_back("QOR JXR Account must match previous PRO Number.");
  const bool postalRow = Row.B_CODE == kPostalCourierBroker;
  if (!Postal && !postalRow && !SameAsStored(Row.CUR_CODE, Shipment.curr_type))
    found.push_back("Currency type must match previous PRO Number.");
  if (!Postal && !postalRow && !SameAsStored(Row.B_CODE, Shipment.cst_broker))
    found.push_back("Broker code must match previous PRO Number.");
  return found;
}

// CP1252 uses one byte per character, so the byte count is the field width needed: "é" takes two
// bytes in UTF-8 but counts as 1 here.
size_t StoredLength(std::string_view Text) { return platform::Utf8ToCp1252(Text).size(); }

bool FitsField(DATA4 Table, std::string_view Field, std::string_view Text) {
  const FIELD4 f = d4field(Table, Field);
  return f == nullptr || StoredLength(Text) <= static_cast<size_t>(f4len(f));
}
