// Order billing codes as the host's codes, and payer codes from a bill option.
#include <string>

#include "shipments/billing_options.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence_test_host.h"

namespace {

class BillingOptions : public persist_test::HostTest {};

// An empty expected value means that no host code fits. F/C, F/D and SDV are tried with one set of
// values each, while P/P and TPB also depend on the countries, the return flag and the payer
// codes.
TEST_F(BillingOptions, TranslateBillOption) {
  struct Case {
    const char *code;
    const char *shipper, *shipTo, *billTo;
    uint8_t rs, frt, dt;
    const char *billToAccount, *dutyAccount;
    const char *expected;
  } cases[] = {
      {"P/P", "CA", "US", "CA", 0, 1, 2, "", "", "PRE"},
      {"P/P", "CA", "CA", "CA", 1, 1, 1, "", "", "PRE"},        // a domestic return
      {"P/P", "CA", "US", "CA", 1, 1, 1, "", "", "SDT"},        // international return billed to the shipper
      {"P/P", "CA", "US", "US", 1, 1, 1, "", "", "COL"},        // ... to the ship-to
      {"P/P", "CA", "US", "GB", 1, 1, 1, "", "", ""},
      {"P/P", "DE", "FR", "DE", 1, 1, 1, "", "", ""},           // one customs union
      {"P/P", "CA", "US", "CA", 1, 1, 2, "", "", ""},
      {"F/C", "CA", "US", "", 0, 0, 0, "", "", "COL"},
      {"F/D", "CA", "US", "", 0, 0, 0, "", "", "SDT"},
      {"SDV", "CA", "US", "", 0, 0, 0, "", "", "DDP"},
      {"TPB", "CA", "CA", "CA", 0, 3, 0, "", "", "TPB"},
      {"TPB", "US", "US", "US", 0, 3, 0, "", "", "TPB"},
      {"TPB", "CA", "CA", "US", 0, 3, 0, "", "", ""},
      {"TPB", "CA", "CA", "US", 1, 3, 0, "", "", "PRE"},
      {"TPB", "DE", "FR", "FR", 1, 3, 0, "", "", "COL"},        // a return within one union
      {"TPB", "DE", "FR", "DE", 1, 3, 0, "", "", "PRE"},
      {"TPB", "CA", "US", "GB", 0, 3, 1, "", "", "PRE"},
      {"TPB", "CA", "US", "GB", 0, 2, 3, "", "", "PRE"},
      {"TPB", "CA", "US", "GB", 0, 3, 3, "A1", "B2", "PRE"},    // two third parties
      {"TPB", "CA", "US", "US", 0, 3, 3, "A1", "A1", "COL"},    // one third party at the ship-to
      {"TPB", "CA", "US", "GB", 0, 3, 3, "A1", "A1", "SDT"},
      {"TPB", "CA", "US", "GB", 0, 1, 1, "", "", ""},
      {"PRE", "CA", "US", "CA", 0, 1, 0, "", "", ""},           // already a host code
  };
  for (const Case &c : cases) {
    // The code is passed as an argument, so bill_opt stays unset.
    TShipment s;
    s.ShipperParty.Country = c.shipper;
    s.ShipToParty.Country = c.shipTo;
    s.BillToParty.Country = c.billTo;
    s.RS = c.rs;
    s.BILL_FRT = c.frt;
    s.BILL_DT = c.dt;
    s.BillToParty.Account = c.billToAccount;
    // The accounts decide when both payer codes are 3. A1 and B2 are two different payers and give
    // PRE. With A1 twice, the bill-to country counts: US, the same as the ship-to, gives COL, and
    // GB gives SDT.
    s.DutyPayerParty.Account = c.dutyAccount;
    EXPECT_EQ(TranslateBillOption(s, c.code), c.expected)
        << c.code << " " << c.shipper << ">" << c.shipTo << " bill-to " << c.billTo << " rs " << int(c.rs) << " "
        << int(c.frt) << "/" << int(c.dt);
  }
}

// DeriveBillFlags reads bill_opt and writes the normalised code back into it, along with both
// payer codes. The carrier matters too: P/P to GB gives a duty payer of 2 for carrier 0, but 0 for
// carrier 1.
TEST_F(BillingOptions, DeriveBillFlags) {
  struct Case {
    const char *option;
    uint8_t carrier;
    const char *shipTo;
    const char *normalised;
    uint8_t frt, dt;
  } cases[] = {
      {"F/D", 0, "US", "SDT", 1, 1},
      {"DDP", 0, "US", "DDP", 1, 2},
      {"P/P", 0, "GB", "PRE", 1, 2},
      {"P/P", 1, "GB", "PRE", 1, 0},
      {"XYZ", 0, "US", "", 4, 4},  // unknown: the payer codes stay
  };
  for (const Case &c : cases) {
    TShipment s;
    s.bill_opt = c.option;
    s.CARRIER = c.carrier;
    s.ShipToParty.Country = c.shipTo;
    // No known option in the table yields 4, so a 4 left afterwards shows that the field was not
    // written. That is what the XYZ row expects, although its bill_opt is emptied.
    s.BILL_FRT = s.BILL_DT = 4;
    DeriveBillFlags(s);
    EXPECT_EQ(s.bill_opt, c.normalised) << c.option;
    EXPECT_EQ(s.BILL_FRT, c.frt) << c.option;
    EXPECT_EQ(s.BILL_DT, c.dt) << c.option;
  }
}

}  // namespace
