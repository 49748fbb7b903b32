/*
 * Holds one process-wide provider of printer names behind a mutex.
 */
#include "platform/printer_list.h"

#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
PrinterListProvider gProvider;

}  // namespace

std::vector<std::string> InstalledPrinters() {
  PrinterListProvider provider;
  {
    // The provider is copied under the lock but called outside it, so a provider that itself calls
    // SetPrinterListProvider cannot deadlock.
    std::lock_guard<std::mutex> lock(gMutex);
    provider = gProvider;
  }
  return provider ? provider() : std::vector<std::string>{};
}

PrinterListProvider SetPrinterListProvider(PrinterListProvider provider) {
  std::lock_guard<std::mutex> lock(gMutex);
  std::swap(gProvider, provider);
  return provider;
}

}  // namespace platform
