// The papers of an ordinary saved shipment: labels, report, invoice and
// key-entry copies, C.O.D. tags.
#include "config/tolerant_fields.h"
#include "platform/ui_seam.h"
#include "printing/print_dispatch.h"
#include "printing/print_settings.h"
#include "shipments/shipment_rows.h"

using printing::TCallValues;

namespace {

const char *const kCODTagNotice =
    "A QOR C.O.D. Tag must be placed on each C.O.D. package.\r\n"
    "Refer to the QOR Shipper's Agreement for terms and conditions.";
const char *const kCODTagQuestion = "Did the C.O.D. tag(s) print correctly on the QOR provided forms?";

}  // namespace

bool ShipmentIsEInvoice(std::string_view shipPath, int32_t shipmentId) {
  shipments::OpenTable ship(shipPath, "SHIPMENTID");
  DATA4 t = ship.get();
  // A shipment that is not found, or whose CARRIER is not 0, counts as no e-invoice, so callers go
  // on to print its paper invoice.
  if (!shipments::SeekShipmentRows(t, shipmentId) || SafeIFetch(t, "CARRIER", 0) != 0) return false;
  return SafeTFetch(t, "E_INV", false);
}

bool TPrintDispatch::IsReturnWithoutInvoiceLines(std::string_view shipPath, std::string_view invoicePath,
                                                  int32_t shipmentId) {
  shipments::OpenTable ship(shipPath, "SHIPMENTID");
  DATA4 s = ship.get();
  // The invoice table is opened only for a shipment that is found, has a non-zero RS and has
  // CARRIER 0.
  if (!shipments::SeekShipmentRows(s, shipmentId) || SafeIFetch(s, "RS", 0) == 0 || SafeIFetch(s, "CARRIER", 0) != 0)
    return false;
  shipments::OpenTable invoices(invoicePath, "shipmentid");
  DATA4 i = invoices.get();
  // A deleted line is no line of the invoice.
  for (bool found = shipments::SeekShipmentRows(i, shipmentId); found;
       found = shipments::NextShipmentRow(i, shipmentId))
    if (!d4deleted(i)) return false;
  // Reached when the shipment has no invoice rows at all, and also when each of them is deleted.
  return true;
}

void TPrintDispatch::PrintShipment(std::string_view shipPath, std::string_view packPath, std::string_view dangerPath,
                                   std::string_view invoicePath, int32_t shipmentId, bool printInvoice,
                                   bool skipCODTag, int32_t invoiceCopies) {
  const TCallValues values = Values(shipPath, packPath, dangerPath, invoicePath, shipmentId);
  Call(labels_, values);
  PrintReport(shipPath, packPath, shipmentId);
  if (printInvoice && !ShipmentIsEInvoice(shipPath, shipmentId)) {
    // Only -1 asks for the configured count; an explicit 0 means no invoice copies, though
    // key-entry copies may still print.
    const int32_t copies = invoiceCopies == -1 ? printing::PrinterSetupNumber("Invoice Copies") : invoiceCopies;
    const int32_t keyEntryCopies = printing::PrinterSetupNumber("KeyEntry Copies");
    // Chosen once, so all copies of a shipment come from the same routine.
    const printing::TBoundRoutine &invoice =
        IsReturnWithoutInvoiceLines(shipPath, invoicePath, shipmentId) ? returnsInvoice_ : invoice_;
    // Either skip flag suppresses the key-entry copies without changing the number of invoices.
    const bool keyEntry = !SkipKeyEntryForCSE && !SkipKeyEntryForCC;
    // Invoice and key-entry copies alternate.
    for (int32_t k = 0; k < copies || k < keyEntryCopies; ++k) {
      // With 3 invoice and 1 key-entry copies the order is invoice, key entry, invoice, invoice.
      if (k < copies) Call(invoice, values);
      if (k < keyEntryCopies && keyEntry) Call(keyEntry_, values);
    }
  }
  // Tags do not depend on the invoice: they also print when printInvoice is false or the shipment
  // is an e-invoice.
  if (!printing::SettingOn("COD Options", "Use Tagless COD") && !skipCODTag) PrintCODTags(values);
}

// Calls the library routine directly because the routine's answer decides whether the user is
// asked anything.
void TPrintDispatch::PrintCODTags(const TCallValues &shipment) {
  // Must come first, since the row is dereferenced in the loop.
  if (!codTag_.Bound()) return;
  TCallValues values = shipment;
  // The caller's values were made for the whole shipment, so the copy gets the tag's own printer
  // and the reference mapping.
  values.Printer = codTag_.Printer;
  values.CODMapping = printing::SettingNumber("COD Options", "COD Reference Mapping");
  for (;;) {
    const std::optional<int32_t> printed = printing::CallRoutine(*codTag_.Row, codTag_.Entry, values);
    // Arguments that do not fit and an answer of 0, meaning no tags were sent, both end quietly
    // without a message.
    if (!printed || *printed == 0) return;
    // With printer -2 the user only gets the notice; there is no question and so no second print.
    if (codTag_.Printer == -2) {
      platform::UI().MessageBox(kCODTagNotice, "Information", platform::MsgIcon::Information,
                                platform::MsgButtons::Ok);
      return;
    }
    // Only an explicit No prints the tags again; a box closed by the program's end does not.
    const platform::MsgResult answer =
        platform::UI().MessageBox(std::string(kCODTagNotice) + "\r\n" + kCODTagQuestion, "Confirm",
                                  platform::MsgIcon::Question, platform::MsgButtons::YesNo);
    if (answer != platform::MsgResult::No) return;
  }
}
