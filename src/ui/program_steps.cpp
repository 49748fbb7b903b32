/*
 * Starts and stops the services a run leans on: the two rating engines, the printer list and the
 * print dispatcher. CreatePrintDispatch and FreePrintDispatch work as a pair around the file's two
 * globals, and RunStarting reads the dispatcher in between.
 */
#include "ui/program_steps.h"

#include <QPrinterInfo>
#include <memory>

#include "orders/order_complete_steps.h"
#include "platform/printer_list.h"
#include "platform/ui_seam.h"
#include "printing/print_dispatch.h"
#include "rating/rating_engines.h"
#include "ui/print_request.h"

namespace ui {
namespace {

// Null before CreatePrintDispatch and after FreePrintDispatch, which is why RunStarting tests it.
std::unique_ptr<TPrintDispatch> gDispatch;
platform::PrinterListProvider gPreviousPrinters;

std::vector<std::string> QtPrinters() {
  std::vector<std::string> names;
  for (const QString &name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  return names;
}

}  // namespace

void StartRatingEngines(const std::string &ratingDir) {
  StartUSRating(ratingDir);
  StartLTLRating(ratingDir);
}

void CloseRatingEngines() {
  CloseUSRating();
  CloseLTLRating();
}

void CreatePrintDispatch() {
  // The earlier provider is kept so that FreePrintDispatch can put it back.
  gPreviousPrinters = platform::SetPrinterListProvider(&QtPrinters);
  gDispatch = std::make_unique<TPrintDispatch>();
  // Looks up gDispatch at each call, so the step must not run once the dispatcher is gone.
  OrderCompletionSteps().Print = [](const TPrintRequest &request) { PrintRequest(*gDispatch, request); };
}

void FreePrintDispatch() {
  // Restored before the reset; the installed step would otherwise dereference a null gDispatch.
  OrderCompletionSteps().Print = ProgramCompletionSteps().Print;
  gDispatch.reset();
  platform::SetPrinterListProvider(std::move(gPreviousPrinters));
}

void RunStarting(bool autoPrint) {
  if (!autoPrint || !gDispatch || gDispatch->AllLoaded()) return;
  std::string errors;
  for (const std::string &error : gDispatch->LoadErrors()) errors += "\r\n" + error;
  // Shown beside the run, not waited on: an unattended run saves its shipments all the same.
  platform::UI().Notify("The printing libraries could not be loaded; labels and documents will not be printed:" +
                            errors,
                        "Error ...", platform::MsgIcon::Exclamation);
}

}  // namespace ui
