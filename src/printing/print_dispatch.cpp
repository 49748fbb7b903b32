// Creation and destruction of the print dispatcher, the printer indexes and
// the calls of its routines.
#include "printing/print_dispatch.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/printer_list.h"
#include "printing/print_settings.h"

using printing::TBoundRoutine;
using printing::TCallValues;
using printing::TPrintLibrary;
using printing::TRoutine;

namespace {

// The print type of a printer kind: its setting as a byte, 0 without a
// printer, and for a thermal printer driven directly the one its label
// length gives.
uint8_t PrintTypeOf(int32_t printer, const char *typeKey) {
  if (printer == -2) return 0;
  // A label length of 6 selects type 2 and any other value type 1; typeKey is not consulted for
  // this printer.
  if (printer == -3) return printing::SettingNumber("Direct To Eltron Setup", "Length") == 6 ? 2 : 1;
  return static_cast<uint8_t>(printing::PrinterSetupNumber(typeKey));
}

void LogMisfit(const printing::TRoutineRow &row) {
  platform::LogError(std::string("Print routine ") + row.Name + " of " + printing::PrintLibraryName(row.Library) +
                     ": its arguments do not fit its entry point; not called");
}

}  // namespace

TPrintDispatch::TPrintDispatch() {
  LoadLibraries();
  // If any load failed, the routines stay unbound and every printer index stays -2, so Call and
  // PrintReport return without printing.
  if (AllLoaded()) BindRoutines();
}

TPrintDispatch::~TPrintDispatch() {
  // The entry pointers in the bound routines lead into these libraries and must not be used from
  // here on.
  for (platform::DynLib &library : libraries_) library.Unload();
}

void TPrintDispatch::LoadLibraries() {
  // Every load is tried, so that the list names every library that is missing.
  for (int i = 0; i < printing::kPrintLibraryCount; ++i) {
    const std::string name = printing::PrintLibraryName(static_cast<TPrintLibrary>(i));
    // Slot i holds the library whose TPrintLibrary value is i; Bind and CallNow index by that
    // value.
    platform::DynLib &library = libraries_[i];
    if (library.LoadFromProgramDir(name)) continue;
    loadErrors_.push_back(library.NotFound()
                              ? "Cannot Find " + name
                              : "Unknown Error " + std::to_string(library.ErrorNumber()) + " Loading " + name);
    platform::LogWarning("Printing library " + name + " not loaded: " + library.Error());
  }
}

TBoundRoutine TPrintDispatch::Bind(TRoutine routine, uint8_t printType, int32_t printer) {
  TBoundRoutine bound;
  bound.Printer = printer;
  bound.Row = printing::FindRoutine(routine, printType);
  // The printer is recorded even when no routine matches the type, so the printer accessors still
  // answer while Bound() is false.
  if (!bound.Row) return bound;
  bound.Entry = libraries_[static_cast<int>(bound.Row->Library)].Ordinal(bound.Row->Ordinal);
  if (!bound.Entry)
    platform::LogWarning(std::string(printing::PrintLibraryName(bound.Row->Library)) + " has no entry point ordinal_" +
                         std::to_string(bound.Row->Ordinal) + " (" + bound.Row->Name + ")");
  return bound;
}

// Print types are worked out before the binding because each type selects the routine row; papers
// without a type setting bind with type 0. Printers and types are read once here, so later changes
// to the settings do not reach the bound routines.
void TPrintDispatch::BindRoutines() {
  const int32_t invoicePrinter = NamedPrinterIndex("CommInvoicePrinter");
  invoiceType_ = PrintTypeOf(invoicePrinter, "InvPrintType");
  const int32_t keyEntryPrinter = NamedPrinterIndex("KeyentryPrinter");
  keyEntryType_ = PrintTypeOf(keyEntryPrinter, "KeyPrintType");
  const int32_t labelPrinter = NamedPrinterIndex("PackagePrinter");
  labelType_ = PrintTypeOf(labelPrinter, "PkgPrintType");
  const int32_t returnsPrinter = NamedPrinterIndex("IntlReturnsPrinter");

  labels_ = Bind(TRoutine::Labels, labelType_, labelPrinter);
  invoice_ = Bind(TRoutine::Invoice, invoiceType_, invoicePrinter);
  keyEntry_ = Bind(TRoutine::KeyEntry, keyEntryType_, keyEntryPrinter);
  returnsInvoice_ = Bind(TRoutine::ReturnsInvoice, 0, returnsPrinter);

  // The report printer also serves freight documents and export declarations, so it must be set
  // before those are bound. The report itself is not bound here; PrintReport looks it up when
  // called.
  reportPrinter_ = NamedPrinterIndex("ReportPrinter");
  codTag_ = Bind(TRoutine::CODTag, 0, NamedPrinterIndex("codPrinter"));
  childLabel_ = Bind(TRoutine::ChildLabel, 0, NamedPrinterIndex("RLXPackagePrinter"));
  freightDocument_ = Bind(TRoutine::FreightDocument, 0, reportPrinter_);
  exportDeclaration_ = Bind(TRoutine::ExportDeclaration, 0, reportPrinter_);
}

int32_t TPrintDispatch::NamedPrinterIndex(const char *key) { return PrinterIndex(printing::PrinterSetupText(key)); }

int32_t TPrintDispatch::PrinterIndex(std::string_view name) {
  const std::vector<std::string> printers = platform::InstalledPrinters();
  // The default printer counts only when some printer is installed; with an empty list this name
  // falls through to -2.
  if (name == "Windows Default" && !printers.empty()) return -1;
  if (name == "Direct To Eltron") return -3;
  if (printers.empty()) return -2;
  // Names match exactly, case included, and the first match counts: with printers A and B, the
  // name B gives 1.
  const auto found = std::find(printers.begin(), printers.end(), name);
  return found == printers.end() ? -2 : static_cast<int32_t>(found - printers.begin());
}

TCallValues TPrintDispatch::Values(std::string_view shipPath, std::string_view packPath, std::string_view dangerPath,
                                   std::string_view invoicePath, int32_t shipmentId) const {
  TCallValues v;
  v.Db = CodeBaseHandle;
  v.Shipments = shipPath;
  v.Packages = packPath;
  v.Danger = dangerPath;
  v.Invoices = invoicePath;
  v.ShipmentId = shipmentId;
  // Without settings these fields keep their defaults. Printer is not set in this method; Call and
  // CallNow fill it in.
  if (SystemSettings) {
    v.Ini = SystemSettings->IniPath;
    v.Countries = SystemSettings->RatingDir + "\\COUNTRY";
    v.Postal = SystemSettings->RatingDir + "\\POSTAL";
    v.Metric = SystemSettings->Units == 1 ? 1 : 0;
  }
  return v;
}

void TPrintDispatch::Call(const TBoundRoutine &routine, TCallValues values) {
  // Both conditions are needed: a routine can be bound while its printer is missing, since Bind
  // does not test the printer.
  if (!routine.Bound() || routine.Printer == -2) return;
  values.Printer = routine.Printer;
  if (!printing::CallRoutine(*routine.Row, routine.Entry, values)) LogMisfit(*routine.Row);
}

std::optional<int32_t> TPrintDispatch::CallNow(TRoutine routine, uint8_t printType, int32_t printer,
                                               TCallValues values) {
  // Unlike Call, this resolves the routine every time and does not reject printer -2; the caller
  // has to check that first, as PrintReport does.
  const printing::TRoutineRow *row = printing::FindRoutine(routine, printType);
  if (!row) return std::nullopt;
  platform::DynLib &library = libraries_[static_cast<int>(row->Library)];
  if (!library.Loaded()) return std::nullopt;
  void *entry = library.Ordinal(row->Ordinal);
  if (!entry) {
    platform::LogWarning(std::string(printing::PrintLibraryName(row->Library)) + " has no entry point ordinal_" +
                         std::to_string(row->Ordinal) + " (" + row->Name + ")");
    return std::nullopt;
  }
  values.Printer = printer;
  std::optional<int32_t> answer = printing::CallRoutine(*row, entry, values);
  // An empty answer here means the arguments did not fit and nothing was called; the caller sees
  // the same nullopt as for a routine not found.
  if (!answer) LogMisfit(*row);
  return answer;
}

void TPrintDispatch::PrintReport(std::string_view shipPath, std::string_view packPath, int32_t shipmentId) {
  if (reportPrinter_ == -2) return;
  CallNow(TRoutine::Report, 0, reportPrinter_, Values(shipPath, packPath, "", "", shipmentId));
}
