// Proposing and checking a PRO number; both only read TRUCK.
#include "rules/pro_numbers.h"

#include "platform/utility.h"
#include "rules/rule_settings.h"
#include "rules/truck_rows.h"
#include "rules/validation_errors.h"
#include "shipments/freight_shipper.h"
#include "shipments/numbering.h"
#include "shipments/shipment.h"
#include "shipments/shipment_rows.h"

namespace {

constexpr int kProCode = 0;
constexpr const char *kIncomplete = "Truck or PRO Number information is incomplete.";

}  // namespace

void ProposePRONumber(TShipment &Shipment) {
  TShipment &s = Shipment;
  if (s.CARRIER == 0) return;
  const RuleSettings settings = CurrentRuleSettings();
  {
    shipments::OpenTable truck(TruckTablePath(settings), nullptr);
    if (FindOpenTruckRow(truck.get(), s.ShipperParty.ShipperId, s.cst_broker, s.curr_type) != 0) {
      s.TRUCK_NO = fetch(truck.get(), "TRUCK_NO");
      return;
    }
  }
  // Only a commit may advance the counter.
  bool advance = false;
  NextBOLNumber(advance, s.NRV_ACCTNO, s.TRUCK_NO);
}

bool CheckPRONumber(const TShipment &Shipment, ValidationErrors &Errors) {
  const TShipment &s = Shipment;
  const RuleSettings settings = CurrentRuleSettings();
  const std::string pro = util::UpperAscii(util::Trim(s.TRUCK_NO));
  const bool postal = GoesByPostalCourier(s, settings);
  const size_t before = Errors.Count();
  const std::string account = FreightAccountNumber(settings.DataDir, s.ShipperParty.ShipperId);
  if (account.empty()) {
    Errors.AddError("QOR JXR Account " + s.NRV_ACCTNO + " is not on file", kProCode);
    return true;
  }
  shipments::OpenTable truck(TruckTablePath(settings), nullptr);
  if (FindTruckRow(truck.get(), pro) != 0) {
    for (const char *message : TruckRowMismatches(ReadTruckRow(truck.get()), s, pro, account, postal))
      Errors.AddError(message, kProCode);
  } else if (pro.empty() || s.ShipperParty.ShipperId.empty() ||
             (settings.CaptureNACBInvoice && !postal &&
              (s.curr_type.empty() || util::Trim(s.cst_broker).empty()))) {
    Errors.AddError(kIncomplete, kProCode);
  }
  return Errors.Count() > before;
}
