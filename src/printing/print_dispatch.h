#pragma once
// The one object through which the system prints. Creation loads the four
// printing libraries from the program folder (by absolute path, never through
// a search path) and, only when all four loaded, takes the printer indexes and
// print types from the settings and binds the routines they select. Each
// operation prints one kind of paper of a shipment already saved: the
// libraries read it from the host's tables named in the call.
//
// Printer indexes: 0 or more a position in the installed printer list, -1 the
// system's default printer, -3 a thermal printer driven directly, -2 none
// (nothing is printed on it). Nothing a library answers is looked at but the
// C.O.D.-tag routine's answer. Operations never fail: a paper whose routine is
// not bound or whose printer is -2 is skipped.
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dynlib.h"
#include "printing/print_library.h"

namespace printing {

// A routine bound at creation, with the printer it prints on.
struct TBoundRoutine {
  const TRoutineRow *Row = nullptr;
  void *Entry = nullptr;
  int32_t Printer = -2;
  bool Bound() const { return Row && Entry; }
};

}  // namespace printing

class TPrintDispatch {
 public:
  TPrintDispatch();
  ~TPrintDispatch();  // unloads the libraries that loaded
  TPrintDispatch(const TPrintDispatch &) = delete;
  TPrintDispatch &operator=(const TPrintDispatch &) = delete;

  // Labels, report, invoices with key-entry copies and C.O.D. tags.
  // InvoiceCopies -1: [Printer Setup] "Invoice Copies".
  void PrintShipment(std::string_view ShipPath, std::string_view PackPath, std::string_view DangerPath,
                     std::string_view InvoicePath, int32_t ShipmentId, bool PrintInvoice, bool SkipCODTag,
                     int32_t InvoiceCopies);
  void PrintConsolidationChild(std::string_view ShipPath, std::string_view PackPath, std::string_view InvoicePath,
                               int32_t ShipmentId);
  void PrintFreightShipment(std::string_view ShipPath, std::string_view PackPath, std::string_view DangerPath,
                            std::string_view InvoicePath, int32_t ShipmentId, int32_t LabelCopies,
                            int32_t InvoiceCopies, bool PrintInvoice, bool PrintFreightDocuments);
  void PrintExportDeclaration(std::string_view ShipPath, std::string_view InvoicePath, int32_t ShipmentId);
  // DocClass: 1 international air, 2 domestic air, 3 domestic ground, 4 transborder ground.
  void PrintDGDocuments(std::string_view ShipPath, std::string_view PackPath, std::string_view DangerPath,
                        int32_t ShipmentId, std::string_view Text1, std::string_view Text2, std::string_view Text3,
                        std::string_view Text4, int32_t DocClass, bool Exempt);
  void PrintShipReceipt(std::string_view ShipPath, std::string_view PackPath, std::string_view DangerPath,
                        std::string_view InvoicePath, std::string_view CountryPath, std::string_view ChargesPath,
                        bool Metric, int32_t ShipmentId, int32_t ReceiptFlag);
  void PrintReport(std::string_view ShipPath, std::string_view PackPath, int32_t ShipmentId);

  // The printer list position of a printer name (see the top of this file).
  static int32_t PrinterIndex(std::string_view Name);

  // Set by a print step before it prints a shipment and reset after: no key-entry copies.
  bool SkipKeyEntryForCSE = false;
  bool SkipKeyEntryForCC = false;

  // "Cannot Find <library>" or "Unknown Error <n> Loading <library>", one per failed load.
  const std::vector<std::string> &LoadErrors() const { return loadErrors_; }
  bool AllLoaded() const { return loadErrors_.empty(); }

  // As taken at creation, for the paper of each kind.
  int32_t LabelPrinter() const { return labels_.Printer; }
  int32_t InvoicePrinter() const { return invoice_.Printer; }
  int32_t KeyEntryPrinter() const { return keyEntry_.Printer; }
  int32_t ReturnsPrinter() const { return returnsInvoice_.Printer; }
  int32_t ReportPrinter() const { return reportPrinter_; }
  int32_t CODPrinter() const { return codTag_.Printer; }
  int32_t ChildLabelPrinter() const { return childLabel_.Printer; }
  uint8_t LabelPrintType() const { return labelType_; }
  uint8_t InvoicePrintType() const { return invoiceType_; }
  uint8_t KeyEntryPrintType() const { return keyEntryType_; }

 private:
  // The index of the printer a [Printer Setup] key names.
  static int32_t NamedPrinterIndex(const char *Key);
  void LoadLibraries();
  void BindRoutines();
  printing::TBoundRoutine Bind(printing::TRoutine Routine, uint8_t PrintType, int32_t Printer);
  // The values every call starts from: handle, INI path, the tables given.
  printing::TCallValues Values(std::string_view ShipPath, std::string_view PackPath, std::string_view DangerPath,
                               std::string_view InvoicePath, int32_t ShipmentId) const;
  // Calls a bound routine on its printer, unless it is not bound or its printer is -2.
  void Call(const printing::TBoundRoutine &Routine, printing::TCallValues Values);
  // A routine looked up by ordinal at this call; nullopt when not called.
  std::optional<int32_t> CallNow(printing::TRoutine Routine, uint8_t PrintType, int32_t Printer,
                                 printing::TCallValues Values);
  void PrintInvoiceCopies(const printing::TCallValues &Values, int32_t Copies);
  void PrintCODTags(const printing::TCallValues &Values);
  bool IsReturnWithoutInvoiceLines(std::string_view ShipPath, std::string_view InvoicePath, int32_t ShipmentId);

  std::vector<std::string> loadErrors_;
  std::array<platform::DynLib, printing::kPrintLibraryCount> libraries_;
  uint8_t labelType_ = 0, invoiceType_ = 0, keyEntryType_ = 0;
  printing::TBoundRoutine labels_, invoice_, keyEntry_, returnsInvoice_, codTag_, childLabel_, freightDocument_,
      exportDeclaration_;
  int32_t reportPrinter_ = -2;
};

// Whether the saved shipment of a carrier shipment (courier code 0) sends its
// invoice electronically (E_INV); false when the id is not in the table.
bool ShipmentIsEInvoice(std::string_view ShipPath, int32_t ShipmentId);
