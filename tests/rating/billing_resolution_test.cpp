// Who pays: derived or rebuilt billing options and the parties they fill.
#include <gtest/gtest.h>

#include "rating/rating_test_host.h"
#include "rating/service_selection.h"
#include "shipments/shipment.h"

namespace {

using rating_test::Installation;

// Fills a party with values built from its name, such as THIRD-POSTAL and THIRD-TAX, so a field
// found elsewhere shows which party it came from.
void Party(TShipperInfo &p, const char *name, const char *country, const char *account) {
  p.Name = name;
  p.Country = country;
  p.Account = account;
  p.SetPostalCode(std::string(name) + "-POSTAL");
  p.Address = {name + std::string(" street"), "", ""};
  p.TaxId = std::string(name) + "-TAX";
}

// One shipment before and after ResolveBilling. Payer codes are 1 for the shipper, 2 for the
// receiver, 3 for a third party and 0 for none. On a return, code 1 stays 1 but the receiver's
// details are filled in.
struct BillingCase {
  const char *what;
  const char *billOpt;
  uint8_t freight, duties;
  const char *shipTo;
  uint8_t rs;
  const char *billToCountry;  // a third party's country, set before
  const char *expectOpt;
  uint8_t expectFreight, expectDuties;
  const char *expectBillTo, *expectDutyPayer;  // party names; "" when not filled
};

// ResolveBilling works both ways: without codes it derives them from the option, with codes it
// rebuilds the option. F/D with 0/0 becomes SDT with 1/1, while a stale PRE with 2/2 becomes COL.
// DDP with 1/0 lacks a duties payer, so it is derived again and ends as 1/2.
TEST(ResolveBilling, DerivedAndRebuiltCodes) {
  Installation host;
  const BillingCase cases[] = {
      {"F/D derives SDT", "F/D", 0, 0, "US", 0, "", "SDT", 1, 1, "SHIPPER", "SHIPPER"},
      {"DDP without duties payer is derived again", "DDP", 1, 0, "US", 0, "", "DDP", 1, 2, "SHIPPER", "RECEIVER"},
      {"P/P derives PRE", "P/P", 0, 0, "CA", 0, "", "PRE", 1, 0, "SHIPPER", ""},
      {"international 1/2 gives P/P as PRE", "", 1, 2, "US", 0, "", "PRE", 1, 2, "SHIPPER", "RECEIVER"},
      {"given codes win over a stale option", "PRE", 2, 2, "US", 0, "", "COL", 2, 2, "RECEIVER", "RECEIVER"},
      {"international 1/1 gives F/D as SDT", "", 1, 1, "US", 0, "", "SDT", 1, 1, "SHIPPER", "SHIPPER"},
      {"domestic third party in Canada keeps TPB", "", 3, 0, "CA", 0, "CA", "TPB", 3, 0, "THIRD", ""},
      {"domestic third party abroad: none", "", 3, 0, "CA", 0, "US", "", 3, 0, "THIRD", ""},
      {"domestic third party abroad, return: PRE", "", 3, 0, "CA", 1, "US", "PRE", 3, 0, "THIRD", ""},
      {"third party for freight, receiver for duties", "", 3, 2, "US", 0, "GB", "PRE", 3, 2, "THIRD",
       "RECEIVER"},
      {"return billed to the shipper bills the ship-to", "", 1, 0, "CA", 1, "", "PRE", 1, 0, "RECEIVER", ""},
      {"international return P/P: none", "", 1, 2, "GB", 1, "", "", 1, 2, "RECEIVER", "RECEIVER"},
      {"no payer, no option", "", 0, 0, "US", 0, "", "", 0, 0, "", ""},
      {"duties without freight payer: none", "", 0, 1, "US", 0, "", "", 0, 1, "", "SHIPPER"},
  };
  for (const BillingCase &c : cases) {
    SCOPED_TRACE(c.what);
    TShipment s;
    Party(s.ShipperParty, "SHIPPER", "CA", "111");
    Party(s.ShipToParty, "RECEIVER", c.shipTo, "222");
    // Without a country the bill-to party is left unfilled, so a name found there afterwards was
    // put in by ResolveBilling.
    if (*c.billToCountry) Party(s.BillToParty, "THIRD", c.billToCountry, "333");
    s.CARRIER = 1;
    s.bill_opt = c.billOpt;
    s.BILL_FRT = c.freight;
    s.BILL_DT = c.duties;
    s.RS = c.rs;
    ResolveBilling(s);
    EXPECT_EQ(s.bill_opt, c.expectOpt);
    EXPECT_EQ(s.BILL_FRT, c.expectFreight);
    EXPECT_EQ(s.BILL_DT, c.expectDuties);
    EXPECT_EQ(s.BillToParty.Name, c.expectBillTo);
    EXPECT_EQ(s.DutyPayerParty.Name, c.expectDutyPayer);
  }
}

// Both codes are 3, so the option turns on whether one account pays for both: 333 twice gives COL,
// 333 and 444 give PRE. The bill-to party must survive either way.
TEST(ResolveBilling, ThirdPartyForBothByAccount) {
  Installation host;
  for (const bool sameAccount : {true, false}) {
    TShipment s;
    Party(s.ShipperParty, "SHIPPER", "CA", "111");
    Party(s.ShipToParty, "RECEIVER", "US", "222");
    Party(s.BillToParty, "THIRD", "US", "333");
    Party(s.DutyPayerParty, "DUTIES", "US", sameAccount ? "333" : "444");
    s.BILL_FRT = s.BILL_DT = 3;
    ResolveBilling(s);
    EXPECT_EQ(s.bill_opt, sameAccount ? "COL" : "PRE");  // the bill-to in the ship-to's country
    EXPECT_EQ(s.BillToParty.Name, "THIRD");
  }
}

TEST(CopyParty, CopiesTheAddressNotTheIdentity) {
  TShipperInfo from(1), to(3);
  Party(from, "FROM", "US", "999");
  from.CustomerId = "C1";
  from.Contact = "Ann";
  from.Phone = "555";
  from.City = "Boston";
  from.Province = "MA";
  from.Fax = "556";
  // These three are set on the source so that their absence from the target proves they were left
  // out of the copy.
  from.ShipperId = "S1";
  from.Residential = true;
  from.SetNotifyEmail(1, "a@b.c");
  CopyParty(from, to);
  EXPECT_EQ(to.CustomerId, "C1");
  EXPECT_EQ(to.Name, "FROM");
  EXPECT_EQ(to.Account, "999");
  EXPECT_EQ(to.Contact, "Ann");
  EXPECT_EQ(to.Phone, "555");
  EXPECT_EQ(to.Address, from.Address);
  EXPECT_EQ(to.Country, "US");
  EXPECT_EQ(to.PostalCode, "FROM-POSTAL");
  EXPECT_EQ(to.City, "Boston");
  EXPECT_EQ(to.Province, "MA");
  EXPECT_EQ(to.Fax, "556");
  EXPECT_EQ(to.TaxId, "FROM-TAX");
  EXPECT_EQ(to.ShipperId, "");
  EXPECT_FALSE(to.Residential);
  EXPECT_EQ(to.GetNotifyEmail(1), "");
  // The target keeps the kind it was constructed with, so a copy from kind 1 does not change the
  // role of the party it fills.
  EXPECT_EQ(to.Kind, 3);
}

}  // namespace
