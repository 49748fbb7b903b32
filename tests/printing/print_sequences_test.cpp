// Which routines of which library each print operation calls, in which
// order, for the settings of each case, read from the stand-ins' journal.
#include <functional>

#include "print_test_support.h"

namespace {

using printtest::PrintTest;

// Journal heads: library, ordinal, routine.
const std::string V8 = "Vardel32F.DLL 8 Labels", V3 = "Vardel32F.DLL 3 Labels", T4 = "Tovik32A.DLL 4 Labels";
// A constant's name is the first letter of its library and the ordinal, so V6 is entry 6 of
// Vardel32F.DLL. The text must equal the journal head exactly.
const std::string V6 = "Vardel32F.DLL 6 Invoice", V1 = "Vardel32F.DLL 1 Invoice", T2 = "Tovik32A.DLL 2 Invoice";
const std::string T21 = "Tovik32A.DLL 21 ReturnsInvoice";
const std::string V7 = "Vardel32F.DLL 7 KeyEntry", V2 = "Vardel32F.DLL 2 KeyEntry", T3 = "Tovik32A.DLL 3 KeyEntry";
const std::string T24 = "Tovik32A.DLL 24 ShipmentReport";
const std::string R1 = "RLXPrn32.DLL 1 ChildLabel", R5 = "RLXPrn32.DLL 5 FreightDocument",
                  R19 = "RLXPrn32.DLL 19 ExportDeclaration";
// The same ordinal means different things in different libraries: T8 is a receipt, V8 a label.
const std::string T8 = "Tovik32A.DLL 8 ShipReceipt", V22 = "Vardel32F.DLL 22 ShipReceipt",
                  V23 = "Vardel32F.DLL 23 ShipReceipt";
const std::string T16 = "Tovik32A.DLL 16 AirDGDeclaration", T14 = "Tovik32A.DLL 14 AirDGDeclaration",
                  T17 = "Tovik32A.DLL 17 GroundDGDocument", T18 = "Tovik32A.DLL 18 ExemptGroundDGDocument",
                  T20 = "Tovik32A.DLL 20 TransborderDGDocument";

// The actions are built with the case table, before any case has its own fixture, so the table
// paths are handed over only when an action runs.
struct Tables {
  std::string ship, pack, danger, invoice;
};
using Action = std::function<void(TPrintDispatch &, const Tables &)>;

// A shipment without C.O.D. tags (those have their own test).
Action Shipment(int32_t id, bool invoice = true, int32_t copies = -1, bool cse = false, bool cc = false) {
  // Captures by value, because the action outlives this call's parameters. Both skip flags are set
  // on every run, and copies of -1 leaves the number to the Invoice Copies setting, while 1 stands
  // before a setting of 2.
  return [=](TPrintDispatch &d, const Tables &t) {
    d.SkipKeyEntryForCSE = cse;
    d.SkipKeyEntryForCC = cc;
    d.PrintShipment(t.ship, t.pack, t.danger, t.invoice, id, invoice, true, copies);
  };
}
// The id picks the kind of child: 10 is US ground, 11 US air, 12 outside the US, 13 belongs to a
// non-resident importer and 3 sends its invoice electronically. Switching off the US air invoices
// silences 11 but not 13, which still prints its two copies unless the end-of-day setting is on.
Action Child(int32_t id) {
  return [=](TPrintDispatch &d, const Tables &t) { d.PrintConsolidationChild(t.ship, t.pack, t.invoice, id); };
}
// Labels and invoices are printed as often as asked, so 2 and 3 give two labels, three invoices
// and then three freight documents. The invoices also need printInvoice and the capture setting:
// with either off none is printed, whatever the count.
Action Freight(int32_t labels, int32_t invoices, bool printInvoice, bool documents) {
  return [=](TPrintDispatch &d, const Tables &t) {
    d.PrintFreightShipment(t.ship, t.pack, t.danger, t.invoice, 20, labels, invoices, printInvoice, documents);
  };
}
// Classes 1 and 2 are international and domestic air, 3 and 4 domestic and transborder ground; 5
// is unknown and prints nothing. The exempt flag moves class 3 from entry 17 to 18.
Action DG(int32_t docClass, bool exempt = false) {
  return [=](TPrintDispatch &d, const Tables &t) {
    d.PrintDGDocuments(t.ship, t.pack, t.danger, 1, "Ann, Shipper", "Ottawa", "", "", docClass, exempt);
  };
}
// The print type picks the entry: 3, also used without a setting, gives T8, 2 gives V22, 1 and 7
// give V23, and 0 prints nothing. Unlike labels, a receipt keeps its type on a direct thermal
// printer.
Action Receipt() {
  return [](TPrintDispatch &d, const Tables &t) {
    d.PrintShipReceipt(t.ship, t.pack, t.danger, t.invoice, "C", "A", false, 1, 1);
  };
}

// The two setting lists go to Create as separate arguments. The calls are the complete journal
// expected, so an empty list means nothing may print.
struct Case {
  const char *what;
  std::vector<IniSetting> hostIni;
  std::vector<IniSetting> systemIni;
  Action print;
  std::vector<std::string> calls;
};

// Shorthand for a setting in the Printer Setup section, which most of the cases change.
IniSetting Printer(const char *key, const char *value) { return {"Printer Setup", key, value}; }

// Invoices and key-entry copies take turns until one runs out, then the rest follow: 2 and 3
// copies give V6, V7, V6, V7, V7. An electronic invoice, or one not asked for, drops the key-entry
// copy too. On a direct thermal printer the label length decides the print type, 8 giving type 1
// and 6 giving type 2. International air declarations have a floor of three, so a setting of 2
// still prints three, while domestic air prints the four it is set to.
TEST_F(PrintTest, EachOperationCallsItsRoutinesInOrder) {
  const std::vector<Case> cases = {
      // Labels, report, invoice and key-entry copies.
      {"print types 1: labels, report, one invoice, one key-entry copy", {}, {}, Shipment(1), {V8, T24, V6, V7}},
      {"invoice copies 2 and key-entry copies 3 alternate",
       {Printer("Invoice Copies", "2"), Printer("KeyEntry Copies", "3")}, {}, Shipment(1),
       {V8, T24, V6, V7, V6, V7, V7}},
      {"the copies argument stands before the setting",
       {Printer("Invoice Copies", "2"), Printer("KeyEntry Copies", "0")}, {}, Shipment(1, true, 1), {V8, T24, V6}},
      {"print types 2", {Printer("PkgPrintType", "2"), Printer("InvPrintType", "2"), Printer("KeyPrintType", "2")},
       {}, Shipment(1), {V3, T24, V1, V2}},
      {"print types 3", {Printer("PkgPrintType", "3"), Printer("InvPrintType", "3"), Printer("KeyPrintType", "3")},
       {}, Shipment(1), {T4, T24, T2, T3}},
      {"print type 4 binds nothing", {Printer("PkgPrintType", "4")}, {}, Shipment(1), {T24, V6, V7}},
      {"a return without invoice lines: the returns invoice", {}, {}, Shipment(2), {V8, T24, T21, V7}},
      {"a return with an invoice line: the invoice", {}, {}, Shipment(4), {V8, T24, V6, V7}},
      {"an electronic invoice: no paper invoice and no key-entry copy", {}, {}, Shipment(3), {V8, T24}},
      {"no invoice asked for", {}, {}, Shipment(1, false), {V8, T24}},
      {"Combined Shipment Entry: invoices without key-entry copies", {Printer("Invoice Copies", "2")}, {},
       Shipment(1, true, -1, true), {V8, T24, V6, V6}},
      {"consolidated clearance: invoices without key-entry copies", {}, {}, Shipment(1, true, -1, false, true),
       {V8, T24, V6}},
      {"printers that resolve to none print nothing",
       {Printer("PackagePrinter", "Nowhere"), Printer("ReportPrinter", "laser"), Printer("CommInvoicePrinter", "")},
       {}, Shipment(1), {V7}},
      {"Direct To Eltron, length 8: print type 1 whatever the setting",
       {Printer("PackagePrinter", "Direct To Eltron"), Printer("PkgPrintType", "3")}, {}, Shipment(1, false),
       {V8, T24}},
      {"Direct To Eltron, length 6: print type 2",
       {Printer("PackagePrinter", "Direct To Eltron"), {"Direct To Eltron Setup", "Length", "6"}}, {},
       Shipment(1, false), {V3, T24}},
      {"direct to eltron in other letters is no installed printer",
       {Printer("PackagePrinter", "direct to eltron")}, {}, Shipment(1, false), {T24}},
      // Consolidation children.
      {"a US ground child: child label and invoice", {}, {}, Child(10), {R1, V6}},
      {"a US ground child without over-label: the label routine", {Printer("RLX No Over Label", "1")}, {}, Child(10),
       {V8, V6}},
      {"a child outside the US keeps the child label", {Printer("RLX No Over Label", "1")}, {}, Child(12), {R1, V6}},
      {"a US air child with its invoices off", {}, {{"RLX", "Print Child Invoices US Air", "0"}}, Child(11), {R1}},
      {"a non-resident importer's child prints its invoice unless at end of day",
       {Printer("Invoice Copies", "2")}, {{"RLX", "Print Child Invoices US Air", "0"}}, Child(13), {R1, V6, V6}},
      {"a non-resident importer's child at end of day", {},
       {{"RLX", "Print Child Invoices US Air", "0"}, {"RLX", "Print Child EOD US Air", "1"}}, Child(13), {R1}},
      {"a child without a child-label printer", {Printer("RLXPackagePrinter", "Nowhere")}, {}, Child(10), {V6}},
      {"a child sending its invoice electronically", {}, {}, Child(3), {R1}},
      // Freight shipments.
      {"freight: labels, invoices and three freight documents", {}, {}, Freight(2, 3, true, true),
       {V8, V8, V6, V6, V6, R5, R5, R5}},
      {"freight without invoice capture", {{"Invoice", "CaptureNACBInvoice", "0"}}, {}, Freight(1, 1, true, true),
       {V8, R5, R5, R5}},
      {"freight without the freight documents", {Printer("BOL/Line Haul Summary Copies", "1")}, {},
       Freight(0, 1, false, false), {}},
      // The export declaration.
      {"export declaration: three copies on the report printer", {}, {},
       [](TPrintDispatch &d, const Tables &t) { d.PrintExportDeclaration(t.ship, t.invoice, 20); }, {R19, R19, R19}},
      // Dangerous goods.
      {"international air, print type 1: at least three declarations",
       {Printer("Laser IATA Declaration Copies", "2")}, {}, DG(1), {T16, T16, T16}},
      {"domestic air, print type 1, four copies", {Printer("Laser IATA Declaration Copies", "4")}, {}, DG(2),
       {T16, T16, T16, T16}},
      {"air, print type 2: one declaration", {Printer("IDGPrintType", "2")}, {}, DG(1), {T14}},
      {"domestic ground: at least one document", {Printer("TDG Shipping Documents Copies", "0")}, {}, DG(3), {T17}},
      {"domestic ground, exempt, two copies", {Printer("TDG Shipping Documents Copies", "2")}, {}, DG(3, true),
       {T18, T18}},
      {"transborder ground", {}, {}, DG(4), {T20}},
      {"ground documents only with print type 1", {Printer("IDGPrintType", "2")}, {}, DG(3), {}},
      {"an unknown document class", {}, {}, DG(5), {}},
      {"no document printer", {Printer("IDGDocumentPrinter", "<< none >>")}, {}, DG(1), {}},
      // Ship receipts.
      {"receipt of print type 3", {}, {}, Receipt(), {T8}},
      {"receipt of print type 2", {Printer("ShipReceiptPrintType", "2")}, {}, Receipt(), {V22}},
      {"receipt of print type 1", {Printer("ShipReceiptPrintType", "1")}, {}, Receipt(), {V23}},
      {"receipt of print type 7", {Printer("ShipReceiptPrintType", "7")}, {}, Receipt(), {V23}},
      {"receipt of print type 0", {Printer("ShipReceiptPrintType", "0")}, {}, Receipt(), {}},
      {"receipt on a direct thermal printer keeps its type",
       {Printer("ShipReceiptPrinter", "Direct To Eltron"), {"Direct To Eltron Setup", "Length", "6"}}, {}, Receipt(),
       {T8}},
      {"receipt without a printer", {Printer("ShipReceiptPrinter", "Nowhere")}, {}, Receipt(), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each case a fresh fixture, so the calls journalled by one case do not show up in the
    // next.
    TearDown();
    SetUp();
    Create(c.hostIni, c.systemIni);
    // A library that failed to load would unbind printers and make the call lists misleading. This
    // assertion ends the whole test, not just the current case.
    ASSERT_TRUE(dispatch->AllLoaded());
    c.print(*dispatch, Tables{Table("SHIPMENT"), Table("PACKAGE"), Table("DANGER"), Table("INVOICE")});
    // Compares the full list, so an extra call or a changed order fails as well as a missing one.
    EXPECT_EQ(Calls(), c.calls);
  }
}

}  // namespace
