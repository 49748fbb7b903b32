// Stands in for the report and document engine.
#include "entry_shapes.h"

// Ordinals 16 and 14 journal the same routine name but take id and printer in opposite order; the
// ordinal column tells them apart.
LABELS_ENTRY(4, "Labels")
INVOICE_ENTRY(2, "Invoice")
INVOICE_ENTRY(21, "ReturnsInvoice")
KEY_ENTRY_ENTRY(3, "KeyEntry")
REPORT_ENTRY(24, "ShipmentReport")
RECEIPT_ENTRY(8, "ShipReceipt")
AIR_DG_ENTRY(16, "AirDGDeclaration")
AIR_DG_PRINTER_FIRST_ENTRY(14, "AirDGDeclaration")
GROUND_DG_ENTRY(17, "GroundDGDocument")
GROUND_DG_ENTRY(18, "ExemptGroundDGDocument")
GROUND_DG_ENTRY(20, "TransborderDGDocument")
