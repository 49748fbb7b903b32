#include "orders/order_complete_leg.h"

#include <functional>

#include "config/settings.h"
#include "orders/order.h"
#include "orders/order_complete_steps.h"
#include "platform/crash_point.h"
#include "platform/log.h"
#include "shipments/shipment.h"

bool WantsElectronicInvoice(const TShipment &s, const TCompletionSettings &settings,
                            TOrderCompletionSteps &steps) {
  if (s.CARRIER != 0 || s.RS != 0 || s.ShipperParty.Country == s.ShipToParty.Country || s.pkg_type == 1 ||
      s.documents)
    return false;
  const bool useMain = !settings.SeparateShippers || s.ShipperParty.IsMain;
  return steps.ShipperUsesElectronicInvoice(s.ShipperParty.ShipperId, useMain) &&
         steps.CountryAllowsEInvoice(s.ShipToParty.Country);
}

void RateByCourier(TShipment &s, TServiceSlot slot, const TCompletionSettings &settings,
                   TOrderCompletionSteps &steps) {
  switch (s.CARRIER) {
    case 0:
      // A return service is rated locally only within the shipper's own country.
      if (s.RS == 0 || (s.ShipperParty.Country == settings.ShipperCountry &&
                        s.ShipperParty.Country == s.ShipToParty.Country))
        steps.RateShipment(s);
      else
        steps.CalcWeights(s);
      break;
    case 1:
      steps.CalcWeights(s);
      steps.RateUSShipment(s, slot);
      break;
    case 2:
      steps.CalcWeights(s);
      steps.RateLTLShipment(s);
      break;
    default:
      break;  // not rated: saved with the charges it has
  }
}

// An id-only numbering: a new shipment id, then package ids and numbers.
bool NumberIdsOnly(TShipment &s, TOrderCompletionSteps &steps, std::string &error) {
  s.shipmentid = steps.NextShipmentID(&error);
  if (s.shipmentid == 0) return false;
  if (!steps.AssignNumbers(s, true, &error)) return false;
  s.TRUCK_NO.clear();
  return true;
}

namespace {

void LogFailure(const TShipment &s, const char *what, const std::string &error) {
  platform::LogError(std::string("order ") + s.reference0 + ": " + what + (error.empty() ? "" : ": " + error));
}

}  // namespace

TCompletionSettings CurrentCompletionSettings() {
  TCompletionSettings c;
  if (!SystemSettings) return c;
  c.Metric = SystemSettings->Units == 1;
  c.SeparateShippers =
      SystemSettings->Bool("System Settings", "MultiShipper") || SystemSettings->Bool("System Settings", "Reseller");
  if (SystemSettings->ShipperInfo) c.ShipperCountry = SystemSettings->ShipperInfo->Country;
  c.DataDir = SystemSettings->DataDir + "\\";
  return c;
}

TLegResult CompleteLeg(TOrder &Order, TServiceSlot Slot, const TCompletionSettings &Settings) {
  TShipment &s = *Order.CurrentShipment;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  steps.ResolveBilling(s);
  std::string errorText;
  if (s.CARRIER == 0) {
    steps.SelectAvailableService(s);
    if ((s.RLX == 1 || s.RLX == 2) && TServices::SlotOfServiceCodeFor(false, s.srv_lvl) != Slot)
      errorText = kChildServiceMessage;
  }
  s.E_INV = WantsElectronicInvoice(s, Settings, steps);
  RateByCourier(s, Slot, Settings, steps);
  Order.UpdateInvoiceTotals();
  const bool failed =
      Order.ValidateShipment(errorText) || ((s.RS != 0 || Order.ReturnPair) && Order.PrintToSuspend);
  const TSaveWay way = ChooseSaveWay(failed, Order.DiscardErrors, s.Packages.size(), s.x_cod_amt, Order.AutoPrint);
  return SaveLeg(Order, way, errorText, Settings);
}

TLegResult SaveLeg(TOrder &Order, TSaveWay Way, const std::string &ErrorText, const TCompletionSettings &Settings) {
  TShipment &s = *Order.CurrentShipment;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  auto countError = [&Order] {
    if (Order.Errors) ++*Order.Errors;
  };
  TLegResult result{Way, false};
  // The ids are in hand before the first row; a save that fails takes its rows back.
  auto save = [&](const std::function<bool(TShipment &, std::string_view)> &write, const char *what) {
    std::string error;
    if (Order.RecordIdsInHand(s, error)) {
      platform::CrashPoint("save:ids-recorded");
      result.Saved = write(s, Settings.DataDir);
      if (result.Saved) return true;
      error = std::string("the ") + what + " could not be saved";
    }
    result.Kept = Order.KeepOrderForNextPass(s, error);
    return false;
  };
  std::string error;
  switch (Way) {
    case TSaveWay::Dropped:
      countError();
      return result;
    case TSaveWay::Error:
      s.err_stat = "E";
      s.err_code = ErrorText;
      if (!NumberIdsOnly(s, steps, error)) {
        countError();
        LogFailure(s, "the error shipment could not be numbered and is not saved", error);
        return result;
      }
      if (!save(steps.SaveOverwritingByReference, "error shipment") && result.Kept) return result;
      countError();
      return result;
    case TSaveWay::ImportedCOD:
    case TSaveWay::Imported: {
      const bool cod = Way == TSaveWay::ImportedCOD;
      s.err_stat = "I";
      if (!NumberIdsOnly(s, steps, error)) {
        countError();
        LogFailure(s, "the imported shipment could not be numbered", error);
        return result;
      }
      if (!save(cod ? steps.SaveShipment : steps.SaveOverwritingByReference, "imported shipment")) {
        if (!result.Kept) countError();
        return result;
      }
      if (cod) countError();
      return result;
    }
    case TSaveWay::Printed:
      break;
  }
  // Numbers not to be had (a counter or the PRO number's row locked too
  // long): the order is kept as an error shipment with the numbering's
  // message, without the tracking numbers drawn so far.
  auto keepAsError = [&](const char *what) {
    LogFailure(s, what, error);
    ClearTrackingNumbers(s);
    const TSaveWay fallback = ChooseSaveWay(true, Order.DiscardErrors, s.Packages.size(), 0, true);
    return SaveLeg(Order, fallback, error, Settings);
  };
  if (!steps.AssignNumbers(s, false, &error)) return keepAsError("the shipment could not be numbered");
  if (s.CARRIER >= 1) {
    if (!steps.CommitPRONumber(s, &error)) return keepAsError("the PRO number could not be recorded");
    if (s.BILL_FRT != 1) s.charge = s.pub_charge = s.mu_charge = s.add_charge = 0;
  }
  if (!save(steps.SaveShipment, "shipment")) {
    if (!result.Kept) countError();
    return result;  // not printed
  }
  Order.PrintShipment();
  steps.AfterShipmentSaved(Settings.DataDir + "SHIPMENT", Settings.DataDir + "PACKAGE", s.shipmentid);
  return result;
}
