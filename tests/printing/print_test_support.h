#pragma once
// A print dispatcher over the stand-in libraries of the build, on a small
// host installation (tests/fixtures/printing/dispatch) with a printer list
// of the test's own, and the print journal it leaves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_path.h"
#include "platform/printer_list.h"
#include "printing/print_dispatch.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace printtest {

// Positions 0 to 3 of the printer list.
inline std::vector<std::string> kPrinters = {"Laser", "Label Printer", "Returns Laser", "COD Printer"};

inline std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    host = BuildHost("printing/dispatch");
    ASSERT_FALSE(host.empty());
    ASSERT_TRUE(PointFoldersAtHost(host));
    journal = host + "/print-journal.txt";
    setenv("ORDERS_PRINT_JOURNAL", journal.c_str(), 1);
    unsetenv("ORDERS_COD_ANSWERS");
    platform::SetProgramDirForTests(std::string(ORDERS_BINARY_DIR) + "/bin");
    previousPrinters = platform::SetPrinterListProvider([this] { return printers; });
  }
  void TearDown() override {
    dispatch.reset();
    settings.reset();
    platform::SetPrinterListProvider(previousPrinters);
    platform::SetProgramDirForTests("");
    unsetenv("ORDERS_PRINT_JOURNAL");
    unsetenv("ORDERS_COD_ANSWERS");
  }

  // Writes the settings, then creates the settings object and the dispatcher.
  void Create(const std::vector<IniSetting> &hostIni = {}, const std::vector<IniSetting> &systemIni = {}) {
    ASSERT_TRUE(WriteIniSettings(host + "\\TOLVARIN.INI", hostIni));
    ASSERT_TRUE(WriteIniSettings(host + "/TVSystem.ini", systemIni));
    settings = std::make_unique<ScopedSettings>(host + "\\TOLVARIN.INI", false);
    dispatch = std::make_unique<TPrintDispatch>();
  }

  std::string Table(const char *name) const { return host + "\\" + name; }
  std::vector<std::string> Lines() const { return SplitLines(ReadFile(journal)); }
  // Each call as library, ordinal and routine.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const std::string &line : Lines()) {
      size_t end = line.find('\t');
      end = line.find('\t', end + 1);
      end = line.find('\t', end + 1);
      std::string head = line.substr(0, end);
      for (char &c : head)
        if (c == '\t') c = ' ';
      calls.push_back(head);
    }
    return calls;
  }

  std::string host, journal;
  std::vector<std::string> printers = kPrinters;
  platform::PrinterListProvider previousPrinters;
  std::unique_ptr<ScopedSettings> settings;
  std::unique_ptr<TPrintDispatch> dispatch;
};

}  // namespace printtest
