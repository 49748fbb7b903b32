// Stands in for the label library of print types 1 and 2.
#include "entry_shapes.h"

LABELS_ENTRY(8, "Labels")
LABELS_ENTRY(3, "Labels")
INVOICE_ENTRY(6, "Invoice")
INVOICE_ENTRY(1, "Invoice")
KEY_ENTRY_ENTRY(7, "KeyEntry")
KEY_ENTRY_ENTRY(2, "KeyEntry")
SHORT_RECEIPT_ENTRY(22, "ShipReceipt")
SHORT_RECEIPT_ENTRY(23, "ShipReceipt")
