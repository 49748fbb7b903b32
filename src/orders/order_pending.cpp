// Stand-in bodies of the header, detail and completion steps of an order.
// They are replaced by the header/detail mapping and completion units; until
// then an order keeps its first reference and one empty package or invoice
// line per detail, and completing it counts it and frees it, saving nothing.
#include <memory>

#include "orders/order.h"

void TOrder::CompleteShipment() {
  if (Processed) ++*Processed;
  FreeShipment();
}

bool TOrder::ValidateShipment(std::string &ErrorText) { return !ErrorText.empty(); }

void TOrder::PrintShipment() {}

void TOrder::UpdateInvoiceTotals() {}

void TOrder::FreeShipment() { CurrentShipment.reset(); }
