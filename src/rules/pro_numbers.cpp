// Proposing and checking a PRO number; both only read TRUCK.
#include "rules/pro_numbers.h"

#include <cstdio>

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

// A value longer than the column that keeps it would be stored cut: a PRO
// number without its last serial digits, a broker whose lane no later
// shipment finds again, an account cut in the saved shipment.
bool LongValue(ValidationErrors &errors, const char *what, std::string_view value, int width, const char *column) {
  const size_t length = StoredLength(value);
  if (width <= 0 || length <= static_cast<size_t>(width)) return false;
  char text[160];
  std::snprintf(text, sizeof text, "%s has %zu characters; %s holds %d.", what, length, column, width);
  errors.AddError(text, kProCode);
  return true;
}

// By the postal courier the broker is not recorded.
bool LongValues(DATA4 truck, const TShipment &s, std::string_view pro, int accountWidth, bool postal,
                ValidationErrors &errors) {
  bool found = LongValue(errors, "JXR Account number", s.NRV_ACCTNO, accountWidth, "NRV_ACCTNO");
  if (!postal) found |= LongValue(errors, "Customs broker", s.cst_broker, f4len(d4field(truck, "B_CODE")), "B_CODE");
  found |= LongValue(errors, "Truck or PRO number", pro, f4len(d4field(truck, "TRUCK_NO")), "TRUCK_NO");
  return found;
}

std::string ProOf(const TShipment &s) { return util::UpperAscii(util::Trim(s.TRUCK_NO)); }

}  // namespace

void ProposePRONumber(TShipment &Shipment) {
  TShipment &s = Shipment;
  if (s.CARRIER == 0) return;
  s.ProposedNewPro = false;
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
  s.ProposedNewPro = !s.TRUCK_NO.empty();
}

bool CheckPRONumber(TShipment &Shipment, ValidationErrors &Errors) {
  TShipment &s = Shipment;
  const RuleSettings settings = CurrentRuleSettings();
  std::string pro = ProOf(s);
  const bool postal = GoesByPostalCourier(s, settings);
  const size_t before = Errors.Count();
  int accountWidth = 0;
  const std::string account = FreightAccountNumber(settings.DataDir, s.ShipperParty.ShipperId, &accountWidth);
  if (account.empty()) {
    Errors.AddError("QOR JXR Account " + s.NRV_ACCTNO + " is not on file", kProCode);
    return true;
  }
  shipments::OpenTable truck(TruckTablePath(settings), nullptr);
  DATA4 t = truck.get();
  if (LongValues(t, s, pro, accountWidth, postal, Errors)) return true;
  long recno = FindTruckRow(t, pro, s.ProSighting);
  auto mismatches = [&] { return TruckRowMismatches(ReadTruckRow(t), s, pro, account, postal); };
  // A number proposed for a new PRO reserved nothing: another workstation may
  // have opened it since for another lane, or the counter, reseeded, proposes
  // a number an old row has. That is not this shipment's error: it is
  // proposed again, and a number taken once more is left to the commit,
  // which draws one of its own.
  if (recno != 0 && s.ProposedNewPro && !mismatches().empty()) {
    ProposePRONumber(s);
    pro = ProOf(s);
    recno = FindTruckRow(t, pro, s.ProSighting);
    if (recno != 0 && s.ProposedNewPro && !mismatches().empty()) recno = 0;
  }
  if (recno != 0) {
    for (const char *message : mismatches()) Errors.AddError(message, kProCode);
  } else if (pro.empty() || s.ShipperParty.ShipperId.empty() ||
             (settings.CaptureNACBInvoice && !postal &&
              (s.curr_type.empty() || util::Trim(s.cst_broker).empty()))) {
    Errors.AddError(kIncomplete, kProCode);
  }
  return Errors.Count() > before;
}
