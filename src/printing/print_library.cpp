/*
 * Turns a routine and a print type into a typed C call through an untyped library entry point.
 * FindRoutine picks the row, ArgumentsOf copies the call's values into a list in that row's order,
 * and CallRoutine hands the list to the row's invoker, which checks it against the parameter types
 * before casting the entry and calling it. The rows are built once, on first use, and only read
 * afterwards, so a row pointer from FindRoutine can be kept. A new routine needs a row whose list
 * and C type agree, and a case in ArgumentsOf for each new kind of value.
 */
#include "printing/print_library.h"

#include <type_traits>
#include <utility>

#include "printing/print_routines.h"

namespace printing {
namespace {

template <class T>
bool Fits(const TArgValue &v) {
  // Text parameters are const char * in C but travel as std::string in the variant, hence the
  // mapping. Other types must match exactly: an int32_t does not fit a uint8_t parameter, as
  // nothing is converted.
  if constexpr (std::is_same_v<T, const char *>) return std::holds_alternative<std::string>(v);
  else return std::holds_alternative<T>(v);
}

template <class T>
T Get(const TArgValue &v) {
  // The pointer leads into the string held by the argument list, so that list must outlive the
  // call.
  if constexpr (std::is_same_v<T, const char *>) return std::get<std::string>(v).c_str();
  else return std::get<T>(v);
}

// Left undefined on purpose: a type that is not a plain function pointer fails to compile instead
// of getting an invoker.
template <class Fn>
struct Invoker;

template <class R, class... A>
struct Invoker<R (*)(A...)> {
  static std::optional<int32_t> Call(void *entry, const std::vector<TArgValue> &args) {
    // The count is checked first because Unpack indexes args by parameter position. A list of
    // seven values for the eight-parameter ground routine ends here.
    if (args.size() != sizeof...(A)) return std::nullopt;
    return Unpack(entry, args, std::index_sequence_for<A...>{});
  }

  template <size_t... I>
  static std::optional<int32_t> Unpack(void *entry, const std::vector<TArgValue> &args, std::index_sequence<I...>) {
    // Once every argument has passed, the std::get calls below cannot throw.
    if (!(Fits<A>(args[I]) && ...)) return std::nullopt;
    // This comes after the fit test, so a null entry answers 0 for a good row and nullopt for a
    // bad one.
    if (!entry) return 0;
    // The cast trusts the row: the fit test sees types, not meanings. A printer index and a
    // shipment id listed in swapped order are both int32_t and would pass, so the list must follow
    // the order in print_routines.h.
    auto fn = reinterpret_cast<R (*)(A...)>(entry);
    if constexpr (std::is_void_v<R>) {
      fn(Get<A>(args[I])...);
      return 0;
    } else {
      // Widens the one-byte answer of the C.O.D. tag routine to the common result type.
      return static_cast<int32_t>(fn(Get<A>(args[I])...));
    }
  }
};

// Gives a row the invoker for its C type as a plain function pointer, so rows of different
// signatures share one table.
template <class Fn>
constexpr TInvoker Of = &Invoker<Fn>::Call;

using A = TArg;
using L = TPrintLibrary;
using R = TRoutine;

}  // namespace

const char *PrintLibraryName(TPrintLibrary library) {
  static const char *const kNames[kPrintLibraryCount] = {"Tovik32A.DLL", "Vardel32F.DLL", "Jorin32A.DLL",
                                                          "RLXPrn32.DLL"};
  // The enumerator is the index, so the names must stay in the order of TPrintLibrary.
  return kNames[static_cast<int>(library)];
}

const std::vector<TRoutineRow> &RoutineRows() {
  // The common head of most routines: database handle, INI path, shipment table.
  static const std::vector<TRoutineRow> rows = [] {
    // Lists used by several rows are named here and copied into each; a change to one reaches
    // every row that names it.
    const std::vector<A> labels = {A::Db,        A::Ini,     A::Shipments,  A::Packages, A::Danger, A::Invoices,
                                   A::Countries, A::Postal,  A::Metric,     A::ShipmentId, A::Printer};
    const std::vector<A> invoice = {A::Db,       A::Ini,    A::Shipments,  A::Packages, A::Invoices,
                                    A::Countries, A::Metric, A::ShipmentId, A::Printer,  A::Zero};
    const std::vector<A> keyEntry = {A::Db,        A::Ini,    A::Shipments,  A::Packages, A::Danger,
                                     A::Invoices,  A::Countries, A::Metric, A::ShipmentId, A::Printer};
    // Serves print type 1 only. Print type 2 spells out its own list below because its routine
    // takes the printer before the shipment id.
    const std::vector<A> airDG = {A::Db,    A::Ini,   A::Shipments, A::Packages, A::Danger, A::ShipmentId,
                                  A::Printer, A::Text1, A::Text2,    A::Text3,    A::Text4};
    const std::vector<A> groundDG = {A::Db,     A::Ini,        A::Shipments, A::Packages,
                                     A::Danger, A::ShipmentId, A::Printer,   A::Text1};
    return std::vector<TRoutineRow>{
        {R::Labels, 1, L::Vardel, 8, "Labels", labels, Of<TLabelsRoutine>},
        {R::Labels, 2, L::Vardel, 3, "Labels", labels, Of<TLabelsRoutine>},
        {R::Labels, 3, L::Tovik, 4, "Labels", labels, Of<TLabelsRoutine>},
        {R::Invoice, 1, L::Vardel, 6, "Invoice", invoice, Of<TInvoiceRoutine>},
        {R::Invoice, 2, L::Vardel, 1, "Invoice", invoice, Of<TInvoiceRoutine>},
        {R::Invoice, 3, L::Tovik, 2, "Invoice", invoice, Of<TInvoiceRoutine>},
        {R::ReturnsInvoice, 0, L::Tovik, 21, "ReturnsInvoice", invoice, Of<TInvoiceRoutine>},
        {R::KeyEntry, 1, L::Vardel, 7, "KeyEntry", keyEntry, Of<TKeyEntryRoutine>},
        {R::KeyEntry, 2, L::Vardel, 2, "KeyEntry", keyEntry, Of<TKeyEntryRoutine>},
        {R::KeyEntry, 3, L::Tovik, 3, "KeyEntry", keyEntry, Of<TKeyEntryRoutine>},
        {R::Report, 0, L::Tovik, 24, "ShipmentReport",
         {A::Db, A::Ini, A::Shipments, A::Packages, A::ShipmentId, A::MinusOne, A::Printer}, Of<TReportRoutine>},
        {R::CODTag, 0, L::Jorin, 1, "CODTag",
         {A::Db, A::Printer, A::Shipments, A::Packages, A::ShipmentId, A::CODMapping}, Of<TCODTagRoutine>},
        {R::ChildLabel, 0, L::RLX, 1, "ChildLabel",
         {A::Db, A::Ini, A::Shipments, A::Packages, A::Printer, A::ShipmentId}, Of<TChildLabelRoutine>},
        {R::FreightDocument, 0, L::RLX, 5, "FreightDocument",
         {A::Db, A::Ini, A::Shipments, A::Packages, A::Invoices, A::Printer, A::ShipmentId},
         Of<TFreightDocumentRoutine>},
        {R::ExportDeclaration, 0, L::RLX, 19, "ExportDeclaration",
         {A::Db, A::Ini, A::Shipments, A::Invoices, A::Printer, A::ShipmentId}, Of<TExportDeclarationRoutine>},
        {R::Receipt, 3, L::Tovik, 8, "ShipReceipt",
         {A::Db, A::Ini, A::Shipments, A::Packages, A::Danger, A::Invoices, A::Countries, A::Charges, A::Metric,
          A::ShipmentId, A::ReceiptFlag, A::Printer},
         Of<TReceiptRoutine>},
        {R::Receipt, 2, L::Vardel, 22, "ShipReceipt",
         {A::Db, A::Ini, A::Shipments, A::Packages, A::Danger, A::ShipmentId, A::Printer},
         Of<TShortReceiptRoutine>},
        {R::Receipt, 0, L::Vardel, 23, "ShipReceipt",
         {A::Db, A::Ini, A::Shipments, A::Packages, A::Danger, A::ShipmentId, A::Printer},
         Of<TShortReceiptRoutine>},
        {R::AirDG, 1, L::Tovik, 16, "AirDGDeclaration", airDG, Of<TAirDGRoutine>},
        {R::AirDG, 2, L::Tovik, 14, "AirDGDeclaration",
         {A::Db, A::Ini, A::Shipments, A::Packages, A::Danger, A::Printer, A::ShipmentId, A::Text1, A::Text2,
          A::Text3, A::Text4},
         Of<TAirDGPrinterFirstRoutine>},
        {R::GroundDG, 0, L::Tovik, 17, "GroundDGDocument", groundDG, Of<TGroundDGRoutine>},
        {R::ExemptGroundDG, 0, L::Tovik, 18, "ExemptGroundDGDocument", groundDG, Of<TGroundDGRoutine>},
        {R::TransborderDG, 0, L::Tovik, 20, "TransborderDGDocument", groundDG, Of<TGroundDGRoutine>},
    };
  }();
  return rows;
}

// The match is exact on routine and print type, except for receipts. A receipt of type 4 finds no
// row, is looked up again as type 0 and gets ordinal 23 of Vardel; an air declaration of type 3
// gets null. The second lookup cannot repeat, since it runs with type 0.
const TRoutineRow *FindRoutine(TRoutine routine, uint8_t printType) {
  for (const TRoutineRow &row : RoutineRows())
    if (row.Routine == routine && row.PrintType == printType) return &row;
  // A receipt of a type without a row of its own has the row of "any other" type.
  if (routine == TRoutine::Receipt && printType != 0) return FindRoutine(routine, 0);
  return nullptr;
}

std::vector<TArgValue> ArgumentsOf(const TRoutineRow &row, const TCallValues &v) {
  std::vector<TArgValue> args;
  args.reserve(row.Args.size());
  // The row alone sets the order and number of arguments. Strings are copied, so the list does not
  // depend on v afterwards.
  for (TArg a : row.Args) {
    switch (a) {
      case A::Db: args.emplace_back(v.Db); break;
      case A::Ini: args.emplace_back(v.Ini); break;
      case A::Shipments: args.emplace_back(v.Shipments); break;
      case A::Packages: args.emplace_back(v.Packages); break;
      case A::Danger: args.emplace_back(v.Danger); break;
      case A::Invoices: args.emplace_back(v.Invoices); break;
      case A::Countries: args.emplace_back(v.Countries); break;
      case A::Postal: args.emplace_back(v.Postal); break;
      case A::Charges: args.emplace_back(v.Charges); break;
      // Must stay a uint8_t: as a wider integer it would no longer fit the one-byte parameter and
      // the whole row would be refused.
      case A::Metric: args.emplace_back(v.Metric); break;
      case A::ShipmentId: args.emplace_back(v.ShipmentId); break;
      case A::Printer: args.emplace_back(v.Printer); break;
      case A::Zero: args.emplace_back(int32_t{0}); break;
      case A::MinusOne: args.emplace_back(int32_t{-1}); break;
      case A::ReceiptFlag: args.emplace_back(v.ReceiptFlag); break;
      case A::CODMapping: args.emplace_back(v.CODMapping); break;
      case A::Text1: args.emplace_back(v.Texts[0]); break;
      case A::Text2: args.emplace_back(v.Texts[1]); break;
      case A::Text3: args.emplace_back(v.Texts[2]); break;
      case A::Text4: args.emplace_back(v.Texts[3]); break;
    }
  }
  return args;
}

std::optional<int32_t> CallRoutine(const TRoutineRow &row, void *entry, const TCallValues &values) {
  // The temporary list lives until Invoke returns, which keeps the text pointers valid during the
  // call but not after it.
  return row.Invoke(entry, ArgumentsOf(row, values));
}

}  // namespace printing
