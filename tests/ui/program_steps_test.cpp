// The program's print dispatcher: created and freed with the print step of
// the order completion, and the warning of an auto-print run without it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "orders/order_complete_steps.h"
#include "platform/host_path.h"
#include "qt_app.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "ui/program_steps.h"

namespace {

TEST(ProgramSteps, AnAutoPrintRunWithoutThePrintingLibrariesSaysSoWithoutWaiting) {
  uitest::App();
  RecordingUI ui;
  TempDir emptyProgramDir;
  // The program directory is pointed at an empty folder, so the auto-print start finds none of the
  // four libraries and lists each in one notice.
  platform::SetProgramDirForTests(emptyProgramDir.path());
  ui::CreatePrintDispatch();
  ui::RunStarting(false);
  // Checked between the two starts because both record into the same list; afterwards a notice
  // could not be traced to its call.
  EXPECT_TRUE(ui.notices.empty()) << "a run without auto-print prints nothing anyway";
  ui::RunStarting(true);
  ui::FreePrintDispatch();
  platform::SetProgramDirForTests("");
  EXPECT_TRUE(ui.boxes.empty()) << "no box that the run would wait on";
  EXPECT_EQ(ui.notices, (std::vector<std::string>{
                                "Error ...: The printing libraries could not be loaded; labels and documents will "
                                "not be printed:\r\nCannot Find Tovik32A.DLL\r\nCannot Find Vardel32F.DLL\r\n"
                                "Cannot Find Jorin32A.DLL\r\nCannot Find RLXPrn32.DLL"}));
}

TEST(ProgramSteps, TheCompletionsPrintStepPrintsThroughTheDispatcherWhileItLives) {
  uitest::App();
  RecordingUI ui;
  UseTestDatabase();
  const std::string host = BuildHost("printing/dispatch");
  // The printer setting is written before ScopedSettings is constructed on the same file.
  ASSERT_TRUE(WriteIniSettings(host + "\\TOLVARIN.INI", {{"Printer Setup", "PackagePrinter", "Direct To Eltron"}}));
  ScopedSettings settings(host + "\\TOLVARIN.INI", false);
  const std::string journal = host + "/print-journal.txt";
  // The journal is the test's only view of what was printed. The variable is removed again below
  // so that later tests in this process do not inherit it.
  setenv("ORDERS_PRINT_JOURNAL", journal.c_str(), 1);
  platform::SetProgramDirForTests(std::string(ORDERS_BINARY_DIR) + "/bin");

  TPrintRequest labels;
  labels.Paths = {host + "\\SHIPMENT", host + "\\PACKAGE", host + "\\DANGER", host + "\\INVOICE"};
  labels.ShipmentId = 1;
  labels.SkipCODTag = true;
  ui::CreatePrintDispatch();
  ui::RunStarting(true);
  OrderCompletionSteps().Print(labels);
  ui::FreePrintDispatch();
  // Same request as before, but after the dispatcher was freed. The journal must still hold one
  // line, the one from the first call.
  OrderCompletionSteps().Print(labels);  // the step without a dispatcher prints nothing

  platform::SetProgramDirForTests("");
  unsetenv("ORDERS_PRINT_JOURNAL");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.notices.empty());
  const std::string lines = ReadFile(journal);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_TRUE(lines.starts_with("Vardel32F.DLL\t8\tLabels\tdb\t")) << lines;
  // The needle ends in a newline, and the journal has just one, so this pins the end of that
  // single line.
  EXPECT_NE(lines.find("\t0\t1\t-3\terr_stat=\ttrack_no=Z100\n"), std::string::npos) << lines;
}

}  // namespace
