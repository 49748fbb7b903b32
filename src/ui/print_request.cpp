/*
 * Translates a print request into the one dispatcher call that fits its kind, picking the paths
 * and options that call takes. Both skip flags travel as dispatcher state, not as arguments, so
 * they are set around the call.
 */
#include "ui/print_request.h"

#include "printing/print_dispatch.h"

namespace ui {

void PrintRequest(TPrintDispatch &d, const TPrintRequest &r) {
  // A request may carry fewer paths than its kind uses: with two paths, path(2) gives an empty
  // string instead of reading past the end.
  const auto path = [&r](size_t i) { return i < r.Paths.size() ? r.Paths[i] : std::string(); };
  d.SkipKeyEntryForCSE = r.SkipKeyEntryForCSE;
  d.SkipKeyEntryForCC = r.SkipKeyEntryForCC;
  switch (r.What) {
    case TPrintRequest::Kind::ConsolidationChild:
      d.PrintConsolidationChild(path(0), path(1), path(2), r.ShipmentId);
      break;
    case TPrintRequest::Kind::FreightShipment:
      // Both engines print one label copy and the freight documents.
      d.PrintFreightShipment(path(0), path(1), path(2), path(3), r.ShipmentId, 1, r.InvoiceCopies, r.PrintInvoice,
                             true);
      break;
    case TPrintRequest::Kind::Shipment:
      d.PrintShipment(path(0), path(1), path(2), path(3), r.ShipmentId, r.PrintInvoice, r.SkipCODTag,
                      r.InvoiceCopies);
      break;
    case TPrintRequest::Kind::DGDocuments:
      d.PrintDGDocuments(path(0), path(1), path(2), r.ShipmentId, r.DGSignatory, r.DGPlaceDate, r.DGText3, r.DGText4,
                         r.DGDocType, r.DGExempt);
      break;
    case TPrintRequest::Kind::ExportDeclaration:
      d.PrintExportDeclaration(path(0), path(1), r.ShipmentId);
      break;
    case TPrintRequest::Kind::ShipReceipt:
      d.PrintShipReceipt(path(0), path(1), path(2), path(3), path(4), path(5), r.Metric, r.ShipmentId, 1);
      break;
  }
  // The dispatcher outlives the request; flags left set would carry over to whatever it prints
  // next.
  d.SkipKeyEntryForCSE = false;
  d.SkipKeyEntryForCC = false;
}

}  // namespace ui
