// Completing an order: the package preparation and the leg loop that rates,
// validates, saves, counts and, for a return pair, builds the return leg.
#include "orders/order_complete.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "config/services.h"
#include "config/settings.h"
#include "orders/order.h"
#include "orders/order_complete_leg.h"
#include "orders/order_complete_steps.h"
#include "platform/ui_seam.h"
#include "platform/utility.h"
#include "rating/weights.h"
#include "shipments/shipment.h"

namespace {

// Imperial inches, then metric centimetres, for package types 3 to 6.
constexpr TExpressBoxSize kExpressBoxes[4][2] = {
    {{18, 13, 3}, {46, 32, 8}},   // 3 box
    {{38, 6, 6}, {97, 15, 15}},   // 4 tube
    {{15, 11, 3}, {40, 29, 8}},   // 5 medium box
    {{13, 11, 2}, {33, 28, 5}},   // 6 small box
};

// The fourth package reference must be a carton kind 2 to 9; anything else is 1.
void NormaliseReference4(TPackage &p) {
  const std::string text = util::Trim(p.REFERENCE4);
  int value = 1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) value = 1;
  if (value < 2 || value > 9) p.REFERENCE4 = "1";
}

void SwapParty(TShipperInfo &a, TShipperInfo &b) {
  std::swap(a.CustomerId, b.CustomerId);
  std::swap(a.Name, b.Name);
  std::swap(a.Contact, b.Contact);
  std::swap(a.Phone, b.Phone);
  std::swap(a.Address, b.Address);
  std::swap(a.Country, b.Country);
  std::swap(a.City, b.City);
  std::swap(a.Province, b.Province);
  // Through the setter, so that a shipper's zone data follows its new code.
  const std::string postalA = a.PostalCode;
  a.SetPostalCode(b.PostalCode);
  b.SetPostalCode(postalA);
}

}  // namespace

const TExpressBoxSize *ExpressBoxSize(uint8_t PackageType, bool Metric) {
  if (PackageType < 3 || PackageType > 6) return nullptr;
  return &kExpressBoxes[PackageType - 3][Metric ? 1 : 0];
}

double RoundUpOneDecimal(double Value) { return RoundUpDecimals(1, Value); }

void PreparePackages(TShipment &Shipment, bool FreightFromOrderFile, bool Metric) {
  TShipment &s = Shipment;
  int32_t cartons = 0;
  if (FreightFromOrderFile)
    for (const auto &p : s.Packages) cartons += p->NUMCARTONS;
  bool first = true;
  for (const auto &pp : s.Packages) {
    TPackage &p = *pp;
    const TExpressBoxSize *box = s.CARRIER == 0 ? ExpressBoxSize(s.pkg_type, Metric) : nullptr;
    if (box) {
      p.LENGTH = static_cast<float>(box->Length);
      p.WIDTH = static_cast<float>(box->Width);
      p.HEIGHT = static_cast<float>(box->Height);
    } else if (s.pkg_type != 0 && s.pkg_type != 7) {
      p.LENGTH = p.WIDTH = p.HEIGHT = 0;
    }
    if (FreightFromOrderFile) {
      // The order carries the freight's total on its first package.
      if (first) s.tot_wgt = p.WGT;
      else p.WGT = s.tot_wgt;
      p.CARTONS = cartons;
      NormaliseReference4(p);
    }
    first = false;
    p.WGT = RoundUpOneDecimal(p.WGT);
    if (s.RS != 0 || s.CARRIER > 1) {
      p.DEL_CONF = false;
      p.DelConfKind = 0;
    }
  }
  if (s.CARRIER != 1) s.VRBL_CONF = false;
}

TSaveWay ChooseSaveWay(bool Failed, bool DiscardErrors, size_t PackageCount, double ExpressCOD, bool AutoPrint) {
  if (Failed) return DiscardErrors && PackageCount > 0 ? TSaveWay::Dropped : TSaveWay::Error;
  if (ExpressCOD != 0) return TSaveWay::ImportedCOD;
  return AutoPrint ? TSaveWay::Printed : TSaveWay::Imported;
}

void ClearTrackingNumbers(TShipment &Shipment) {
  Shipment.track_no.clear();
  for (const auto &p : Shipment.Packages) p->TRACK_NO.clear();
}

void PrepareReturnLeg(TShipment &Shipment) {
  for (const auto &pp : Shipment.Packages) {
    TPackage &p = *pp;
    p.DEL_CONF = false;
    p.DelConfKind = 0;
    p.COD_AMT = 0;
    p.COS = false;
    p.SetDGCount(0);
    p.DG_P_TYPE = 0;
    p.DG_QVALUE = 0;
    p.DG_EXEMPT = false;
  }
  // The outbound leg's numbers belong to the outbound shipment.
  ClearTrackingNumbers(Shipment);
  SwapParty(Shipment.ShipperParty, Shipment.ShipToParty);
}

void TOrder::UpdateInvoiceTotals() {
  if (!CurrentShipment) return;
  TShipment &s = *CurrentShipment;
  s.inv_total = 0;
  for (const auto &line : s.InvoiceLines) {
    line->total_val = line->num_units * line->unit_value;
    if (line->total_val > 0 && line->total_val < 0.01) line->total_val = 0.01;
    s.inv_total += line->total_val;
  }
}

void TOrder::FreeShipment() { CurrentShipment.reset(); }

bool TOrder::ValidateShipment(std::string &ErrorText) {
  if (!ErrorText.empty()) return true;
  if (!CurrentShipment) return false;
  TShipment &s = *CurrentShipment;
  TRuleMessages found;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  if (s.CARRIER != 0) {
    steps.ValidateCrossBorder(s, found, AutoPrint);
    if (found.Messages.empty() && PrintToSuspend) {
      ErrorText = "Velmarch does not support Suspended shipments.";
      return true;
    }
  } else {
    steps.ValidateParcel(s, found);
  }
  if (found.Messages.empty()) return false;
  ErrorText = found.Messages.front();
  return true;
}

void TOrder::CompleteShipment() {
  if (!CurrentShipment) return;
  TShipment &s = *CurrentShipment;
  const TCompletionSettings settings = CurrentCompletionSettings();
  const TServiceSlot slot = TServices::SlotOfServiceCodeFor(s.CARRIER == 1, s.srv_lvl);
  ApplyTotalWeights();
  s.pkg_count = static_cast<int32_t>(s.Packages.size());
  PreparePackages(s, s.CARRIER == 2 && !SourceIsODBC && Mode == 3, settings.Metric);

  const uint8_t returnService = s.RS;
  const TDateTime releaseDate = s.rele_date;
  if (ReturnPair) {
    s.RS = 0;
    s.rele_date = 0;
  }
  // Each leg starts from the status the header gave, not the one the
  // previous leg was saved with.
  const std::string headerStatus = s.err_stat;
  const std::string headerCode = s.err_code;
  for (int32_t leg = 0;; ++leg) {
    s.err_stat = headerStatus;
    s.err_code = headerCode;
    const bool last = !(ReturnPair && AutoPrint);
    if (leg < legsToSkip_) {
      // Done by an earlier pass; the legs after it start from what it made of the shipment.
      std::string unused;
      PrepareLeg(*this, slot, settings, unused);
    } else {
      // A leg kept for the next pass took its rows back: nothing is counted.
      const TLegResult result = CompleteLeg(*this, slot, settings);
      if (result.Kept || !FinishLeg(result.Way == TSaveWay::Printed && result.Saved, last)) break;
      if (Processed) ++*Processed;
    }
    platform::UI().ProcessEvents();
    if (last) break;
    ReturnPair = false;
    s.RS = returnService;
    s.rele_date = releaseDate;
    PrepareReturnLeg(s);
  }
  FreeShipment();
}
