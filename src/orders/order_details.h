#pragma once
// The detail records of an order (P, D, I and Q lines, mapped package and
// invoice-line rows) and the parts of them the header shares.
#include <span>

#include "orders/order_header_fields.h"
#include "shipments/dg_reference.h"
#include "shipments/invoice_line.h"
#include "shipments/package.h"
#include "shipments/shipment.h"

class TOrder;

struct TPackageContext : TRecordContext {
  TPackageContext(TRecordSource &Source, TOrder &TheOrder, TShipment &Shipment, TPackage &Package)
      : TRecordContext{Source}, Order(TheOrder), Ship(Shipment), Pkg(Package) {}
  TOrder &Order;
  TShipment &Ship;
  TPackage &Pkg;
};

struct TInvoiceContext : TRecordContext {
  TInvoiceContext(TRecordSource &Source, TOrder &TheOrder, TShipment &Shipment, TInvoiceLine &InvoiceLine)
      : TRecordContext{Source}, Order(TheOrder), Ship(Shipment), Line(InvoiceLine) {}
  TOrder &Order;
  TShipment &Ship;
  TInvoiceLine &Line;
};

struct TDangerContext : TRecordContext {
  TDangerContext(TRecordSource &Source, TIDGReference &Reference) : TRecordContext{Source}, Entry(Reference) {}
  TIDGReference &Entry;
};

std::span<const TFieldRow<TPackageContext>> PackageRecordLayout();
std::span<const TFieldRow<TDangerContext>> DangerousGoodsRecordLayout();
std::span<const TFieldRow<TInvoiceContext>> InvoiceLineRecordLayout();

// A new invoice line read from Source by the invoice-line layout of Version
// (0 mapped) and appended to the current shipment; the header's invoice
// fields are the layout of version 2.
void ReadInvoiceLineFields(TOrder &Order, TRecordSource &Source, int Version);
// The dry-ice count, and its weight and unit when the count is 1 or more.
void ReadDryIce(TPackage &Package, TRecordSource &Source);
