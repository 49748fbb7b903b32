// Completing one mailing-list record: billing, service, rating by courier
// code, the return-service date, the rules with this engine's own, then the
// save as an error, imported or printed shipment, and the print step.
#include "config/services.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/maillist.h"
#include "orders/order_complete.h"
#include "orders/order_complete_leg.h"
#include "orders/order_complete_steps.h"
#include "orders/order_print_requests.h"
#include "platform/dialog_seam.h"
#include "platform/log.h"
#include "platform/ui_seam.h"
#include "platform/xbase/table_access.h"
#include "shipments/field_fit.h"
#include "shipments/shipment_takeback.h"
#include "shipments/consolidation.h"

namespace {

// The slot of the record's service code, after loading the catalogue of the
// lane kind as the record's options ask.
TServiceSlot ServiceSlotFor(const TShipment &s, uint8_t laneKind, bool usCodes) {
  TServices services;
  services.LoadServiceTable(laneKind, s.sat_delv, 0, false, false, s.RS, false, false, false);
  return TServices::SlotOfServiceCodeFor(usCodes, s.srv_lvl);
}

void AddMessage(TRuleMessages &found, const char *text) { found.Messages.emplace_back(text); }

bool ChargesToZero(const std::string &billOption) {
  return billOption == "COL" || billOption == "F/C" || billOption == "TPB";
}

void LogFailure(const TShipment &s, const char *what, const std::string &error) {
  platform::LogError(std::string("mailing-list customer ") + s.ShipToParty.CustomerId + ": " + what +
                     (error.empty() ? "" : ": " + error));
}

// Label kinds 1 to 3 are one group, pickup kinds 4 and 5 the other.
int ReturnGroup(uint8_t kind) { return kind >= 4 ? 2 : 1; }

}  // namespace

// Only the last group asked is remembered. Records of kinds 1, 2, 4 and 1 ask three times: kind 2
// reuses the date of kind 1, kind 4 changes group, and the last one changes it back.
TDateTime TMailList::ReturnServiceDate(const TShipment &Ship) {
  const int group = ReturnGroup(Ship.RS);
  if (askedGroup_ != group) {
    ReleaseHeldTables();  // nothing held open while the user chooses
    askedDate_ = platform::Dialogs().PickServiceDate(Ship.RS, Ship.ShipperParty.Country, Ship.ShipperParty.Province);
    askedGroup_ = group;
  }
  return askedDate_;
}

// Fills in what the record left open, then checks it; the order matters, as later steps read what
// earlier ones set. Failures are gathered in one list, and the caller gets only the first message.
bool TMailList::CompleteRecord(const TCompletionSettings &settings, std::string &ErrorText) {
  TShipment &s = *CurrentShipment;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  steps.ResolveBilling(s);
  // This has to come before the slot lookup and the checks, which all branch on CARRIER.
  if (SystemSettings && SystemSettings->Bool("System Settings", "QORRetail")) s.CARRIER = 0;
  // Taken from the service code as it stands before SelectAvailableService runs; the rating and
  // the RLX check below both use this slot.
  const TServiceSlot slot = ServiceSlotFor(s, TServices::Scope(s.ShipToParty.Country), s.CARRIER == 1);
  if (s.CARRIER == 0) steps.SelectAvailableService(s);
  s.E_INV = WantsElectronicInvoice(s, settings, steps);
  RateByCourier(s, slot, settings, steps);
  if (s.RS != 0) s.rele_date = ReturnServiceDate(s);

  TRuleMessages found;
  if (s.CARRIER != 0) steps.ValidateCrossBorder(s, found, AutoPrint);
  else steps.ValidateParcel(s, found);
  bool failed = !found.Messages.empty();
  if (s.CARRIER != 0 && PrintToSuspend) {
    AddMessage(found, "Velmarch does not support Suspended shipments.");
    failed = true;
  }
  // The code is looked up again in the catalogue for the shipper and ship-to countries together.
  // If that gives another slot than the destination's scope gave, the record fails.
  if (s.CARRIER == 0 && (s.RLX == 1 || s.RLX == 2) &&
      ServiceSlotFor(s, TServices::TableKind(s.ShipperParty.Country, s.ShipToParty.Country), false) != slot) {
    AddMessage(found, kChildServiceMessage);
    failed = true;
  }
  // The postal check runs only if nothing has failed so far. A return service combined with
  // PrintToSuspend fails without adding a message, so ErrorText can be empty for a failed record.
  failed = failed || steps.ValidateShipToPostal(s, found) || (s.RS != 0 && PrintToSuspend);
  ErrorText = found.Messages.empty() ? std::string() : found.Messages.front();
  return failed;
}

// Saves the record as an error shipment, an imported one ("I") or a numbered one that is then
// printed. Numbers are always drawn before the save, and any refusal ends in StopAtRefusal.
void TMailList::SaveRecord(const TCompletionSettings &settings, bool Failed, const std::string &ErrorText) {
  TShipment &s = *CurrentShipment;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  std::string error;
  shipments::TMisfit misfit;
  if (Processed) ++*Processed;
  if (Failed) {
    if (Errors) ++*Errors;
    // Discarded errors are counted but draw no number and write no row.
    if (DiscardErrors) return;
    s.err_stat = "E";
    s.err_code = ErrorText;
    if (!NumberIdsOnly(s, steps, error)) return StopAtRefusal("the error shipment could not be numbered", error);
    switch (SaveHoldingValues(s, steps.SaveShipment, settings.DataDir, misfit)) {
      case TSaveOutcome::Refused: return StopAtRefusal("the error shipment could not be saved", "");
      // Errors was raised above for this record, so it is not raised again here.
      case TSaveOutcome::Misfit: return SaveAgainAsError(settings, misfit);
      case TSaveOutcome::Saved: return;
    }
  }
  // The chain stops at the first step refused: the PRO number is committed only after
  // AssignNumbers has succeeded, and the charges are zeroed only after both.
  const char *refusal = nullptr;
  if (!AutoPrint) {
    s.err_stat = "I";
    if (!NumberIdsOnly(s, steps, error)) refusal = "the shipment could not be numbered";
  } else if (!steps.AssignNumbers(s, false, &error)) {
    refusal = "the shipment could not be numbered";
  } else if (s.CARRIER >= 1 && !steps.CommitPRONumber(s, &error)) {
    refusal = "the PRO number could not be recorded";
  } else if (s.CARRIER >= 1 && ChargesToZero(s.bill_opt)) {
    // Zeroed before the save, so that the stored rows carry the zeros too.
    s.charge = s.pub_charge = s.mu_charge = s.add_charge = 0;
  }
  if (refusal) return StopAtRefusal(refusal, error);
  switch (SaveHoldingValues(s, steps.SaveShipment, settings.DataDir, misfit)) {
    case TSaveOutcome::Refused: return StopAtRefusal("the shipment could not be saved", "");
    case TSaveOutcome::Misfit:
      // The record had passed its checks until now, so this is where it becomes an error in the
      // count.
      if (Errors) ++*Errors;
      return SaveAgainAsError(settings, misfit);
    case TSaveOutcome::Saved: break;
  }
  // Printing and the updates wait for a save that succeeded, because both work from the stored
  // rows. The -1 marks a first pass, with no earlier tracking lines to look for.
  if (AutoPrint) {
    PrintShipment();
    steps.AfterShipmentSaved(settings.DataDir + "SHIPMENT", settings.DataDir + "PACKAGE", s.shipmentid, -1);
  }
}

void TMailList::SaveAgainAsError(const TCompletionSettings &settings, const shipments::TMisfit &Misfit) {
  TShipment &s = *CurrentShipment;
  const std::string text = shipments::MisfitText(Misfit);
  // Saving again would write the same status and text, so there is nothing to gain.
  if (s.err_stat == "E" && s.err_code == text) return;  // saved naming it already
  LogFailure(s, "saved as an error shipment", text);
  // Over the rows just written, with the same id; the column holds 0.
  s.err_stat = "E";
  s.err_code = text;
  // The error shipment must not keep tracking numbers drawn for the shipment it replaces.
  ClearTrackingNumbers(s);
  shipments::TMisfit again;
  // A second misfit is accepted as it is; only a refusal matters here, so the two save steps
  // cannot call each other without end.
  if (SaveHoldingValues(s, OrderCompletionSteps().SaveShipment, settings.DataDir, again) == TSaveOutcome::Refused)
    StopAtRefusal("the error shipment could not be saved", "");
}

// Takes back whatever rows carry this shipment id, then logs, tells the user and ends the run. The
// outcome of the take-back joins the text, for example "; its 3 rows written are taken back".
void TMailList::StopAtRefusal(const std::string &What, const std::string &Error) {
  TShipment &s = *CurrentShipment;
  std::string text = RefusalText(What, Error);
  int32_t rows = 0;
  std::string takeBack;
  if (!TakeBackShipmentRows(CurrentCompletionSettings().DataDir, s.shipmentid, rows, &takeBack))
    text += "; " + takeBack;
  else if (rows > 0)
    text += "; its " + std::to_string(rows) + " rows written are taken back";
  // No record after it is dropped the same way: the run ends at it.
  LogFailure(s, "not saved", text + "; the run stops here, this record and those after it are not saved");
  platform::UI().MessageBox("The shipment of mailing-list customer " + s.ShipToParty.CustomerId +
                                " could not be saved (" + text +
                                "). The run stops here: this record and those after it are not saved.",
                            "Error ...", platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
  if (Errors) ++*Errors;
  // ProcessRecords tests this flag before each record, so its loop ends after the current one.
  if (StopRequested) *StopRequested = 1;
}

void TMailList::PrintShipment() {
  if (!CurrentShipment) return;
  const TShipment &s = *CurrentShipment;
  // Return kinds 2 and above print nothing here.
  if (s.RS >= 2) return;
  bool printInvoice = false;
  // An invoice needs differing countries, courier 0, goods rather than documents and a package
  // type other than 1. From CA to US with RS 0 it is printed, from US to US it is not; with RS 1
  // the two countries must also lie in different customs confederations.
  if ((s.RS == 0 || (s.RS == 1 && !SameCustomsConfederation(s.ShipToParty.Country, s.ShipperParty.Country))) &&
      s.pkg_type != 1 && !s.documents && s.CARRIER == 0)
    printInvoice = s.ShipToParty.Country != s.ShipperParty.Country;
  const int32_t copies =
      s.CARRIER == 0 && SystemSettings ? SystemSettings->Int("Printer Setup", "Invoice Copies") : 0;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  // The printing libraries read the tables themselves and may ask the user:
  // nothing of ours is held open meanwhile.
  ReleaseHeldTables();
  steps.Print(LabelPrintRequest(s, printInvoice, copies));
  if (WantsShipReceipt(s)) steps.Print(ShipReceiptRequest(s));
}
