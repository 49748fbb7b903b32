// The papers of consolidation children, freight shipments and exports, the
// dangerous-goods documents and the ship receipt.
#include <algorithm>

#include "printing/print_dispatch.h"
#include "printing/print_settings.h"
#include "shipments/consolidation.h"

using printing::TCallValues;
using printing::TRoutine;

namespace {

// [RLX] switches of the three classes of consolidation children.
struct TChildSwitches {
  const char *Invoices;
  const char *EndOfDay;
};
// The row index is the value ConsolidationChildClass returns, so the order is fixed: class 0 reads
// the US Ground pair, 1 the US Air pair and 2 the WW pair. Moving a row would make a class follow
// another class's switches.
const TChildSwitches kChildSwitches[3] = {
    {"Print Child Invoices US Ground", "Print Child EOD US Ground"},
    {"Print Child Invoices US Air", "Print Child EOD US Air"},
    {"Print Child Invoices WW", "Print Child EOD WW"},
};

// Without a settings object the directory part is empty, so "danger" gives "\danger".
std::string DataDirTable(const char *name) {
  return (SystemSettings ? SystemSettings->DataDir : std::string()) + "\\" + name;
}

}  // namespace

// Each copy is a separate call with the same values; a count of zero or below prints nothing.
void TPrintDispatch::PrintInvoiceCopies(const TCallValues &values, int32_t copies) {
  for (int32_t k = 0; k < copies; ++k) Call(invoice_, values);
}

// The label and the invoice are decided separately, so a child may get both, either or neither.
void TPrintDispatch::PrintConsolidationChild(std::string_view shipPath, std::string_view packPath,
                                             std::string_view invoicePath, int32_t shipmentId) {
  const int childClass = ConsolidationChildClass(shipPath, shipmentId);
  // These defaults stand for a child whose class is outside 0 to 2: its invoice prints without any
  // switch being read.
  bool invoices = true, endOfDay = false;
  if (childClass >= 0 && childClass <= 2) {
    invoices = printing::SettingOn("RLX", kChildSwitches[childClass].Invoices);
    endOfDay = printing::SettingOn("RLX", kChildSwitches[childClass].EndOfDay);
  }
  // A child label printer of -2 rules out the ordinary label too, since that one only stands in
  // for the child label.
  if (childLabel_.Printer != -2) {
    // The ordinary label takes over only with the setting on, a class other than 2 and a label
    // printer other than -2. It needs a dangerous-goods table, which the caller does not pass, so
    // the path is built from the data directory.
    if (printing::SettingOn("Printer Setup", "RLX No Over Label") && childClass != 2 && labels_.Printer != -2)
      Call(labels_, Values(shipPath, packPath, DataDirTable("danger"), invoicePath, shipmentId));
    else
      Call(childLabel_, Values(shipPath, packPath, "", invoicePath, shipmentId));
  }
  // With the invoice switch off, an importer child still gets its invoice unless the end-of-day
  // switch is on. Invoices off and end of day off prints for importer children only; invoices off
  // and end of day on prints for none.
  if (invoices || (!endOfDay && IsNonResidentImporterChild(shipPath, shipmentId))) {
    if (!ShipmentIsEInvoice(shipPath, shipmentId))
      PrintInvoiceCopies(Values(shipPath, packPath, "", invoicePath, shipmentId),
                         printing::PrinterSetupNumber("Invoice Copies"));
  }
}

void TPrintDispatch::PrintFreightShipment(std::string_view shipPath, std::string_view packPath,
                                          std::string_view dangerPath, std::string_view invoicePath,
                                          int32_t shipmentId, int32_t labelCopies, int32_t invoiceCopies,
                                          bool printInvoice, bool printFreightDocuments) {
  const TCallValues values = Values(shipPath, packPath, dangerPath, invoicePath, shipmentId);
  for (int32_t k = 0; k < labelCopies; ++k) Call(labels_, values);
  // The caller's flag and the setting must both be on; either one alone prints no invoice.
  if (printInvoice && printing::SettingOn("Invoice", "CaptureNACBInvoice")) PrintInvoiceCopies(values, invoiceCopies);
  if (printFreightDocuments) {
    const int32_t copies = printing::PrinterSetupNumber("BOL/Line Haul Summary Copies");
    for (int32_t k = 0; k < copies; ++k) Call(freightDocument_, values);
  }
}

void TPrintDispatch::PrintExportDeclaration(std::string_view shipPath, std::string_view invoicePath,
                                            int32_t shipmentId) {
  // The package and dangerous-goods paths stay empty because the export declaration's row takes
  // neither.
  const TCallValues values = Values(shipPath, "", "", invoicePath, shipmentId);
  for (int k = 0; k < 3; ++k) Call(exportDeclaration_, values);
}

void TPrintDispatch::PrintDGDocuments(std::string_view shipPath, std::string_view packPath,
                                      std::string_view dangerPath, int32_t shipmentId, std::string_view text1,
                                      std::string_view text2, std::string_view text3, std::string_view text4,
                                      int32_t docClass, bool exempt) {
  const int32_t printer = NamedPrinterIndex("IDGDocumentPrinter");
  if (printer == -2) return;
  const int32_t printType = printing::PrinterSetupNumber("IDGPrintType");
  TCallValues values = Values(shipPath, packPath, dangerPath, "", shipmentId);
  // The position in this array decides which of Text1 to Text4 a routine receives; the ground and
  // transborder rows take only the first.
  values.Texts = {std::string(text1), std::string(text2), std::string(text3), std::string(text4)};
  TRoutine routine;
  int32_t copies = 1;
  uint8_t routineType = 0;
  // Classes 1 and 2 go by air with print type 1 or 2, classes 3 and 4 by ground with print type 1
  // only. Class 3 with print type 2 therefore prints nothing.
  if ((docClass == 1 || docClass == 2) && (printType == 1 || printType == 2)) {
    routine = TRoutine::AirDG;
    routineType = static_cast<uint8_t>(printType);
    // The setting can raise the count but not lower it below three: 1 gives 3 copies, 5 gives 5.
    // Print type 2 keeps the single copy.
    if (printType == 1) copies = std::max(3, printing::PrinterSetupNumber("Laser IATA Declaration Copies"));
  } else if ((docClass == 3 || docClass == 4) && printType == 1) {
    // The exempt flag counts for class 3 only. The routine type stays 0 here because the ground
    // and transborder rows are listed under 0.
    routine = docClass == 4 ? TRoutine::TransborderDG : exempt ? TRoutine::ExemptGroundDG : TRoutine::GroundDG;
    copies = std::max(1, printing::PrinterSetupNumber("TDG Shipping Documents Copies"));
  } else {
    return;
  }
  for (int32_t k = 0; k < copies; ++k) CallNow(routine, routineType, printer, values);
}

void TPrintDispatch::PrintShipReceipt(std::string_view shipPath, std::string_view packPath,
                                      std::string_view dangerPath, std::string_view invoicePath,
                                      std::string_view countryPath, std::string_view chargesPath, bool metric,
                                      int32_t shipmentId, int32_t receiptFlag) {
  const int32_t printer = NamedPrinterIndex("ShipReceiptPrinter");
  const auto printType = static_cast<uint8_t>(printing::PrinterSetupNumber("ShipReceiptPrintType"));
  // Print type 0 means no receipt here, although FindRoutine has a receipt row under 0; that row
  // serves types without their own, such as 1 or 4.
  if (printer == -2 || printType == 0) return;
  TCallValues values = Values(shipPath, packPath, dangerPath, invoicePath, shipmentId);
  // The four values set here are read by the print type 3 receipt only; the shorter receipt rows
  // do not list them.
  values.Countries = countryPath;
  values.Charges = chargesPath;
  values.Metric = metric ? 1 : 0;
  values.ReceiptFlag = receiptFlag;
  CallNow(TRoutine::Receipt, printType, printer, values);
}
