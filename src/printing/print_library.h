#pragma once
// The four printing libraries and their routines as rows: which library and
// ordinal serve a routine for a print type, and which values it takes in
// which order. One walker turns a row and the values of a call into the call
// itself, with the C types of print_routines.h; a row whose argument list does
// not fit its routine type is refused, never called.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace printing {

// In the order the dispatcher loads them.
enum class TPrintLibrary : uint8_t { Tovik, Vardel, Jorin, RLX };
constexpr int kPrintLibraryCount = 4;
// "Tovik32A.DLL", "Vardel32F.DLL", "Jorin32A.DLL", "RLXPrn32.DLL".
const char *PrintLibraryName(TPrintLibrary library);

enum class TRoutine : uint8_t {
  Labels,
  Invoice,
  ReturnsInvoice,
  KeyEntry,
  Report,
  CODTag,
  ChildLabel,
  FreightDocument,
  ExportDeclaration,
  Receipt,
  AirDG,
  GroundDG,
  ExemptGroundDG,
  TransborderDG,
};

// The values a routine's argument list names.
enum class TArg : uint8_t {
  Db,
  Ini,
  Shipments,
  Packages,
  Danger,
  Invoices,
  Countries,
  Postal,
  Charges,
  Metric,
  ShipmentId,
  Printer,
  Zero,
  MinusOne,
  ReceiptFlag,
  CODMapping,
  Text1,
  Text2,
  Text3,
  Text4,
};

// Everything one call may take its arguments from.
struct TCallValues {
  void *Db = nullptr;
  std::string Ini, Shipments, Packages, Danger, Invoices, Countries, Postal, Charges;
  uint8_t Metric = 0;
  int32_t ShipmentId = 0;
  int32_t Printer = -2;
  int32_t ReceiptFlag = 0;
  int32_t CODMapping = 0;
  std::array<std::string, 4> Texts;
};

using TArgValue = std::variant<void *, std::string, uint8_t, int32_t>;
// Calls entry with args when they fit its C type: the routine's answer (0 for
// a routine without one). Nullopt when they do not fit. A null entry only
// checks the fit.
using TInvoker = std::optional<int32_t> (*)(void *entry, const std::vector<TArgValue> &args);

struct TRoutineRow {
  TRoutine Routine;
  uint8_t PrintType;  // 0 for routines chosen without one (and the receipt of "any other" type)
  TPrintLibrary Library;
  int Ordinal;
  const char *Name;  // as the journal of the stand-ins writes it
  std::vector<TArg> Args;
  TInvoker Invoke;
};

const std::vector<TRoutineRow> &RoutineRows();
// The row of a routine for a print type; null when that type binds nothing.
const TRoutineRow *FindRoutine(TRoutine routine, uint8_t printType = 0);

// The row's arguments, taken from values in the row's order.
std::vector<TArgValue> ArgumentsOf(const TRoutineRow &row, const TCallValues &values);
// Calls entry (null: checks only); nullopt when the arguments do not fit.
std::optional<int32_t> CallRoutine(const TRoutineRow &row, void *entry, const TCallValues &values);

}  // namespace printing
