/* The call protocol of the four label and document printing libraries: the
 * entry point "ordinal_N" of a library has the routine type of its row in
 * print_library.cpp. Shared by the print dispatcher and the stand-in
 * libraries, so both sides compile against one list of arguments.
 *
 * Every routine takes the database handle first (opaque to the libraries,
 * which open the tables they are given by path). Texts are UTF-8, paths as
 * the host writes them; metric flags are one byte, ids, printer indexes and
 * counts 32-bit. Only the C.O.D.-tag routine answers: non-zero when the tags
 * were sent to the printer. */
#ifndef ORDERS_PRINTING_PRINT_ROUTINES_H
#define ORDERS_PRINTING_PRINT_ROUTINES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const char *TPrintText;

/* Labels, and the key-entry copy without the postal table. */
typedef void (*TLabelsRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                               TPrintText danger, TPrintText invoices, TPrintText countries, TPrintText postal,
                               uint8_t metric, int32_t shipmentId, int32_t printer);
typedef void (*TKeyEntryRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                 TPrintText danger, TPrintText invoices, TPrintText countries, uint8_t metric,
                                 int32_t shipmentId, int32_t printer);
/* Invoices and the returns invoice; the last argument is always 0. */
typedef void (*TInvoiceRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                TPrintText invoices, TPrintText countries, uint8_t metric, int32_t shipmentId,
                                int32_t printer, int32_t zero);
/* The shipment report; the fourth argument is always -1. */
typedef void (*TReportRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                               int32_t shipmentId, int32_t minusOne, int32_t printer);
/* C.O.D. tags: no INI path. */
typedef uint8_t (*TCODTagRoutine)(void *db, int32_t printer, TPrintText shipments, TPrintText packages,
                                  int32_t shipmentId, int32_t referenceMapping);
/* Consolidated clearance: child labels, freight documents, export declarations
 * (printer before shipment id). */
typedef void (*TChildLabelRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                   int32_t printer, int32_t shipmentId);
typedef void (*TFreightDocumentRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                        TPrintText invoices, int32_t printer, int32_t shipmentId);
typedef void (*TExportDeclarationRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText invoices,
                                          int32_t printer, int32_t shipmentId);
/* Ship receipts: print type 3, and types 2 and others. */
typedef void (*TReceiptRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                TPrintText danger, TPrintText invoices, TPrintText countries, TPrintText charges,
                                uint8_t metric, int32_t shipmentId, int32_t receiptFlag, int32_t printer);
typedef void (*TShortReceiptRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                     TPrintText danger, int32_t shipmentId, int32_t printer);
/* Dangerous-goods documents: the air declaration of print type 1 (id, then
 * printer), of print type 2 (printer, then id), ground and transborder ones. */
typedef void (*TAirDGRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                              TPrintText danger, int32_t shipmentId, int32_t printer, TPrintText text1,
                              TPrintText text2, TPrintText text3, TPrintText text4);
typedef void (*TAirDGPrinterFirstRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                          TPrintText danger, int32_t printer, int32_t shipmentId,
                                          TPrintText text1, TPrintText text2, TPrintText text3, TPrintText text4);
typedef void (*TGroundDGRoutine)(void *db, TPrintText ini, TPrintText shipments, TPrintText packages,
                                 TPrintText danger, int32_t shipmentId, int32_t printer, TPrintText text1);

#ifdef __cplusplus
}
#endif

#endif
