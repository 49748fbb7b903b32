// PRO numbers: the proposal, the check and the commit to TRUCK with its
// bill-of-lading draws.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "freight_test_host.h"
#include "platform/xbase/xbase_admin.h"
#include "rules/pro_numbers.h"
#include "rules/validation_errors.h"
#include "shipments/numbering.h"
#include "shipments/shipment.h"

namespace {

using freight_test::FreightHost;
using Messages = std::vector<std::string>;

// The tests compare whole message lists, so these texts must match the check's wording exactly,
// and the order in which a case lists them is the order the check must report them in.
constexpr const char *kVelmarchAccount = "Velmarch Account must match previous PRO Number.";
constexpr const char *kJxrAccount = "QOR JXR Account must match previous PRO Number.";
constexpr const char *kCurrency = "Currency type must match previous PRO Number.";
constexpr const char *kBroker = "Broker code must match previous PRO Number.";
constexpr const char *kIncomplete = "Truck or PRO Number information is incomplete.";

// A cross-border parcel of SH1 (freight account 1234) to the sold-to party
// of the fixture's first shipment under PRO 7.
void CrossBorderParcel(TShipment &s) {
  // Shipper SH1, currency USD and broker BRK1 together are the lane of the TRUCK row
  // 9310300123400007, so a proposal for this parcel finds that row and draws nothing. Tests that
  // need a new number change the currency or the broker first.
  s.CARRIER = 1;
  s.ShipperParty.ShipperId = "SH1";
  s.NRV_ACCTNO = "1234";
  s.curr_type = "USD";
  s.cst_broker = "BRK1";
  s.ShipToParty.Country = "US";
  // These values have to equal the fixture's first shipment under PRO 7. Changing a single one, as
  // a later test does with the city, makes the commit clear ONE_SOLDTO on the row.
  TShipperInfo &so = s.SoldToParty;
  so.TaxId = "TX1";
  so.Name = "Buyer Inc";
  so.Contact = "Cy";
  so.Phone = "2065550111";
  so.SetAddress(1, "5 Market St");
  so.Country = "US";
  so.SetPostalCode("98101");
  so.City = "Seattle";
  so.Province = "WA";
}

// The same parcel in a lane of its own currency and broker.
void CrossBorderParcel(TShipment &s, const char *currency, const char *broker) {
  // The base parcel is filled first because it sets USD and BRK1 itself; the two arguments then
  // replace them.
  CrossBorderParcel(s);
  s.curr_type = currency;
  s.cst_broker = broker;
}

// Runs the check and returns its messages, also proving that its return value is true exactly when
// it added something and that each code it gives is "0". The shipment is not const because the
// check may replace TRUCK_NO when another lane has taken a proposed number.
Messages Check(TShipment &s) {
  ValidationErrors errors;
  const bool added = CheckPRONumber(s, errors);
  EXPECT_EQ(added, !errors.Empty());
  // Codes and Messages may both be null when nothing was reported, so each is tested before use
  // and a null Messages becomes an empty list.
  if (errors.Codes) {
    for (const std::string &code : *errors.Codes) EXPECT_EQ(code, "0");
  }
  return errors.Messages ? *errors.Messages : Messages{};
}

class ProNumbers : public FreightHost {
 protected:
  // What saving the shipment leaves for the sold-to comparison of later ones.
  void RecordSaved(const TShipment &s) const {
    // Appends a SHIPMENT row holding just the PRO number and the sold-to fields. Without it a
    // later order under a newly opened PRO would have no earlier shipment to be compared with.
    DATA4 t = mOpen(CodeBaseHandle, Table("SHIPMENT"), nullptr);
    const TShipperInfo &so = s.SoldToParty;
    // The chain stops at the first failure, so no field is written unless the blank record was
    // appended. The result is only expected, not asserted, so that the table is closed either way.
    const bool ok = d4appendBlank(t) == r4success && replace(t, "TRUCK_NO", s.TRUCK_NO) &&
                    replace(t, "so_taxid", so.TaxId) && replace(t, "so_name", so.Name) &&
                    replace(t, "so_contact", so.Contact) && replace(t, "so_phone", so.Phone) &&
                    replace(t, "so_addr1", so.GetAddress(1)) && replace(t, "so_country", so.Country) &&
                    replace(t, "so_postal", so.PostalCode) && replace(t, "so_city", so.City) &&
                    replace(t, "so_prov", so.Province);
    EXPECT_TRUE(ok);
    d4close(t);
  }
  std::string RowOf(const std::string &pro) const {
    for (const std::string &row : TruckRows())
      if (row.rfind(pro + "|", 0) == 0) return row;
    return "<none>";
  }
};

TEST_F(ProNumbers, OrdersTravelUnderTheirProNumbers) {
  // One row of the table drives a whole run: the order's changes, then what proposal, check and
  // commit must leave in the shipment, the counter and TRUCK. When the check is expected to fail,
  // truckNo and ltlNo are not compared, since no commit follows.
  struct Scenario {
    const char *what;
    std::function<void(TShipment &)> order;  // on top of the cross-border parcel
    int shipments = 1;                        // orders of this kind, one after the other
    bool propose = true;
    std::string proposed;   // TRUCK_NO of the last order after its proposal
    Messages messages;      // its check
    std::string truckNo;    // after its commit (no commit when the check failed)
    std::string ltlNo;
    int32_t counter;        // BOL_NUM afterwards (41 before)
    std::string row;        // the TRUCK row of its PRO number
    size_t rows;            // TRUCK rows afterwards (5 before)
  } scenarios[] = {
      {"an order's own PRO is replaced by the row of its shipper, broker and currency",
       [](TShipment &s) { s.TRUCK_NO = "ORDERPRO"; }, 1, true, "9310300123400007", {}, "9310300123400007", "", 41,
       "9310300123400007|SH1|USD|BRK1|1|", 5},
      {"a new PRO is the next bill of lading: account 1234, number 42",
       [](TShipment &s) {
         // The proposal overwrites this value. No row has the lane CAD and BRK9, so it builds
         // 93103, the account padded to six characters as 001234, and the next counter value in
         // five digits, 00042: 9310300123400042.
         s.TRUCK_NO = "ORDERPRO";
         s.curr_type = "CAD";
         s.cst_broker = "BRK9";
       },
       1, true, "9310300123400042", {}, "9310300123400042", "", 42, "9310300123400042|SH1|CAD|BRK9|1|", 6},
      {"two shipments of one shipper, broker and currency share the first one's new PRO",
       [](TShipment &s) {
         // The first order draws 42 and opens the row; the second finds that row by its lane and
         // joins it, so the counter stops at 42 and only one row is added.
         s.curr_type = "CAD";
         s.cst_broker = "BRK9";
       },
       2, true, "9310300123400042", {}, "9310300123400042", "", 42, "9310300123400042|SH1|CAD|BRK9|1|", 6},
      {"a postal-courier row takes the currency and broker of a later shipment not by the postal courier",
       [](TShipment &s) {
         // The order names its PRO itself and no proposal runs, because a proposal would look for
         // a row of this lane instead. The commit then fills USD and BRK7 into the existing row,
         // leaving the count at 5.
         s.TRUCK_NO = "9310300123400009";
         s.cst_broker = "BRK7";
       },
       1, false, "9310300123400009", {}, "9310300123400009", "", 41, "9310300123400009|SH1|USD|BRK7|1|", 5},
      {"a shipment by the postal courier opens its row without currency or broker",
       [](TShipment &s) {
         // Carrier 3 is the postal courier here. Its row keeps the currency empty and holds a
         // fixed text for the broker, so the BRK9 given by the order is not recorded.
         s.CARRIER = 3;
         s.cst_broker = "BRK9";
       },
       1, true, "9310300123400042", {}, "9310300123400042", "", 42,
       "9310300123400042|SH1||USPSMAIL - NO BROKER|1|", 6},
      {"PRO characters 6 to 11 that are not the padded account give the account message",
       [](TShipment &s) {
         // The fixture already has a row for EUR and BRK4, so the proposal takes its number
         // unseen. Only the check compares characters 6 to 11, 999999, with the padded account
         // 001234 and refuses; the counter stays at 41.
         s.curr_type = "EUR";
         s.cst_broker = "BRK4";
       },
       1, true, "9310399999900013", {kJxrAccount}, "", "", 41, "9310399999900013|SH1|EUR|BRK4|0|", 5},
      {"a PRO shorter than those characters mismatches too",
       [](TShipment &s) {
         // SHORT has five characters, so there is nothing at positions 6 to 11 to equal 001234.
         s.curr_type = "GBP";
         s.cst_broker = "BRK5";
       },
       1, true, "SHORT", {kJxrAccount}, "", "", 41, "SHORT|SH1|GBP|BRK5|0|", 5},
      {"a return service commits nothing",
       [](TShipment &s) {
         // The commit still reports success for a return, but it empties both TRUCK_NO and the
         // LTL_NO set here, and neither the counter nor the row changes.
         s.CARRIER = 2;
         s.RS = 1;
         s.LTL_NO = "OLD";
       },
       1, true, "9310300123400007", {}, "", "", 41, "9310300123400007|SH1|USD|BRK1|1|", 5},
      {"an LTL shipment with a new PRO advances the counter by two",
       [](TShipment &s) {
         // Carrier 2 needs an LTL number besides the PRO. The new PRO draws 42 and the LTL number
         // 43, both from the same counter.
         s.CARRIER = 2;
         s.curr_type = "CAD";
         s.cst_broker = "BRK9";
       },
       1, true, "9310300123400042", {}, "9310300123400042", "9310300123400043", 43,
       "9310300123400042|SH1|CAD|BRK9|1|9310300123400043", 6},
      {"an LTL shipment under a PRO in use draws its LTL number alone",
       [](TShipment &s) { s.CARRIER = 2; }, 1, true, "9310300123400007", {}, "9310300123400007",
       "9310300123400042", 42, "9310300123400007|SH1|USD|BRK1|1|9310300123400042", 5},
  };
  for (const Scenario &c : scenarios) {
    SCOPED_TRACE(c.what);
    // Rebuilds the installation for every scenario, so that each starts from counter 41 and five
    // TRUCK rows whatever the one before it committed.
    SetUp();
    for (int n = 1; n <= c.shipments; ++n) {
      TShipment s;
      CrossBorderParcel(s);
      c.order(s);
      if (c.propose) ProposePRONumber(s);
      // Orders before the last one only prepare the host: they must pass and be recorded as saved,
      // and the scenario's expected values are not applied to them.
      if (n < c.shipments) {
        EXPECT_EQ(Check(s), Messages{});
        std::string error;
        EXPECT_TRUE(CommitPRONumber(s, true, &error)) << error;
        RecordSaved(s);
        continue;
      }
      EXPECT_EQ(s.TRUCK_NO, c.proposed);
      // Returns go to the commit unchecked, so that the commit's own handling of RS is what gets
      // tested.
      const Messages found = s.RS == 0 ? Check(s) : Messages{};
      EXPECT_EQ(found, c.messages);
      if (found.empty()) {
        std::string error;
        EXPECT_TRUE(CommitPRONumber(s, true, &error)) << error;
        EXPECT_EQ(s.TRUCK_NO, c.truckNo);
        EXPECT_EQ(s.LTL_NO, c.ltlNo);
      }
    }
    EXPECT_EQ(BolCounter(), c.counter);
    EXPECT_EQ(RowOf(c.proposed), c.row);
    EXPECT_EQ(TruckRows().size(), c.rows);
  }
}

TEST_F(ProNumbers, TheCheckReportsEveryMismatchInOrder) {
  // The cases name their PRO themselves and neither propose nor commit, so a mismatch counts as
  // the order's own error and all of them can share one host.
  struct Case {
    const char *what;
    std::function<void(TShipment &)> order;
    Messages messages;
  } cases[] = {
      {"a PRO in use that fits", [](TShipment &s) { s.TRUCK_NO = "9310300123400007"; }, {}},
      {"trimmed and upper-cased first",
       [](TShipment &s) {
         // The value must become SHORT to find the fixture's GBP and BRK5 row. Currency and broker
         // then fit, which leaves the account message alone; without trimming and upper-casing it
         // would be treated as a new PRO.
         s.TRUCK_NO = " short ";
         s.curr_type = "GBP";
         s.cst_broker = "BRK5";
       },
       {kJxrAccount}},
      {"a shipper without a freight account: nothing else is tested",
       [](TShipment &s) {
         // The row belongs to SH1 and is in USD, so two more mismatches exist, but the check ends
         // once SH9 has no account on file. The message quotes the order's account, 1234.
         s.ShipperParty.ShipperId = "SH9";
         s.TRUCK_NO = "9310300123400007";
         s.curr_type = "CAD";
       },
       {"QOR JXR Account 1234 is not on file"}},
      {"another shipper's PRO",
       [](TShipment &s) {
         // The row's shipper is SH1, which gives the first message, and account 55 does not match
         // 001234 in the number, which gives the second. Currency and broker fit and stay silent.
         s.ShipperParty.ShipperId = "SH2";
         s.NRV_ACCTNO = "55";
         s.TRUCK_NO = "9310300123400007";
       },
       {kVelmarchAccount, kJxrAccount}},
      {"a freight account other than the one on file",
       [](TShipment &s) {
         s.NRV_ACCTNO = "1235";
         s.TRUCK_NO = "9310300123400007";
       },
       {kJxrAccount}},
      {"currency and broker of another PRO",
       [](TShipment &s) {
         s.TRUCK_NO = "9310300123400007";
         s.curr_type = "CAD";
         s.cst_broker = "BRK2";
       },
       {kCurrency, kBroker}},
      {"by the postal courier currency and broker are not tested",
       [](TShipment &s) {
         s.CARRIER = 3;
         s.TRUCK_NO = "9310300123400007";
         s.curr_type = "CAD";
         s.cst_broker = "BRK2";
       },
       {}},
      {"another courier to the same country is tested",
       [](TShipment &s) {
         s.CARRIER = 4;
         s.TRUCK_NO = "9310300123400007";
         s.curr_type = "CAD";
       },
       {kCurrency}},
      {"an empty PRO", [](TShipment &s) { s.TRUCK_NO = ""; }, {kIncomplete}},
      {"a new PRO without a shipper id: the account is not on file first",
       [](TShipment &s) {
         // The empty shipper id would also make the information incomplete, but the account lookup
         // comes first and ends the check.
         s.ShipperParty.ShipperId = "";
         s.TRUCK_NO = "9310300123400042";
       },
       {"QOR JXR Account 1234 is not on file"}},
      {"a new PRO without a currency",
       [](TShipment &s) {
         // No row has number 42, so there is nothing to compare with and the check asks for
         // complete information instead.
         s.TRUCK_NO = "9310300123400042";
         s.curr_type = "";
       },
       {kIncomplete}},
      {"a new PRO with a blank broker",
       [](TShipment &s) {
         s.TRUCK_NO = "9310300123400042";
         s.cst_broker = "  ";
       },
       {kIncomplete}},
      {"a new PRO by the postal courier needs neither",
       [](TShipment &s) {
         s.CARRIER = 3;
         s.TRUCK_NO = "9310300123400042";
         s.curr_type = "";
         s.cst_broker = "";
       },
       {}},
  };
  for (const Case &c : cases) {
    TShipment s;
    CrossBorderParcel(s);
    c.order(s);
    EXPECT_EQ(Check(s), c.messages) << c.what;
  }
}

TEST_F(ProNumbers, InvoiceCaptureOffAndVelmarchNBChangeTheCheck) {
  // Both settings are written together. The first check depends on invoice capture being off, the
  // second on VelmarchNB, which makes carrier 3 an ordinary courier whose currency is compared:
  // CAD against the row's USD.
  Restart({{"Invoice", "CaptureNACBInvoice", "0"}, {"System Settings", "VelmarchNB", "1"}});
  TShipment s;
  CrossBorderParcel(s);
  s.TRUCK_NO = "9310300123400042";
  s.curr_type = "";
  EXPECT_EQ(Check(s), Messages{}) << "a new PRO needs no currency without invoice capture";
  s.CARRIER = 3;
  s.TRUCK_NO = "9310300123400007";
  s.curr_type = "CAD";
  EXPECT_EQ(Check(s), Messages{kCurrency}) << "under VelmarchNB no courier is the postal one";
}

TEST_F(ProNumbers, TheSoldToFlagFollowsTheFirstShipmentUnderThePro) {
  struct Case {
    const char *what;
    std::function<void(TShipment &)> order;
    bool oneSoldTo;
    std::string row;
  } cases[] = {
      {"the first shipment's sold-to party, in any case", [](TShipment &s) { s.SoldToParty.Name = "BUYER INC"; }, true,
       "9310300123400007|SH1|USD|BRK1|1|"},
      {"another sold-to party clears the flag", [](TShipment &s) { s.SoldToParty.City = "Tacoma"; }, false,
       "9310300123400007|SH1|USD|BRK1|0|"},
  };
  for (const Case &c : cases) {
    // A commit writes the flag into the row, so each case needs the row as the fixture has it.
    SetUp();
    TShipment s;
    CrossBorderParcel(s);
    c.order(s);
    ProposePRONumber(s);
    ASSERT_TRUE(CommitPRONumber(s, true)) << c.what;
    EXPECT_EQ(s.OneSoldTo, c.oneSoldTo) << c.what;
    EXPECT_EQ(RowOf("9310300123400007"), c.row) << c.what;
  }
  SetUp();
  // This has to follow SetUp, which ends by creating the settings object from no values and would
  // discard the setting.
  Restart({{"System Settings", "VelmarchNB", "1"}});
  TShipment s;
  CrossBorderParcel(s);
  s.SoldToParty.City = "Tacoma";
  ProposePRONumber(s);
  ASSERT_TRUE(CommitPRONumber(s, true));
  EXPECT_EQ(RowOf("9310300123400007"), "9310300123400007|SH1|USD|BRK1|1|") << "VelmarchNB keeps the flag";
}

TEST_F(ProNumbers, ATableWithoutTheOptionalColumnsTakesTheRowAlone) {
  std::string err;
  // ONE_SOLDTO and LTL_NO are left out, and the new table has no rows. The PRO therefore draws 42
  // and the LTL number 43; the shipment keeps the latter although TRUCK has no column for it, and
  // TruckRows shows "-" for both columns.
  ReplaceTruckTable(
      {{"TRUCK_NO", 'C', 20, 0}, {"SHIPPER_ID", 'C', 10, 0}, {"CUR_CODE", 'C', 3, 0}, {"B_CODE", 'C', 20, 0}});
  TShipment s;
  CrossBorderParcel(s);
  s.CARRIER = 2;
  ProposePRONumber(s);
  EXPECT_EQ(s.TRUCK_NO, "9310300123400042");
  ASSERT_TRUE(CommitPRONumber(s, true, &err)) << err;
  EXPECT_EQ(s.LTL_NO, "9310300123400043");
  EXPECT_EQ(TruckRows(), Messages{"9310300123400042|SH1|USD|BRK1|-|-"});
}

TEST_F(ProNumbers, ARowOpenedMeanwhileForAnotherCurrencyIsNotJoined) {
  TShipment first, second;
  CrossBorderParcel(first);
  CrossBorderParcel(second);
  first.curr_type = "CAD";
  second.curr_type = "MXN";
  // A proposal does not advance the counter, so both orders see 42. The first commit draws it. The
  // second finds 42 on a CAD row, which its MXN order may not join, and draws 43 itself, with no
  // check in between to correct the proposal.
  ProposePRONumber(first);
  ProposePRONumber(second);
  ASSERT_EQ(first.TRUCK_NO, "9310300123400042");
  ASSERT_EQ(second.TRUCK_NO, "9310300123400042") << "both were proposed the number a new PRO would get";
  ASSERT_TRUE(CommitPRONumber(first, true));
  ASSERT_TRUE(CommitPRONumber(second, true));
  EXPECT_EQ(second.TRUCK_NO, "9310300123400043");
  EXPECT_EQ(RowOf("9310300123400042"), "9310300123400042|SH1|CAD|BRK1|1|");
  EXPECT_EQ(RowOf("9310300123400043"), "9310300123400043|SH1|MXN|BRK1|1|");
}

TEST_F(ProNumbers, AProposalAnotherLaneTookMeanwhileIsNoError) {
  TShipment cad, mxn, alsoCad;
  CrossBorderParcel(cad, "CAD", "BRK1");
  CrossBorderParcel(mxn, "MXN", "BRK1");
  CrossBorderParcel(alsoCad, "CAD", "BRK1");
  // All three proposals are made before any commit, so each order holds 42 while no row has it.
  for (TShipment *s : {&cad, &mxn, &alsoCad}) {
    ProposePRONumber(*s);
    ASSERT_EQ(s->TRUCK_NO, "9310300123400042");
  }
  ASSERT_EQ(Check(cad), Messages{});
  ASSERT_TRUE(CommitPRONumber(cad, true));
  // The check replaces the MXN order's number by a fresh proposal instead of reporting a currency
  // mismatch, since 42 came from a proposal and not from the order.
  EXPECT_EQ(Check(mxn), Messages{}) << "another lane took the number: proposed again";
  EXPECT_EQ(mxn.TRUCK_NO, "9310300123400043");
  EXPECT_EQ(Check(alsoCad), Messages{}) << "its own lane took it";
  EXPECT_EQ(alsoCad.TRUCK_NO, "9310300123400042");
  ASSERT_TRUE(CommitPRONumber(mxn, true));
  ASSERT_TRUE(CommitPRONumber(alsoCad, true));
  EXPECT_EQ(mxn.TRUCK_NO, "9310300123400043");
  EXPECT_EQ(alsoCad.TRUCK_NO, "9310300123400042");
  EXPECT_EQ(TruckRows().size(), 7u);
  // Three commits but two draws: the second CAD order joined row 42, so the counter went from 41
  // to 43 and TRUCK from five rows to seven.
  EXPECT_EQ(BolCounter(), 43);

  // A PRO the order named, on another lane's row, is the order's error.
  TShipment named;
  CrossBorderParcel(named);
  named.TRUCK_NO = "9310300123400043";
  EXPECT_EQ(Check(named), Messages{kCurrency});
}

// The bill-of-lading number of SH1's freight account 1234 and a counter value.
std::string Bol(int32_t value) { return BOLNumberText("1234", value); }

// Proposal, check and, when the check passes, commit, as the importers run them.
struct Road {
  Messages messages;
  bool committed = false;
  std::string error;
};
// When the check reports anything, the commit is skipped: committed stays false and error stays
// empty, so callers look at messages first.
Road ProposeCheckCommit(TShipment &s) {
  Road r;
  ProposePRONumber(s);
  r.messages = Check(s);
  if (r.messages.empty()) r.committed = CommitPRONumber(s, true, &r.error);
  return r;
}

TEST_F(ProNumbers, TheFirstRowOfANumberInRecordOrderIsTheOneThatCounts) {
  // The host writes more than one row for a number.
  ReplaceTruckTable();
  // The proposal searches by lane and finds the second row, while the check and the commit search
  // by number and stop at the first. That difference is what the USD order runs into.
  AddTruckRows({"9310300123400007|SH1|CAD|BRK9|1|", "9310300123400007|SH1|USD|BRK1|1|"});
  TShipment usd;
  CrossBorderParcel(usd);
  ProposePRONumber(usd);
  EXPECT_EQ(usd.TRUCK_NO, "9310300123400007") << "the lane's own row, the last";
  EXPECT_EQ(Check(usd), (Messages{kCurrency, kBroker})) << "checked against the first row";

  TShipment cad;
  CrossBorderParcel(cad, "CAD", "BRK9");
  // As LTL freight it draws 42 for LTL_NO, which the commit writes into the row it joined and so
  // reveals which of the two rows that was.
  cad.CARRIER = 2;
  const Road road = ProposeCheckCommit(cad);
  EXPECT_EQ(road.messages, Messages{});
  ASSERT_TRUE(road.committed) << road.error;
  EXPECT_EQ(cad.TRUCK_NO, "9310300123400007");
  EXPECT_EQ(TruckRows(), (Messages{"9310300123400007|SH1|CAD|BRK9|1|9310300123400042",
                                   "9310300123400007|SH1|USD|BRK1|1|"}))
      << "the first row takes the LTL number";

  std::string error;
  // The commit is asked for although the check failed. It sees that the first row of the number
  // belongs to CAD and BRK9, so it opens a third row under a number of its own, 43.
  ASSERT_TRUE(CommitPRONumber(usd, true, &error)) << error;
  EXPECT_EQ(usd.TRUCK_NO, "9310300123400043") << "a first row of another lane is not joined";
  EXPECT_EQ(TruckRows().size(), 3u);
}

TEST_F(ProNumbers, AReseededCounterOpensANumberThatNoRowHas) {
  // Another lane of the same account holds the first number of every block a
  // reseed can start.
  std::vector<std::string> used;
  // Fills 99 rows with the serials 1, 1001, 2001 up to 98001, so whichever block the counter moves
  // to, its first number is taken.
  for (int32_t block = 0; block <= 98; ++block) used.push_back(Bol(block * 1000 + 1) + "|SH1|EUR|BRK4|0|");
  AddTruckRows(used);
  SetBolCounter(4999);
  TShipment s;
  CrossBorderParcel(s, "CAD", "BRK9");
  ProposePRONumber(s);
  // The new block is not known beforehand, so the counter is read back and the expected numbers
  // are built from it. With 7000, for example, the proposal is 07001, which an old row has, and
  // the commit moves on to 07002.
  const int32_t seeded = BolCounter();
  ASSERT_EQ(seeded % 1000, 0) << seeded;
  EXPECT_EQ(s.TRUCK_NO, Bol(seeded + 1)) << "proposed a number an old row has";
  EXPECT_EQ(Check(s), Messages{}) << "which is not this order's error";
  std::string error;
  ASSERT_TRUE(CommitPRONumber(s, true, &error)) << error;
  EXPECT_EQ(s.TRUCK_NO, Bol(seeded + 2));
  EXPECT_EQ(BolCounter(), seeded + 2);

  TShipment next;
  CrossBorderParcel(next, "CAD", "BRK9");
  const Road road = ProposeCheckCommit(next);
  EXPECT_EQ(road.messages, Messages{});
  EXPECT_TRUE(road.committed) << road.error;
  EXPECT_EQ(next.TRUCK_NO, Bol(seeded + 2)) << "the lane's next order travels under it";
  std::set<std::string> numbers;
  for (const std::string &row : TruckRows())
    EXPECT_TRUE(numbers.insert(freight_test::RowFields(row)[0]).second) << "a number on two rows: " << row;
  // Five fixture rows, the 99 added ones and the single row opened here; the second order joined
  // that row and added none.
  EXPECT_EQ(numbers.size(), 5u + 99u + 1u);
}

TEST_F(ProNumbers, ValuesLongerThanTheirColumnsAreRefused) {
  struct Case {
    const char *what;
    std::function<void(TShipment &)> order;
    Messages messages;
  } cases[] = {
      {"a twelve-character freight account, and the PRO it would give",
       [](TShipment &s) {
         // The PRO would be 5 + 12 + 5 = 22 characters, so both the account and the number are too
         // long for their columns. CAD is needed because the parcel's own lane would be proposed
         // the existing PRO 7.
         s.NRV_ACCTNO = "ABCDEFGHIJKL";
         s.curr_type = "CAD";
       },
       {"JXR Account number has 12 characters; NRV_ACCTNO holds 10.",
        "Truck or PRO number has 22 characters; TRUCK_NO holds 20."}},
      {"a broker of 25 characters", [](TShipment &s) { s.cst_broker = "BROKER-OF-25-CHARACTERS-X"; },
       {"Customs broker has 25 characters; B_CODE holds 20."}},
      {"by the postal courier, which records no broker, it may be as long as it is",
       [](TShipment &s) {
         s.CARRIER = 3;
         s.cst_broker = "BROKER-OF-25-CHARACTERS-X";
       },
       {}},
  };
  for (const Case &c : cases) {
    TShipment s;
    CrossBorderParcel(s);
    c.order(s);
    ProposePRONumber(s);
    EXPECT_EQ(Check(s), c.messages) << c.what;
  }
  EXPECT_EQ(BolCounter(), 41) << "nothing drawn";
  EXPECT_EQ(TruckRows().size(), 5u);
}

TEST_F(ProNumbers, TheLongestValuesKeepTheirSerialAndTheirLane) {
  // The account on file has to change along with the order's, or the check would report that they
  // differ.
  SetField("NRV", "SHIPPER_ID", "SH1", "NRV_ACCTNO", "ABCDEFGHIJ");
  const std::string broker = "BROKER-OF-20-CHARS-X";
  // Everything is exactly as long as its column: the PRO is 5 + 10 + 5 = 20 characters and so is
  // the broker. The second order must find the first one's row by that full broker; if the lookup
  // failed, it would draw 43.
  for (int n = 0; n < 2; ++n) {
    TShipment s;
    CrossBorderParcel(s);
    s.NRV_ACCTNO = "ABCDEFGHIJ";
    s.cst_broker = broker;
    const Road road = ProposeCheckCommit(s);
    EXPECT_EQ(road.messages, Messages{}) << "order " << n;
    EXPECT_TRUE(road.committed) << road.error;
    EXPECT_EQ(s.TRUCK_NO, "93103ABCDEFGHIJ00042") << "order " << n;
    RecordSaved(s);
  }
  EXPECT_EQ(RowOf("93103ABCDEFGHIJ00042"), "93103ABCDEFGHIJ00042|SH1|USD|" + broker + "|1|");
  EXPECT_EQ(TruckRows().size(), 6u);

  // A counter past five digits would give a PRO that TRUCK_NO cuts: refused,
  // by the check and by a commit asked all the same.
  SetBolCounter(123456);
  TShipment s;
  // A lane without a row forces a new number. The serial 123457 has six digits, so the PRO comes
  // to 5 + 10 + 6 = 21 characters.
  CrossBorderParcel(s, "CAD", "BRK1");
  s.NRV_ACCTNO = "ABCDEFGHIJ";
  ProposePRONumber(s);
  EXPECT_EQ(Check(s), Messages{"Truck or PRO number has 21 characters; TRUCK_NO holds 20."});
  std::string error;
  EXPECT_FALSE(CommitPRONumber(s, true, &error));
  EXPECT_EQ(error, "The number 93103ABCDEFGHIJ123457 does not fit TRUCK_NO.");
  // A refused commit also empties the proposed number, so the shipment does not keep one that
  // TRUCK never recorded.
  EXPECT_EQ(s.TRUCK_NO, "");
  EXPECT_EQ(TruckRows().size(), 6u);
}

// Holds a record lock from a handle of its own, as another workstation would.
class HeldLock {
 public:
  HeldLock(const std::string &path, const char *tag, const char *key, long recno)
      : t_(mOpen(CodeBaseHandle, path, tag)) {
    // With a key the record is sought on the tag and recno is ignored; with a null key the record
    // number is used. The lock is tried only once the record was found.
    ok_ = (key ? d4seek(t_, key) : d4go(t_, recno)) == r4success && d4lock(t_, d4recNo(t_)) == r4success;
  }
  ~HeldLock() {
    d4unlock(t_);
    d4close(t_);
  }
  // To be asserted before the commit under test, which would otherwise run against a record nobody
  // holds.
  bool ok() const { return ok_; }

 private:
  DATA4 t_;
  bool ok_ = false;
};

TEST_F(ProNumbers, ALockNotHadFailsTheCommitWithoutAnyNumber) {
  // A short wait keeps the commits that must fail from holding up the run; the longer wait is put
  // back further down.
  xbase::SetLockWaitMs(100);
  {
    HeldLock row(Table("TRUCK"), nullptr, nullptr, 1);
    ASSERT_TRUE(row.ok());
    TShipment s;
    CrossBorderParcel(s);
    // As LTL freight under a PRO in use, the order draws its LTL number before it needs the row.
    // That draw is spent when the row lock fails, which is why the counter is expected at 42
    // later.
    s.CARRIER = 2;
    ProposePRONumber(s);
    std::string error;
    EXPECT_FALSE(CommitPRONumber(s, true, &error));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_EQ(s.TRUCK_NO, "");
    EXPECT_EQ(s.LTL_NO, "");
    EXPECT_EQ(RowOf("9310300123400007"), "9310300123400007|SH1|USD|BRK1|1|");
  }
  {
    HeldLock counter(Table("SHIPPER"), "MAIN", "T", 0);
    ASSERT_TRUE(counter.ok());
    TShipment s;
    CrossBorderParcel(s);
    // CAD has no row, so the commit must draw from the counter record held here. It fails at the
    // draw, before any row is appended.
    s.curr_type = "CAD";
    s.TRUCK_NO = "9310300123400042";
    std::string error;
    EXPECT_FALSE(CommitPRONumber(s, true, &error));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_EQ(s.TRUCK_NO, "");
    EXPECT_EQ(TruckRows().size(), 5u) << "no row without its number";
  }
  xbase::SetLockWaitMs(2000);
  EXPECT_EQ(BolCounter(), 42) << "the LTL number drawn before the row lock failed is not issued again";
  std::remove((dir + "/TRUCK.DBF").c_str());
  TShipment s;
  CrossBorderParcel(s);
  // The number is set by hand, so the commit is the first step to need the table that was just
  // removed.
  s.TRUCK_NO = "9310300123400007";
  std::string error;
  EXPECT_FALSE(CommitPRONumber(s, true, &error));
  EXPECT_NE(error.find("TRUCK"), std::string::npos) << error;
}

// A TRUCK table this program may not write is said to be read-only, not locked.
TEST_F(ProNumbers, ATruckTableThatCannotBeWrittenIsSaidToBeReadOnly) {
  // The child process may run as another user, who must be able to enter this folder to read the
  // tables.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  for (const char *file : {"/TRUCK.DBF", "/TRUCK.CDX"}) chmod((dir + file).c_str(), 0444);
  // Root writes anything: the commit runs as nobody, who may only read.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group is given up before the user, because a process that is no longer root may not
    // change its group. Without root nothing has to change, since the 0444 mode already stops the
    // owner from writing.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    if (access((dir + "/TRUCK.DBF").c_str(), R_OK) != 0) _exit(3);
    TShipment s;
    CrossBorderParcel(s);
    s.TRUCK_NO = "9310300123400007";
    std::string error;
    const bool said = !CommitPRONumber(s, true, &error) && error.find("read-only") != std::string::npos &&
                      error.find("locked") == std::string::npos;
    // The result travels as an exit code because a test failure recorded in the child would not
    // reach the parent. _exit also keeps the child from running the fixture's teardown and the
    // rest of the test program.
    _exit(said ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Code 3 means the child could not even read the table, which says nothing about the message, so
  // the test is skipped. Codes 1 and 2 fail it below.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the test folder cannot be read by another user here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
