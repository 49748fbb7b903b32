#pragma once
// One macro per routine type of print_routines.h: defines the entry point
// ordinal_N of that type, which journals its call with every argument. The
// static_assert holds each entry point to the type the dispatcher calls.
#include <type_traits>

#include "journal.h"
#include "printing/print_routines.h"

// The unmangled C name, such as ordinal_8, lets a lookup by name find the routine, and default
// visibility keeps it findable when a build hides symbols. tovik.cpp and vardel.cpp both define
// ordinals 2, 3 and 8, so they cannot be linked into one binary.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
// Compares the whole function type, return type included, but sees types only: swapping id and
// printer, both int32_t, in a signature still compiles. N is pasted into the name, so give it as a
// plain number. The entry macros end with this check and its semicolon, so their uses take none.
#define STANDIN_CHECK(N, TYPE) static_assert(std::is_same_v<decltype(&ordinal_##N), TYPE>)

// Label routines also journal what the shipment table holds for the id.
#define LABELS_ENTRY(N, NAME)                                                                                    \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText danger, \
                                  TPrintText inv, TPrintText country, TPrintText postal, uint8_t metric,         \
                                  int32_t id, int32_t printer) {                                                 \
    standin::Journal(N, NAME, {db, ini, ship, pack, danger, inv, country, postal, metric, id, printer},         \
                     standin::SavedShipment(ship, id));                                                          \
  }                                                                                                              \
  STANDIN_CHECK(N, TLabelsRoutine);

// The label shape without the postal text and without the look at the saved shipment.
#define KEY_ENTRY_ENTRY(N, NAME)                                                                                   \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText danger,   \
                                  TPrintText inv, TPrintText country, uint8_t metric, int32_t id, int32_t printer) { \
    standin::Journal(N, NAME, {db, ini, ship, pack, danger, inv, country, metric, id, printer});                   \
  }                                                                                                                \
  STANDIN_CHECK(N, TKeyEntryRoutine);

// Has no danger text, unlike the label and key-entry shapes, and one more integer after the
// printer. That value is journaled as it came, not checked against the parameter's name.
#define INVOICE_ENTRY(N, NAME)                                                                                \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText inv, \
                                  TPrintText country, uint8_t metric, int32_t id, int32_t printer,            \
                                  int32_t zero) {                                                             \
    standin::Journal(N, NAME, {db, ini, ship, pack, inv, country, metric, id, printer, zero});               \
  }                                                                                                           \
  STANDIN_CHECK(N, TInvoiceRoutine);

// The printer is the third integer here, not the second: id 57, -1 and printer 2 end the line as
// 57, -1, 2.
#define REPORT_ENTRY(N, NAME)                                                                               \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, int32_t id,   \
                                  int32_t minusOne, int32_t printer) {                                      \
    standin::Journal(N, NAME, {db, ini, ship, pack, id, minusOne, printer});                                \
  }                                                                                                         \
  STANDIN_CHECK(N, TReportRoutine);

// The one shape that returns a value and takes no ini text. The answer is drawn before the line is
// written, so that the line can end in answer=1 or answer=0, the same value the caller gets. Each
// call draws anew, so the order of calls decides which tag gets which scripted answer.
#define COD_TAG_ENTRY(N, NAME)                                                                                  \
  STANDIN_EXPORT uint8_t ordinal_##N(void *db, int32_t printer, TPrintText ship, TPrintText pack, int32_t id,  \
                                     int32_t mapping) {                                                        \
    const uint8_t printed = standin::NextCODAnswer();                                                           \
    standin::Journal(N, NAME, {db, printer, ship, pack, id, mapping}, {"answer=" + std::to_string(printed)}); \
    return printed;                                                                                             \
  }                                                                                                             \
  STANDIN_CHECK(N, TCODTagRoutine);

// The printer comes before the id, the reverse of the label shape; mixing them up still compiles.
#define CHILD_LABEL_ENTRY(N, NAME)                                                                          \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, int32_t printer, \
                                  int32_t id) {                                                             \
    standin::Journal(N, NAME, {db, ini, ship, pack, printer, id});                                          \
  }                                                                                                         \
  STANDIN_CHECK(N, TChildLabelRoutine);

// Matches SHORT_RECEIPT_ENTRY type for type, but the fourth text is inv and not danger, and
// printer precedes id. The compiler cannot tell the two shapes apart.
#define FREIGHT_DOCUMENT_ENTRY(N, NAME)                                                                       \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText inv, \
                                  int32_t printer, int32_t id) {                                              \
    standin::Journal(N, NAME, {db, ini, ship, pack, inv, printer, id});                                       \
  }                                                                                                           \
  STANDIN_CHECK(N, TFreightDocumentRoutine);

// Same types as CHILD_LABEL_ENTRY, with inv in the place of pack.
#define EXPORT_DECLARATION_ENTRY(N, NAME)                                                                    \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText inv, int32_t printer, \
                                  int32_t id) {                                                              \
    standin::Journal(N, NAME, {db, ini, ship, inv, printer, id});                                            \
  }                                                                                                          \
  STANDIN_CHECK(N, TExportDeclarationRoutine);

// Follows the label shape up to country; then charges stands where labels have postal, and flag
// comes between id and printer.
#define RECEIPT_ENTRY(N, NAME)                                                                                   \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText danger, \
                                  TPrintText inv, TPrintText country, TPrintText charges, uint8_t metric,        \
                                  int32_t id, int32_t flag, int32_t printer) {                                   \
    standin::Journal(N, NAME, {db, ini, ship, pack, danger, inv, country, charges, metric, id, flag, printer});  \
  }                                                                                                              \
  STANDIN_CHECK(N, TReceiptRoutine);

// The longer receipt without inv, country, charges, metric and flag; the id still comes before the
// printer.
#define SHORT_RECEIPT_ENTRY(N, NAME)                                                                             \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText danger, \
                                  int32_t id, int32_t printer) {                                                 \
    standin::Journal(N, NAME, {db, ini, ship, pack, danger, id, printer});                                       \
  }                                                                                                              \
  STANDIN_CHECK(N, TShortReceiptRoutine);

// The texts t1 to t4 follow the integers. A null one is journaled as the word null, so the line
// keeps its number of columns.
#define AIR_DG_ENTRY(N, NAME)                                                                                    \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText danger, \
                                  int32_t id, int32_t printer, TPrintText t1, TPrintText t2, TPrintText t3,      \
                                  TPrintText t4) {                                                               \
    standin::Journal(N, NAME, {db, ini, ship, pack, danger, id, printer, t1, t2, t3, t4});                       \
  }                                                                                                              \
  STANDIN_CHECK(N, TAirDGRoutine);

// Has the same function type as AIR_DG_ENTRY; just the meaning of the two integers changes places.
// For id 57 and printer 2 this shape journals 2 then 57, while AIR_DG_ENTRY journals 57 then 2.
#define AIR_DG_PRINTER_FIRST_ENTRY(N, NAME)                                                                      \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText danger, \
                                  int32_t printer, int32_t id, TPrintText t1, TPrintText t2, TPrintText t3,      \
                                  TPrintText t4) {                                                               \
    standin::Journal(N, NAME, {db, ini, ship, pack, danger, printer, id, t1, t2, t3, t4});                       \
  }                                                                                                              \
  STANDIN_CHECK(N, TAirDGPrinterFirstRoutine);

// The id-first order of AIR_DG_ENTRY, with one closing text instead of four.
#define GROUND_DG_ENTRY(N, NAME)                                                                                 \
  STANDIN_EXPORT void ordinal_##N(void *db, TPrintText ini, TPrintText ship, TPrintText pack, TPrintText danger, \
                                  int32_t id, int32_t printer, TPrintText t1) {                                  \
    standin::Journal(N, NAME, {db, ini, ship, pack, danger, id, printer, t1});                                   \
  }                                                                                                              \
  STANDIN_CHECK(N, TGroundDGRoutine);
