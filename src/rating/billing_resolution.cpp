// Who pays: the payer codes and the billing option made consistent, and the
// bill-to and duties-payer parties filled from the shipper or the ship-to.
#include "config/shipper_info.h"
#include "rating/service_selection.h"
#include "shipments/billing_options.h"
#include "shipments/shipment.h"

namespace {

constexpr int kAny = -1;

// The order billing code rebuilt from given payer codes.
struct BillingRow {
  bool SameCountry;
  int Freight, Duties;  // kAny matches every duties code
  const char *Code;
};

constexpr BillingRow kBillingRows[] = {
    {true, 1, kAny, "P/P"},  {true, 2, kAny, "F/C"},  {true, 3, kAny, "TPB"}, {false, 1, 1, "F/D"},
    {false, 1, 2, "P/P"},    {false, 1, 3, "TPB"},    {false, 2, 1, "P/P"},   {false, 2, 2, "F/C"},
    {false, 2, 3, "TPB"},    {false, 3, kAny, "TPB"},
};

const char *OrderBillingCode(const TShipment &s) {
  const bool same = s.ShipperParty.Country == s.ShipToParty.Country;
  for (const BillingRow &r : kBillingRows)
    if (r.SameCountry == same && r.Freight == s.BILL_FRT && (r.Duties == kAny || r.Duties == s.BILL_DT))
      return r.Code;
  return "";
}

void FillPayers(TShipment &s) {
  if (s.BILL_FRT == 1) CopyParty(s.RS != 0 ? s.ShipToParty : s.ShipperParty, s.BillToParty);
  if (s.BILL_FRT == 2) CopyParty(s.ShipToParty, s.BillToParty);
  if (s.BILL_DT == 1) CopyParty(s.ShipperParty, s.DutyPayerParty);
  if (s.BILL_DT == 2) CopyParty(s.ShipToParty, s.DutyPayerParty);
}

}  // namespace

void ResolveBilling(TShipment &Shipment) {
  TShipment &s = Shipment;
  const bool derive =
      (!s.bill_opt.empty() && s.BILL_FRT == 0 && s.BILL_DT == 0) || (s.bill_opt == "DDP" && s.BILL_DT == 0);
  if (derive) DeriveBillFlags(s);
  FillPayers(s);
  if (derive) return;
  s.bill_opt.clear();
  s.bill_opt = TranslateBillOption(s, OrderBillingCode(s));
}
