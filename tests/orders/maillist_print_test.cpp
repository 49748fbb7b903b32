// What the mailing-list engine prints for a shipment just saved with
// auto-print: labels of the right kind, the commercial invoice and its
// copies, the receipt, and nothing for the later return services.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "maillist_test_host.h"
#include "support/case_name.h"
#include "orders/order_complete_steps.h"

namespace {

// The shipment function changes a parcel from Canada to Canada that the test has already filled
// in, so a row states only what differs from that. The printed text ends in a space because each
// request adds one after itself.
struct PrintCase {
  const char *what;
  std::vector<IniSetting> settings;
  std::function<void(TShipment &)> shipment;
  const char *printed;  // each request: kind, invoice, copies, C.O.D. tag skipped, key-entry flags
};

void PrintTo(const PrintCase &c, std::ostream *os) { *os << c.what; }

// Rows with this setting expect 2 copies on shipping labels and rows without it expect 1; courier
// and freight requests carry 0 even with it.
const IniSetting kCopies{"Printer Setup", "Invoice Copies", "2"};

// Read "S inv1 2 cod1 00 " as labels with an invoice, 2 copies, the C.O.D. tag skipped and neither
// key-entry flag set; the first of the last two digits is the CSE flag, the second the CC flag.
const PrintCase kPrints[] = {
    {"a domestic parcel prints its labels", {kCopies}, [](TShipment &) {}, "S inv0 2 cod0 00 "},
    {"a parcel abroad prints its invoice", {kCopies}, [](TShipment &s) { s.ShipToParty.Country = "DE"; },
     "S inv1 2 cod0 00 "},
    {"Canada to the United States skips the C.O.D. tag", {kCopies},
     [](TShipment &s) { s.ShipToParty.Country = "US"; }, "S inv1 2 cod1 00 "},
    {"an envelope abroad prints no invoice", {}, [](TShipment &s) {
       s.ShipToParty.Country = "DE";
       s.pkg_type = 1;
     },
     "S inv0 1 cod0 00 "},  // the copies setting is given whether or not an invoice prints
    {"a courier parcel prints no invoice and skips key entry", {kCopies}, [](TShipment &s) {
       s.CARRIER = 1;
       s.ShipToParty.Country = "US";
     },
     "S inv0 0 cod1 01 "},
    {"freight prints freight documents", {kCopies}, [](TShipment &s) { s.CARRIER = 2; }, "F inv0 0 cod0 01 "},
    {"a consolidation child prints its child labels", {}, [](TShipment &s) {
       s.RLX = 1;
       s.CSE = true;
     },
     "C inv0 1 cod0 10 "},
    {"a print return label abroad prints its invoice", {}, [](TShipment &s) {
       s.RS = 1;
       s.ShipToParty.Country = "DE";
     },
     "S inv1 1 cod0 00 R "},  // the return-label receipt is on by default
    {"an electronic return label prints nothing", {{"System Settings", "Print RS PRL Receipt", "1"}},
     [](TShipment &s) { s.RS = 2; }, ""},
    {"the receipt follows its setting", {{"System Settings", "Print Receipt Tramble Regular", "1"}},
     [](TShipment &) {}, "S inv0 1 cod0 00 R "},
    {"a return label's receipt", {{"System Settings", "Print RS PRL Receipt", "1"}},
     [](TShipment &s) { s.RS = 1; }, "S inv0 1 cod0 00 R "},
};

class MailListPrint : public mailtest::MailListHost, public ::testing::WithParamInterface<PrintCase> {
 protected:
  // Left empty so that the base class's set-up doesn't run: the settings differ by case, and the
  // test body starts the host with them itself.
  void SetUp() override {}
};

TEST_P(MailListPrint, HandsTheDispatcherItsRequests) {
  const PrintCase &c = GetParam();
  StartHost(c.settings);
  std::string printed;
  // The steps are shared beyond this test, so a copy is kept and put back at the end. The
  // replacement refers to the local string printed and must not stay installed after the test
  // returns.
  TOrderCompletionSteps saved = OrderCompletionSteps();
  OrderCompletionSteps().Print = [&](const TPrintRequest &r) {
    const char *kinds = "CFSDXR";
    // The request's kind is used as an index, so the letters must follow the order of
    // TPrintRequest::Kind, and a new kind needs a letter here.
    printed += kinds[static_cast<int>(r.What)];
    // A receipt adds only its letter, which gives "R " after the labels' longer entry.
    if (r.What != TPrintRequest::Kind::ShipReceipt)
      printed += " inv" + std::to_string(r.PrintInvoice) + " " + std::to_string(r.InvoiceCopies) + " cod" +
                 std::to_string(r.SkipCODTag) + " " + std::to_string(r.SkipKeyEntryForCSE) +
                 std::to_string(r.SkipKeyEntryForCC);
    printed += " ";
    EXPECT_EQ(r.ShipmentId, 77);
  };
  list_->CurrentShipment = std::make_unique<TNACBShipment>();
  TShipment &s = *list_->CurrentShipment;
  // These defaults must come before the case's own function, or they would overwrite its carrier
  // and country.
  s.CARRIER = 0;
  s.shipmentid = 77;
  s.ShipperParty.Country = "CA";
  s.ShipToParty.Country = "CA";
  c.shipment(s);
  list_->PrintShipment();
  OrderCompletionSteps() = saved;
  EXPECT_EQ(printed, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, MailListPrint, ::testing::ValuesIn(kPrints),
                         [](const auto &info) { return CaseName(info.param.what); });

}  // namespace
