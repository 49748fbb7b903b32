#pragma once
// The printers installed on the machine, in the system's order: the Qt program
// installs a provider over its printer list, tests install a fixed list.
// Without a provider no printer is installed.
#include <functional>
#include <string>
#include <vector>

namespace platform {

using PrinterListProvider = std::function<std::vector<std::string>()>;

// The installed printers' names, asked of the provider at each call.
std::vector<std::string> InstalledPrinters();
// Installs provider (empty: none). Returns the previous one.
PrinterListProvider SetPrinterListProvider(PrinterListProvider provider);

}  // namespace platform
