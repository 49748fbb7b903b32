// What the dispatcher hands each routine, the C.O.D. question loop, printer
// indexes, and creation with a library missing.
#include <filesystem>

#include "print_test_support.h"

namespace {

using printtest::PrintTest;

// Builds the expected journal lines. Comparison is by exact text, so the mixed slashes in the
// paths below are part of what is checked and must not be tidied.
class PrintArguments : public PrintTest {
 protected:
  // The tab is added only once the line has text, so the first field must not be empty; here it is
  // the library name. Later empty fields keep their tab.
  std::string Line(std::initializer_list<std::string> fields) const {
    std::string line;
    for (const std::string &f : fields) line += (line.empty() ? "" : "\t") + f;
    return line;
  }
  std::string ini() const { return host + "\\TOLVARIN.INI"; }
  std::string countries() const { return host + "/ZNRT\\COUNTRY"; }
  std::string postal() const { return host + "/ZNRT\\POSTAL"; }
};

// Each journal line holds library, ordinal and routine, then the arguments as they arrived.
// Comparing the whole list also fixes the order of the calls and how many copies are made.
TEST_F(PrintArguments, EveryRoutineGetsItsArgumentsInItsOrder) {
  Create({{"Shipper Information", "UNITS", "Metric"}, {"Printer Setup", "Invoice Copies", "1"}});
  const std::string s = Table("SHIPMENT"), p = Table("PACKAGE"), d = Table("DANGER"), i = Table("INVOICE");
  // Shipment 1 gives four lines: labels, report, invoice and key-entry copy. Shipment 2 gives four
  // as well, but its invoice is the returns invoice, sent to printer 2 instead of 0.
  dispatch->PrintShipment(s, p, d, i, 1, true, true, -1);
  dispatch->PrintShipment(s, p, d, i, 2, true, true, -1);
  dispatch->PrintConsolidationChild(s, p, i, 10);
  // With no labels, no invoices and only the documents asked for, three freight documents remain.
  dispatch->PrintFreightShipment(s, p, d, i, 20, 0, 0, false, true);
  dispatch->PrintExportDeclaration(s, i, 20);
  dispatch->PrintShipReceipt(s, p, d, i, "C", "A", true, 1, 1);
  // Document class 1 gives three air declarations, while class 3 on the next line gives a single
  // ground document that takes the name but not the place or the two texts after it.
  dispatch->PrintDGDocuments(s, p, d, 1, "Ann", "Place", "T3", "T4", 1, false);
  dispatch->PrintDGDocuments(s, p, d, 1, "Ann", "Place", "T3", "T4", 3, false);
  // Printers: Laser 0 (invoices, key-entry copies, report, receipts, documents),
  // Label Printer 1 (labels, child labels), Returns Laser 2.
  const std::vector<std::string> expected = {
      Line({"Vardel32F.DLL", "8", "Labels", "db", ini(), s, p, d, i, countries(), postal(), "1", "1", "1",
            "err_stat=", "track_no=Z100"}),
      Line({"Tovik32A.DLL", "24", "ShipmentReport", "db", ini(), s, p, "1", "-1", "0"}),
      Line({"Vardel32F.DLL", "6", "Invoice", "db", ini(), s, p, i, countries(), "1", "1", "0", "0"}),
      Line({"Vardel32F.DLL", "7", "KeyEntry", "db", ini(), s, p, d, i, countries(), "1", "1", "0"}),
      Line({"Vardel32F.DLL", "8", "Labels", "db", ini(), s, p, d, i, countries(), postal(), "1", "2", "1",
            "err_stat=", "track_no=Z200"}),
      Line({"Tovik32A.DLL", "24", "ShipmentReport", "db", ini(), s, p, "2", "-1", "0"}),
      Line({"Tovik32A.DLL", "21", "ReturnsInvoice", "db", ini(), s, p, i, countries(), "1", "2", "2", "0"}),
      Line({"Vardel32F.DLL", "7", "KeyEntry", "db", ini(), s, p, d, i, countries(), "1", "2", "0"}),
      Line({"RLXPrn32.DLL", "1", "ChildLabel", "db", ini(), s, p, "1", "10"}),
      Line({"Vardel32F.DLL", "6", "Invoice", "db", ini(), s, p, i, countries(), "1", "10", "0", "0"}),
      Line({"RLXPrn32.DLL", "5", "FreightDocument", "db", ini(), s, p, i, "0", "20"}),
      Line({"RLXPrn32.DLL", "5", "FreightDocument", "db", ini(), s, p, i, "0", "20"}),
      Line({"RLXPrn32.DLL", "5", "FreightDocument", "db", ini(), s, p, i, "0", "20"}),
      Line({"RLXPrn32.DLL", "19", "ExportDeclaration", "db", ini(), s, i, "0", "20"}),
      Line({"RLXPrn32.DLL", "19", "ExportDeclaration", "db", ini(), s, i, "0", "20"}),
      Line({"RLXPrn32.DLL", "19", "ExportDeclaration", "db", ini(), s, i, "0", "20"}),
      Line({"Tovik32A.DLL", "8", "ShipReceipt", "db", ini(), s, p, d, i, "C", "A", "1", "1", "1", "0"}),
      Line({"Tovik32A.DLL", "16", "AirDGDeclaration", "db", ini(), s, p, d, "1", "0", "Ann", "Place", "T3", "T4"}),
      Line({"Tovik32A.DLL", "16", "AirDGDeclaration", "db", ini(), s, p, d, "1", "0", "Ann", "Place", "T3", "T4"}),
      Line({"Tovik32A.DLL", "16", "AirDGDeclaration", "db", ini(), s, p, d, "1", "0", "Ann", "Place", "T3", "T4"}),
      Line({"Tovik32A.DLL", "17", "GroundDGDocument", "db", ini(), s, p, d, "1", "0", "Ann"}),
  };
  EXPECT_EQ(Lines(), expected);
}

// Each setting moves a document to another entry point with its own argument list. Air declaration
// 14 takes the two numbers before the name as 0, 1, where entry 16 above takes 1, 0. Receipt 22
// gets no invoice table and none of the caller's texts. The child shipment goes to the ordinary
// label routine instead of the child label.
TEST_F(PrintArguments, TheOtherArgumentOrdersAndTheOverLabel) {
  Create({{"Printer Setup", "IDGPrintType", "2"},
          {"Printer Setup", "ShipReceiptPrintType", "2"},
          {"Printer Setup", "RLX No Over Label", "1"}});
  const std::string s = Table("SHIPMENT"), p = Table("PACKAGE"), d = Table("DANGER"), i = Table("INVOICE");
  dispatch->PrintDGDocuments(s, p, d, 1, "Ann", "Place", "T3", "T4", 2, false);
  dispatch->PrintShipReceipt(s, p, d, i, "C", "A", false, 1, 1);
  dispatch->PrintConsolidationChild(s, p, i, 11);
  // PrintConsolidationChild is given no danger table although the label routine takes one, so the
  // dispatcher supplies this path itself.
  const std::string danger = host + "/\\danger";  // the data folder's, whatever the caller has
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line({"Tovik32A.DLL", "14", "AirDGDeclaration", "db", ini(), s, p, d, "0", "1", "Ann",
                               "Place", "T3", "T4"}),
                         Line({"Vardel32F.DLL", "22", "ShipReceipt", "db", ini(), s, p, d, "1", "0"}),
                         Line({"Vardel32F.DLL", "8", "Labels", "db", ini(), s, p, danger, i, countries(), postal(),
                               "0", "11", "1", "err_stat=", "track_no=Z1100"}),
                         Line({"Vardel32F.DLL", "6", "Invoice", "db", ini(), s, p, i, countries(), "0", "11", "0",
                               "0"}),
                     }));
}

// The end of a label line shows the shipment row the routine found. Shipment 20 has a status and a
// tracking number; 99 has no row, and the line ends in "not saved" instead.
TEST_F(PrintArguments, TheLabelRoutineSeesWhatTheShipmentTableHolds) {
  Create();
  dispatch->PrintShipment(Table("SHIPMENT"), Table("PACKAGE"), Table("DANGER"), Table("INVOICE"), 20, false, true,
                          -1);
  dispatch->PrintShipment(Table("SHIPMENT"), Table("PACKAGE"), Table("DANGER"), Table("INVOICE"), 99, false, true,
                          -1);
  const std::vector<std::string> lines = Lines();
  // Without an invoice each call writes two lines, labels and then report, so the label lines are
  // 0 and 2. The assertion stops the test before a short list is indexed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].ends_with("\t20\t1\terr_stat=S\ttrack_no=Z2000")) << lines[0];
  EXPECT_TRUE(lines[2].ends_with("\t99\t1\tnot saved")) << lines[2];
}

// Two separate scripts drive a case: answers holds the tag routine's results, one per call and
// split by commas, while user holds the replies to the question boxes.
struct CODCase {
  const char *what;
  std::vector<IniSetting> ini;
  const char *answers;  // ORDERS_COD_ANSWERS, null for none
  std::deque<platform::MsgResult> user;
  bool skip;
  int tagCalls;
  std::vector<std::string> boxes;  // caption: text
};

// A routine result of 1 leads to the question, No prints the tags again and Yes ends the loop; a
// result of 0 ends it without asking. With "1,1,0" and two No replies the routine runs three times
// but only two boxes appear. Without a C.O.D. printer the routine is still called once, and the
// notice is shown with no question.
TEST_F(PrintTest, TheCODTagsAreAskedAboutUntilTheyPrintedWell) {
  const std::string notice =
      "A QOR C.O.D. Tag must be placed on each C.O.D. package.\r\n"
      "Refer to the QOR Shipper's Agreement for terms and conditions.";
  const std::string question = notice + "\r\nDid the C.O.D. tag(s) print correctly on the QOR provided forms?";
  using R = platform::MsgResult;
  const std::vector<CODCase> cases = {
      {"tagless C.O.D.: no tags, no question", {{"COD Options", "Use Tagless COD", "1"}}, "1", {}, false, 0, {}},
      {"the caller skips the tags", {}, "1", {}, true, 0, {}},
      {"printed well at once", {}, "1", {R::Yes}, false, 1, {"Confirm: " + question}},
      {"printed again after two No", {}, "1,1,1", {R::No, R::No, R::Yes}, false, 3,
       {"Confirm: " + question, "Confirm: " + question, "Confirm: " + question}},
      {"the routine answers False on the third try", {}, "1,1,0", {R::No, R::No}, false, 3,
       {"Confirm: " + question, "Confirm: " + question}},
      {"the routine answers False: no question", {}, "0", {}, false, 1, {}},
      {"no C.O.D. printer: the notice alone", {{"Printer Setup", "codPrinter", "<< none >>"}}, "1", {}, false, 1,
       {"Information: " + notice}},
  };
  for (const CODCase &c : cases) {
    SCOPED_TRACE(c.what);
    // The framework runs SetUp and TearDown once per test, so each case renews the fixture by
    // hand. TearDown comes first because SetUp has already run, and the last SetUp is matched by
    // the framework's own TearDown.
    TearDown();
    SetUp();
    if (c.answers) setenv("ORDERS_COD_ANSWERS", c.answers, 1);
    Create(c.ini);
    RecordingUI ui;
    ui.answers = c.user;
    dispatch->PrintShipment(Table("SHIPMENT"), Table("PACKAGE"), Table("DANGER"), Table("INVOICE"), 1, false, c.skip,
                            -1);
    std::vector<std::string> tags;
    // The journal also holds the labels and the report of the shipment, so only the tag lines are
    // kept.
    for (const std::string &call : Calls())
      if (call == "Jorin32A.DLL 1 CODTag") tags.push_back(call);
    EXPECT_EQ(static_cast<int>(tags.size()), c.tagCalls);
    EXPECT_EQ(ui.Shown(": "), c.boxes);
  }
}

// An index of 0 or more is the position in the installed list, -1 the Windows default, -3 direct
// thermal printing and -2 no printer. Names match by exact letter case, the two special ones
// included. The Windows default needs at least one installed printer; "Direct To Eltron" gives -3
// even with an empty list.
TEST_F(PrintTest, PrinterNamesBecomeIndexes) {
  struct Case {
    std::vector<std::string> installed;
    const char *name;
    int32_t index;
  };
  const std::vector<std::string> two = {"Laser", "Label Printer"};
  for (const Case &c : std::vector<Case>{{two, "Windows Default", -1},
                                         {two, "Direct To Eltron", -3},
                                         {two, "Label Printer", 1},
                                         {two, "Laser", 0},
                                         {two, "label printer", -2},
                                         {two, "direct to eltron", -2},
                                         {two, "Nowhere", -2},
                                         {{}, "Windows Default", -2},
                                         {{}, "Direct To Eltron", -3},
                                         {{}, "Laser", -2}}) {
    // PrinterIndex takes only the name, so the installed list reaches it through this fixture
    // member.
    printers = c.installed;
    EXPECT_EQ(TPrintDispatch::PrinterIndex(c.name), c.index) << c.name << " among " << c.installed.size();
  }
}

// Sets up two kinds of failure: Jorin32A is absent, and RLXPrn32 is present but is a text file the
// loader refuses. The other two are linked from the build's own folder.
TEST_F(PrintTest, WithALibraryMissingNothingIsBoundButReceiptsAndDocumentsStillPrint) {
  TempDir programDir;
  const std::string bin = std::string(ORDERS_BINARY_DIR) + "/bin/";
  for (const char *name : {"Tovik32A.so", "Vardel32F.so"})
    std::filesystem::create_symlink(bin + name, programDir / name);
  programDir.Write("RLXPrn32.so", "not a shared object");
  // Must come before Create, so that the new dispatcher looks for its libraries in this folder.
  platform::SetProgramDirForTests(programDir.path());
  setenv("ORDERS_COD_ANSWERS", "1", 1);
  Create({{"Printer Setup", "Invoice Copies", "1"}});

  ASSERT_EQ(dispatch->LoadErrors().size(), 2u);
  EXPECT_EQ(dispatch->LoadErrors()[0], "Cannot Find Jorin32A.DLL");
  // Only both ends are compared, leaving the error's own detail in the middle open.
  EXPECT_TRUE(dispatch->LoadErrors()[1].starts_with("Unknown Error ")) << dispatch->LoadErrors()[1];
  EXPECT_TRUE(dispatch->LoadErrors()[1].ends_with(" Loading RLXPrn32.DLL")) << dispatch->LoadErrors()[1];
  // All seven printers resolve to -2 although two libraries did load: one failed load is enough to
  // unbind them all.
  for (int32_t index : {dispatch->LabelPrinter(), dispatch->InvoicePrinter(), dispatch->KeyEntryPrinter(),
                        dispatch->ReturnsPrinter(), dispatch->ReportPrinter(), dispatch->CODPrinter(),
                        dispatch->ChildLabelPrinter()})
    EXPECT_EQ(index, -2);

  RecordingUI ui;
  const std::string s = Table("SHIPMENT"), p = Table("PACKAGE"), d = Table("DANGER"), i = Table("INVOICE");
  // The shipment, the child, the freight shipment and the export declaration print nothing. Only
  // the receipt and the class 4 document reach a routine, both in Tovik32A, which loaded.
  dispatch->PrintShipment(s, p, d, i, 1, true, false, -1);
  dispatch->PrintConsolidationChild(s, p, i, 10);
  dispatch->PrintFreightShipment(s, p, d, i, 20, 1, 1, true, true);
  dispatch->PrintExportDeclaration(s, i, 20);
  dispatch->PrintShipReceipt(s, p, d, i, "C", "A", false, 1, 1);
  dispatch->PrintDGDocuments(s, p, d, 1, "Ann", "", "", "", 4, false);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Tovik32A.DLL 8 ShipReceipt", "Tovik32A.DLL 20 TransborderDGDocument"}));
  // The tags were not skipped and the routine was set to answer 1, yet no question may appear when
  // nothing is bound.
  EXPECT_TRUE(ui.boxes.empty());
}

// Walks the whole routine table with a null second argument and default values, checking only that
// CallRoutine returns a value for every row. The trace names the library and ordinal of a row that
// fails.
TEST_F(PrintTest, EveryRowsArgumentListFitsItsEntryPoint) {
  for (const printing::TRoutineRow &row : printing::RoutineRows()) {
    SCOPED_TRACE(std::string(printing::PrintLibraryName(row.Library)) + " #" + std::to_string(row.Ordinal));
    EXPECT_TRUE(printing::CallRoutine(row, nullptr, printing::TCallValues{}).has_value());
  }
}

}  // namespace
