#pragma once
// The header of an order (an H record of the order file or a mapped header
// row) read into the engine's current shipment, and the layouts it is read by.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "orders/order_header_fields.h"
#include "shipments/package.h"
#include "shipments/shipment.h"

class TOrder;

struct THeaderContext : TRecordContext {
  THeaderContext(TRecordSource &Source, TOrder &TheOrder, TShipment &Shipment)
      : TRecordContext{Source}, Order(TheOrder), Ship(Shipment) {}
  TOrder &Order;
  TShipment &Ship;
  std::string Reference0;            // the first reference the engine read
  std::unique_ptr<TPackage> Package;  // the header package (order file only)
  int32_t InvoiceIndicator = 0;
  bool Mapped() const { return Version == 0; }
};

using THeaderRow = TFieldRow<THeaderContext>;

// The H record by position and version, and the mapped header by target.
std::span<const THeaderRow> HeaderRecordLayout();
std::span<const THeaderRow> MappedHeaderLayout();

// Return-service words of the header: "PRL" 1, "ERL" 2, "P&M" 3, "RS1" 4,
// "OCT" 5, anything else 0.
uint8_t ReturnServiceKind(std::string_view Word);
// Consolidated-clearance words: "RLX" 1, "RLXX" and "EUCC" 2, else 0.
uint8_t ConsolidationKind(std::string_view Word);
// The delivery confirmation of a package from a header or P field; the
// installation's "Force SR" makes a carrier's own package signature-required.
void SetDeliveryConfirmation(TPackage &Package, int32_t Kind, bool ForceApplies);
