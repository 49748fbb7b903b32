// Stand-in bodies of the header, detail and completion steps of an order.
// They are replaced by the header/detail mapping and completion units; until
// then an order keeps its first reference and one empty package or invoice
// line per detail, and completing it counts it and frees it, saving nothing.
#include <memory>

#include "orders/order.h"

void TOrder::ParseHeader(const std::string &Reference0, int32_t, bool) {
  if (!CurrentShipment) CurrentShipment = std::make_unique<TNACBShipment>();
  CurrentShipment->SetReference(0, Reference0);
}

void TOrder::ParsePackage(int32_t) {
  if (CurrentShipment) CurrentShipment->AddPackage(std::make_unique<TPackage>());
}

void TOrder::ParseDangerousGoods(int32_t) {}

void TOrder::ParseInvoiceLine(int32_t) {
  if (CurrentShipment) CurrentShipment->InvoiceLines.push_back(std::make_unique<TInvoiceLine>());
}

void TOrder::ParseNotifications() {}

void TOrder::CompleteShipment() {
  if (Processed) ++*Processed;
  FreeShipment();
}

bool TOrder::ValidateShipment(std::string &ErrorText) { return !ErrorText.empty(); }

void TOrder::PrintShipment() {}

void TOrder::UpdateInvoiceTotals() {}

void TOrder::FreeShipment() { CurrentShipment.reset(); }
