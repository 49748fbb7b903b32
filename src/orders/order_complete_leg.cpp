#include "orders/order_complete_leg.h"

#include <functional>

#include "config/settings.h"
#include "orders/order.h"
#include "orders/order_complete_steps.h"
#include "platform/crash_point.h"
#include "platform/log.h"
#include "shipments/field_fit.h"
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

TSaveWay PrepareLeg(TOrder &Order, TServiceSlot Slot, const TCompletionSettings &Settings, std::string &ErrorText) {
  TShipment &s = *Order.CurrentShipment;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  steps.ResolveBilling(s);
  ErrorText.clear();
  if (s.CARRIER == 0) {
    steps.SelectAvailableService(s);
    if ((s.RLX == 1 || s.RLX == 2) && TServices::SlotOfServiceCodeFor(false, s.srv_lvl) != Slot)
      ErrorText = kChildServiceMessage;
  }
  s.E_INV = WantsElectronicInvoice(s, Settings, steps);
  RateByCourier(s, Slot, Settings, steps);
  Order.UpdateInvoiceTotals();
  const bool failed =
      Order.ValidateShipment(ErrorText) || ((s.RS != 0 || Order.ReturnPair) && Order.PrintToSuspend);
  return ChooseSaveWay(failed, Order.DiscardErrors, s.Packages.size(), s.x_cod_amt, Order.AutoPrint);
}

TLegResult CompleteLeg(TOrder &Order, TServiceSlot Slot, const TCompletionSettings &Settings) {
  std::string errorText;
  const TSaveWay way = PrepareLeg(Order, Slot, Settings, errorText);
  return SaveLeg(Order, way, errorText, Settings);
}

std::string RefusalText(std::string_view What, const std::string &Error) {
  std::string text(What);
  if (!Error.empty()) text += ": " + Error.substr(0, Error.find_last_not_of('.') + 1);
  return text;
}

TSaveOutcome SaveHoldingValues(TShipment &s, const std::function<bool(TShipment &, std::string_view)> &write,
                               std::string_view Dir, shipments::TMisfit &Misfit) {
  shipments::TMisfitScope scope;
  if (!write(s, Dir)) return TSaveOutcome::Refused;
  if (scope.Empty()) return TSaveOutcome::Saved;
  Misfit = scope.Misfits().front();
  return TSaveOutcome::Misfit;
}

namespace {

using TSaved = TSaveOutcome;

// Records the shipment's ids in hand, then writes it with write.
TSaved SaveNumbered(TOrder &Order, TShipment &s, const std::function<bool(TShipment &, std::string_view)> &write,
                    const TCompletionSettings &Settings, std::string &error, shipments::TMisfit &misfit) {
  // The ids are in hand before the first row; a save that fails takes its rows back.
  if (!Order.RecordIdsInHand(s, true, error)) return TSaved::Refused;
  platform::CrashPoint("save:ids-recorded");
  return SaveHoldingValues(s, write, Settings.DataDir, misfit);
}

}  // namespace

TLegResult SaveLeg(TOrder &Order, TSaveWay Way, const std::string &ErrorText, const TCompletionSettings &Settings) {
  TShipment &s = *Order.CurrentShipment;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  auto countError = [&Order] {
    if (Order.Errors) ++*Order.Errors;
  };
  TLegResult result{Way};
  // Not to be had or not saved for a reason of the installation: the order
  // waits for it to be mended.
  auto refused = [&](const std::string &why) {
    // The ids drawn before the refusal stay the order's own for its next try.
    std::string unrecorded;
    Order.RecordIdsInHand(s, false, unrecorded);
    result.Kept = Order.KeepOrderForNextPass(s, why);
    if (!result.Kept) countError();
    return result;
  };
  // A value no column of its kind can hold: the order is an error shipment
  // that names it, saved with the same ids, never tried again.
  auto misfitted = [&](const shipments::TMisfit &misfit) {
    const std::string text = shipments::MisfitText(misfit);
    std::string error;
    int32_t rows = 0;
    if (!Order.TakeBackOrderRows(error, rows)) return refused(text + "; " + error);
    LogFailure(s, "saved as an error shipment", text);
    ClearTrackingNumbers(s);
    const TSaveWay fallback = ChooseSaveWay(true, Order.DiscardErrors, s.Packages.size(), 0, Order.AutoPrint);
    if (fallback == TSaveWay::Dropped) LogFailure(s, "not saved: error shipments are not kept", "");
    return SaveLeg(Order, fallback, text, Settings);
  };
  std::string error;
  shipments::TMisfit misfit;
  switch (Way) {
    case TSaveWay::Dropped:
      countError();
      return result;
    case TSaveWay::Error:
      s.err_stat = "E";
      s.err_code = ErrorText;
      if (!NumberIdsOnly(s, steps, error))
        return refused(RefusalText("the error shipment could not be numbered", error));
      switch (SaveNumbered(Order, s, steps.SaveOverwritingByReference, Settings, error, misfit)) {
        case TSaved::Refused: return refused(RefusalText("the error shipment could not be saved", error));
        case TSaved::Misfit:
          // The value the row could not hold is what the user must hear of
          // first: the error is saved again naming it (once: it names it now).
          if (ErrorText != shipments::MisfitText(misfit)) {
            if (!ErrorText.empty()) LogFailure(s, "broke a rule as well", ErrorText);
            return misfitted(misfit);
          }
          break;
        case TSaved::Saved: break;
      }
      result.Saved = true;
      countError();
      return result;
    case TSaveWay::ImportedCOD:
    case TSaveWay::Imported: {
      const bool cod = Way == TSaveWay::ImportedCOD;
      s.err_stat = "I";
      if (!NumberIdsOnly(s, steps, error))
        return refused(RefusalText("the imported shipment could not be numbered", error));
      switch (SaveNumbered(Order, s, cod ? steps.SaveShipment : steps.SaveOverwritingByReference, Settings, error,
                           misfit)) {
        case TSaved::Refused: return refused(RefusalText("the imported shipment could not be saved", error));
        case TSaved::Misfit: return misfitted(misfit);
        case TSaved::Saved: break;
      }
      result.Saved = true;
      if (cod) countError();
      return result;
    }
    case TSaveWay::Printed:
      break;
  }
  if (!steps.AssignNumbers(s, false, &error)) return refused(RefusalText("the shipment could not be numbered", error));
  if (s.CARRIER >= 1) {
    if (!steps.CommitPRONumber(s, &error)) return refused(RefusalText("the PRO number could not be recorded", error));
    if (s.BILL_FRT != 1) s.charge = s.pub_charge = s.mu_charge = s.add_charge = 0;
  }
  switch (SaveNumbered(Order, s, steps.SaveShipment, Settings, error, misfit)) {
    case TSaved::Refused: return refused(RefusalText("the shipment could not be saved", error));
    case TSaved::Misfit: return misfitted(misfit);
    case TSaved::Saved: break;
  }
  result.Saved = true;
  return result;  // printed once the order's progress says it is saved
}
