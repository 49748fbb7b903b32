// The print step of a shipment just saved with auto-print: which labels and
// papers it gets, handed to the print dispatcher.
#include <string>

#include "config/settings.h"
#include "orders/order.h"
#include "orders/order_complete_steps.h"
#include "orders/order_print_requests.h"
#include "platform/dates.h"
#include "platform/utility.h"
#include "shipments/consolidation.h"
#include "shipments/shipment.h"

namespace {

// These readers answer off, 0 or an empty text when no settings are loaded, so the print step can
// run without testing SystemSettings itself.
bool SettingOn(const char *section, const char *key) { return SystemSettings && SystemSettings->Bool(section, key); }
int32_t SettingInt(const char *section, const char *key) {
  return SystemSettings ? SystemSettings->Int(section, key) : 0;
}
std::string SettingStr(const char *section, const char *key) {
  return SystemSettings ? SystemSettings->Str(section, key) : std::string();
}
// The result ends in a backslash because callers append the table name directly; without settings
// it is the backslash alone, giving paths such as "\SHIPMENT".
std::string Dir(bool rating) {
  if (!SystemSettings) return "\\";
  return (rating ? SystemSettings->RatingDir : SystemSettings->DataDir) + "\\";
}

bool WantsInvoice(const TShipment &s) {
  // A return leg gets an invoice only as RS 1 with courier 0, and only when its two countries do
  // not share a customs confederation.
  const bool returnKindOk =
      s.RS == 0 ||
      (s.RS == 1 && s.CARRIER == 0 && !SameCustomsConfederation(s.ShipToParty.Country, s.ShipperParty.Country));
  if (!returnKindOk || s.pkg_type == 1 || s.documents) return false;
  // For courier 0 the border alone decides; for the others the settings do, and the two countries
  // are not compared.
  if (s.CARRIER == 0) return s.ShipperParty.Country != s.ShipToParty.Country;
  return SettingOn("Invoice", "CaptureNACBInvoice") && !SettingOn("System Settings", "Section 321") &&
         !SettingOn("Invoice", "EOD NACB Invoices");
}

// "yyyy/mm/dd"
std::string SlashedDate(TDateTime date) {
  // "20240305" becomes "2024/03/05"; a text that is not eight characters long comes back
  // unchanged.
  const std::string ymd = platform::DateToYmd(date);
  if (ymd.size() != 8) return ymd;
  return ymd.substr(0, 4) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(6, 2);
}

// Trimmed and upper-cased before the comparison, so " <<None>> " counts as no printer, just as an
// empty setting does.
bool HasDGPrinter() {
  const std::string printer = util::UpperAscii(util::Trim(SettingStr("Printer Setup", "IDGDocumentPrinter")));
  return !printer.empty() && printer != "<<NONE>>";
}

}  // namespace

// Works on a shipment that already has its id, since the requests carry only that id and the table
// paths. Labels are requested first, then at most one dangerous goods request, one export
// declaration and one receipt. A shipment with RS 2 or above gets none of them.
void TOrder::PrintShipment() {
  if (!CurrentShipment) return;
  TShipment &s = *CurrentShipment;
  if (s.RS >= 2) return;
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  const std::string data = Dir(false);
  const bool printInvoice = WantsInvoice(s);
  int32_t copies = 0;
  if (printInvoice) {
    copies = SettingInt("Printer Setup", "Invoice Copies");
    // Raises the count but never lowers it: a setting of 1 gives 3 copies, a setting of 5 stays 5.
    if (s.CARRIER != 0 && s.ShipToParty.Country == "PR" && copies < 3) copies = 3;
  }

  const TPrintRequest base = PrintRequestBase(s);
  PrintRequest(LabelPrintRequest(s, printInvoice, copies));

  if (s.IDG && s.RS == 0 && HasDGPrinter()) {
    const int32_t docType = steps.DGDocumentType(s.ShipperParty.Country, s.ShipToParty.Country, s.srv_lvl);
    // The default is written into the order's own field, so a signatory already there wins and a
    // filled-in one stays for later use of the order.
    if (DGSignatory.empty())
      DGSignatory = s.ShipperParty.Contact + ", " + SettingStr("IDG", "Default Title of Signatory");
    if (DGPlaceDate.empty() && (docType == 1 || docType == 2)) DGPlaceDate = SettingStr("IDG", "Default Place");
    DGPlaceDate += "  " + SlashedDate(platform::Today());
    // One request stands for the whole shipment: the loop stops at the first package with
    // dangerous goods, and DGExempt is taken from that package.
    for (const auto &p : s.Packages) {
      if (p->DGCount() <= 0) continue;
      TPrintRequest dg = base;
      dg.What = TPrintRequest::Kind::DGDocuments;
      dg.Paths = {data + "SHIPMENT", data + "PACKAGE", data + "DANGER"};
      dg.DGSignatory = DGSignatory;
      dg.DGPlaceDate = DGPlaceDate;
      dg.DGText3 = DGText3;
      dg.DGText4 = DGText4;
      dg.DGDocType = docType;
      dg.DGExempt = p->DG_EXEMPT;
      PrintRequest(dg);
      break;
    }
  }

  if ((s.CARRIER == 1 || s.CARRIER == 2) && printInvoice && s.ShipToParty.Country == "PR") {
    // The limit applies to each line, not to the invoice total: two lines of 2000 ask for nothing,
    // nor does one of exactly 2500, while a single line of 2500.01 does. One such line is enough,
    // hence the break.
    for (const auto &line : s.InvoiceLines) {
      if (line->total_val <= 2500.0) continue;
      TPrintRequest exportDecl = base;
      exportDecl.What = TPrintRequest::Kind::ExportDeclaration;
      exportDecl.Paths = {data + "SHIPMENT", data + "INVOICE"};
      PrintRequest(exportDecl);
      break;
    }
  }

  if (WantsShipReceipt(s)) PrintRequest(ShipReceiptRequest(s));
}

TPrintRequest PrintRequestBase(const TShipment &s) {
  TPrintRequest base;
  base.ShipmentId = s.shipmentid;
  base.SkipKeyEntryForCSE = s.CSE;
  // Any courier other than 0 skips this key entry, whatever CC says.
  base.SkipKeyEntryForCC = s.CC || s.CARRIER != 0;
  return base;
}

TPrintRequest LabelPrintRequest(const TShipment &s, bool PrintInvoice, int32_t InvoiceCopies) {
  const std::string data = Dir(false);
  TPrintRequest labels = PrintRequestBase(s);
  labels.PrintInvoice = PrintInvoice;
  labels.InvoiceCopies = InvoiceCopies;
  // Tested before the courier, so a child shipment of courier 2 is still printed as a
  // ConsolidationChild, and its paths leave out DANGER.
  if (s.RLX == 1 || s.RLX == 2) {
    labels.What = TPrintRequest::Kind::ConsolidationChild;
    labels.Paths = {data + "SHIPMENT", data + "PACKAGE", data + "INVOICE"};
  } else {
    labels.What = s.CARRIER == 2 ? TPrintRequest::Kind::FreightShipment : TPrintRequest::Kind::Shipment;
    labels.Paths = {data + "SHIPMENT", data + "PACKAGE", data + "DANGER", data + "INVOICE"};
    // Depends on What being set just above; a freight shipment from CA to US keeps the flag false.
    labels.SkipCODTag = labels.What == TPrintRequest::Kind::Shipment && s.ShipperParty.Country == "CA" && s.ShipToParty.Country == "US";
  }
  return labels;
}

// The three settings are independent, but their answers are joined into one, so an RS 1 shipment
// of courier 0 with two of them on still gets a single receipt.
bool WantsShipReceipt(const TShipment &s) {
  return (s.CARRIER == 0 && SettingOn("System Settings", "Print Receipt Tramble Regular")) ||
         (s.CARRIER != 0 && SettingOn("System Settings", "Print Receipt Velmarch")) ||
         (s.RS == 1 && SettingOn("System Settings", "Print RS PRL Receipt"));
}

TPrintRequest ShipReceiptRequest(const TShipment &s) {
  const std::string data = Dir(false);
  const std::string rating = Dir(true);
  TPrintRequest receipt = PrintRequestBase(s);
  receipt.What = TPrintRequest::Kind::ShipReceipt;
  // The order of the paths matters to the dispatcher; the last two tables come from the rating
  // directory, not the data directory.
  receipt.Paths = {data + "SHIPMENT.DBF", data + "PACKAGE.DBF", data + "DANGER.DBF", data + "INVOICE",
                   rating + "COUNTRY.DBF", rating + "ADD_CHRG.DBF"};
  // The first package decides the units for the whole receipt; without packages it is not metric.
  receipt.Metric = !s.Packages.empty() && s.Packages.front()->METRIC;
  return receipt;
}
