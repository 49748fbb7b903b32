#pragma once
// The print requests that both engines' print steps make of a saved shipment.
#include <cstdint>

#include "orders/order_complete_steps.h"

class TShipment;

// The shipment id and the two key-entry flags of every request.
TPrintRequest PrintRequestBase(const TShipment &s);
// Labels: a consolidation child's, a freight shipment's or an ordinary one's.
TPrintRequest LabelPrintRequest(const TShipment &s, bool PrintInvoice, int32_t InvoiceCopies);
// The receipt, when the courier's receipt setting or the return-label one asks for it.
bool WantsShipReceipt(const TShipment &s);
TPrintRequest ShipReceiptRequest(const TShipment &s);
