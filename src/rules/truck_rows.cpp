#include "rules/truck_rows.h"

#include "platform/utility.h"
#include "rules/rule_lookups.h"
#include "rules/rule_settings.h"
#include "shipments/shipment.h"

namespace {

// A field as the table gives it back: without trailing blanks.
bool SameAsStored(std::string_view stored, std::string_view value) { return stored == util::RTrim(value); }

// Walks from the last row back to the first that matches; 0 when none does.
template <typename Match>
long FindLastRow(DATA4 truck, Match matches) {
  for (int rc = d4bottom(truck); rc == r4success; rc = d4skip(truck, -1))
    if (matches()) return d4recNo(truck);
  return 0;
}

// The six characters of a PRO number that hold the padded freight account; a
// shorter number simply does not match.
bool ProCarriesAccount(std::string_view pro, std::string_view account) {
  const std::string padded = util::lPad(account, 6, '0');
  return pro.size() >= 11 && pro.substr(5, 6) == padded;
}

}  // namespace

std::string TruckTablePath(const RuleSettings &Settings) { return Settings.DataDir + "\\TRUCK"; }

long FindTruckRow(DATA4 Truck, std::string_view Pro) {
  // An empty number is no PRO number, even beside a blank row.
  if (Pro.empty()) return 0;
  return FindLastRow(Truck, [&] { return SameAsStored(fetch(Truck, "TRUCK_NO"), Pro); });
}

long FindOpenTruckRow(DATA4 Truck, std::string_view ShipperId, std::string_view Broker,
                      std::string_view Currency) {
  return FindLastRow(Truck, [&] {
    return SameAsStored(fetch(Truck, "SHIPPER_ID"), ShipperId) && SameAsStored(fetch(Truck, "B_CODE"), Broker) &&
           SameAsStored(fetch(Truck, "CUR_CODE"), Currency);
  });
}

TruckRow ReadTruckRow(DATA4 Truck) {
  return {fetch(Truck, "TRUCK_NO"), fetch(Truck, "SHIPPER_ID"), fetch(Truck, "CUR_CODE"), fetch(Truck, "B_CODE")};
}

bool GoesByPostalCourier(const TShipment &Shipment, const RuleSettings &Settings) {
  return !Settings.VelmarchNB && CourierDescription(Shipment.CARRIER, Shipment.ShipToParty.Country) == "USPS Mail";
}

std::vector<const char *> TruckRowMismatches(const TruckRow &Row, const TShipment &Shipment, std::string_view Pro,
                                             std::string_view Account, bool Postal) {
  std::vector<const char *> found;
  if (!SameAsStored(Row.SHIPPER_ID, Shipment.ShipperParty.ShipperId))
    found.push_back("Velmarch Account must match previous PRO Number.");
  if (Account != Shipment.NRV_ACCTNO || !ProCarriesAccount(Pro, Account))
    found.push_back("QOR JXR Account must match previous PRO Number.");
  const bool postalRow = Row.B_CODE == kPostalCourierBroker;
  if (!Postal && !postalRow && !SameAsStored(Row.CUR_CODE, Shipment.curr_type))
    found.push_back("Currency type must match previous PRO Number.");
  if (!Postal && !postalRow && !SameAsStored(Row.B_CODE, Shipment.cst_broker))
    found.push_back("Broker code must match previous PRO Number.");
  return found;
}
