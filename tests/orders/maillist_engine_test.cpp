// Mailing-list runs over an installation: each list line, customer id,
// customer record or ODBC row becomes one saved shipment (or a dropped
// error), counted, printed with auto-print, with the steps of other units
// stood in for by the test.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "maillist_test_host.h"
#include "orders/order_complete_steps.h"
#include "support/recording_ui.h"
#include "support/scripted_dialogs.h"
#include "support/sqlite_file.h"

namespace {

// The steps in use while it lives; restored afterwards.
class ScopedSteps {
 public:
  // OrderCompletionSteps() gives a reference to the one shared table of steps. The copy taken here
  // is assigned back at the end, so what a test replaces does not reach the next test.
  ScopedSteps() : saved_(OrderCompletionSteps()) {}
  ~ScopedSteps() { OrderCompletionSteps() = saved_; }

 private:
  TOrderCompletionSteps saved_;
};

// One SHIPMENT row as the tests compare it. The status comes from ERR_STAT: "I" after an import,
// "E" for an error and blank after auto-print; the message comes from ERR_CODE.
struct Saved {
  int32_t id;
  std::string status, message, customer, name;
  TDateTime release;
};

// SetUp starts an installation and replaces the steps that would need tables it does not have. Run
// processes a list and returns the saved rows as a short text, while printed_, afterSave_ and ui_
// record the effects outside the table. Tests override single steps after SetUp, and steps_ puts
// all of them back when the fixture goes.
class MailListRun : public mailtest::MailListHost {
 protected:
  void SetUp() override {
    MailListHost::SetUp();
    Restart({});
    TOrderCompletionSteps &s = OrderCompletionSteps();
    // A customer in "BAD CITY" breaks a rule.
    s.ValidateParcel = [](TShipment &sh, TRuleMessages &found) {
      // Compared in capitals because the text of a list line is upper-cased before the rules see
      // it: "Bad City" in the MLS list below arrives as "BAD CITY".
      if (sh.ShipToParty.City == "BAD CITY") {
        found.Messages.push_back("Bad city");
        found.Codes.push_back("-1");
      }
    };
    // The other couriers' rules have a test of their own; here they find nothing.
    s.ValidateCrossBorder = [](TShipment &, TRuleMessages &, bool) {};
    // The installation has no postal table: every ship-to postal code is known.
    s.ValidateShipToPostal = [](TShipment &, TRuleMessages &) { return false; };
    s.CountryAllowsEInvoice = [](std::string_view) { return false; };
    // The installation has no zone charts: the service a list row maps stays as mapped.
    s.SelectAvailableService = [](TShipment &) {};
    s.Print = [this](const TPrintRequest &r) { printed_.push_back(r); };
    s.AfterShipmentSaved = [this](std::string_view, std::string_view, int32_t id, int64_t) { afterSave_.push_back(id); };
  }

  // A fresh installation with the plain default shipment.
  void Restart(const std::vector<IniSetting> &settings) {
    StartHost(settings);
    SaveDefault();
    // Emptied first, so that NewRows returns every row already in the table; their ids are then
    // noted and left out from here on.
    fixtureRows_.clear();
    for (const Saved &r : NewRows()) fixtureRows_.insert(r.id);
  }
  // SHIPMENT rows written by the run, in id order.
  std::vector<Saved> NewRows() {
    std::vector<Saved> rows;
    // The table is opened with its SHIPMENTID tag, which makes d4top and d4skip walk in id order
    // and not in the order of the records. Tests rely on this when they match rows[0], rows[1] and
    // so on to the lines of a list.
    DATA4 t = mOpen(CodeBaseHandle, Path("SHIPMENT"), "SHIPMENTID");
    for (int rc = d4top(t); rc == r4success; rc = d4skip(t, 1)) {
      const int32_t id = lfetch(t, "shipmentid");
      if (fixtureRows_.count(id)) continue;
      rows.push_back({id, fetch(t, "err_stat"), fetch(t, "err_code"), fetch(t, "st_custid"), fetch(t, "st_name"),
                      dtfetch(t, "rele_date")});
    }
    d4close(t);
    return rows;
  }
  std::string Run(const std::string &name, const std::string &bytes) {
    // The first argument tells a list file (true) from a mapping file (false, used by the map
    // tests further down).
    list_->Run(true, WriteList(name, bytes), Path("DEFAULT.SHP"));
    std::string out;
    // Each row becomes "status:customer " with an underscore for a blank status, so an imported C1
    // followed by a printed C4 would read "I:C1 _:C4 ". Rows of earlier runs since the last
    // Restart are included.
    for (const Saved &r : NewRows()) out += (r.status.empty() ? "_" : r.status) + ":" + r.customer + " ";
    return out;
  }

  std::set<int32_t> fixtureRows_;
  ScopedSteps steps_;
  RecordingUI ui_;
  std::vector<TPrintRequest> printed_;
  std::vector<int32_t> afterSave_;
};

// Five lines for four records: two good customers, one whose city breaks the rule, one of version
// 0 and an H line that is no customer. The many commas keep city, province and country in their
// fixed places.
const char *kMls =
    "M,2,C1,,Good One,,,,1 Main St,,,M5V 2T6,Toronto,ON,,,,,,,,,,,,,,,,CA,\r\n"
    "H,2,NOT,A,CUSTOMER\r\n"
    "M,2,C2,,Bad One,,,,2 Main St,,,M5V 2T6,Bad City,ON,,,,,,,,,,,,,,,,CA,\r\n"
    "M,0,C3,,Version Zero\r\n"
    "M,2,C4,,Good Two,,,,4 Main St,,,K1P 5K7,Ottawa,ON,,,,,,,,,,,,,,,,CA,\r\n";

TEST_F(MailListRun, AnMLSFileSavesOneShipmentPerCustomerLine) {
  // The third entry has no customer, because the version 0 line takes nothing from its fields.
  EXPECT_EQ(Run("list.mls", kMls), "I:C1 E:C2 I: I:C4 ");
  // The H line is not counted. A record in error counts in both numbers, so processed_ minus
  // errors_ is what went through.
  EXPECT_EQ(processed_, 4);
  EXPECT_EQ(errors_, 1);
  const std::vector<Saved> rows = NewRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].message, "Bad city");
  EXPECT_EQ(rows[0].name, "GOOD ONE");
  EXPECT_EQ(rows[2].name, "");  // VERSION 0: the default shipment as it stands
  EXPECT_TRUE(printed_.empty());
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_GE(ui_.events, 5);  // one for every line, skipped ones too
}

TEST_F(MailListRun, WithoutSavingErrorsAFailedRecordIsCountedOnly) {
  list_->DiscardErrors = true;
  // Same counts as when errors are saved, but the row of C2 is missing.
  EXPECT_EQ(Run("list.MLS", kMls), "I:C1 I: I:C4 ");
  EXPECT_EQ(processed_, 4);
  EXPECT_EQ(errors_, 1);
}

TEST_F(MailListRun, AutoPrintPrintsEverySavedShipmentButNotErrorsOrFailedSaves) {
  list_->AutoPrint = true;
  TOrderCompletionSteps &s = OrderCompletionSteps();
  // Holds the step in use before it is replaced, so the wrapper can pass the other customers on to
  // it. For C4 the && stops before the save, and no row is written.
  const auto save = s.SaveShipment;
  s.SaveShipment = [save](TShipment &sh, std::string_view dir) {
    return sh.ShipToParty.CustomerId != "C4" && save(sh, dir);
  };
  EXPECT_EQ(Run("list.MLS", kMls), "_:C1 E:C2 _: ");
  EXPECT_EQ(processed_, 4);
  EXPECT_EQ(errors_, 2);  // the rule broken by C2 and the save refused for C4
  // The rows are C1, the error of C2 and the version 0 shipment. Hence rows[0] and rows[2] are the
  // ones expected in print, and the step after saving must have seen the same two.
  const std::vector<Saved> rows = NewRows();
  ASSERT_EQ(printed_.size(), 2u);
  EXPECT_EQ(printed_[0].ShipmentId, rows[0].id);
  EXPECT_EQ(printed_[0].What, TPrintRequest::Kind::Shipment);
  EXPECT_EQ(printed_[1].ShipmentId, rows[2].id);
  EXPECT_EQ(afterSave_, (std::vector<int32_t>{rows[0].id, rows[2].id}));
}

TEST_F(MailListRun, AnSLSFileSeeksEveryIdOfItsLines) {
  // The id is the text before the first comma and has to match in full: C10 is only the beginning
  // of C100, so its row carries no customer. The blank line is not counted, and the last line ends
  // without a carriage return.
  EXPECT_EQ(Run("ids.SLS", "C100\r\nC10,prefix only\r\n\r\nC200\n"), "I:C100 I: I:C200 ");
  EXPECT_EQ(processed_, 3);
  EXPECT_EQ(errors_, 0);
  // The name comes from the customer table and keeps its case, unlike text taken from an MLS line.
  EXPECT_EQ(NewRows()[0].name, "Maple Foods");
}

TEST_F(MailListRun, AListOfAnotherKindIsIgnored) {
  EXPECT_EQ(Run("list.TXT", kMls), "");
  EXPECT_EQ(processed_, 0);
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(MailListRun, TheDateDialogIsAskedAgainOnlyForAnotherGroupOfReturnKinds) {
  // The dialog hands out these dates one after another, so a release date tells which showing of
  // the dialog it came from.
  ScriptedDialogs dialogs({46001, 46002, 46003});
  // The kind of each record stands in for a default shipment of that kind.
  OrderCompletionSteps().ResolveBilling = [](TShipment &sh) {
    // The customer is looked up in ShipperParty, because on a return the customer of the list is
    // the one who ships. An id that is not in the map would throw.
    const std::map<std::string, uint8_t> kinds = {{"C1", 1}, {"C2", 2}, {"C3", 4}, {"C4", 5}, {"C5", 3}};
    sh.RS = kinds.at(sh.ShipperParty.CustomerId);
  };
  SaveDefault([](TShipment &s) { s.RS = 1; });
  Run("list.MLS",
      "M,2,C1,,A\nM,2,C2,,B\nM,2,C3,,C\nM,2,C4,,D\nM,2,C5,,E\n");
  // Kinds 1 and 2 share one answer, 4 and 5 share the next, and 3 has its own. Five records
  // therefore bring up three dialogs, and each date is kept until the group changes.
  EXPECT_EQ(dialogs.modes, (std::vector<int>{1, 4, 3}));
  std::vector<TDateTime> release;
  for (const Saved &r : NewRows()) release.push_back(r.release);
  EXPECT_EQ(release, (std::vector<TDateTime>{46001, 46001, 46002, 46002, 46003}));
}

TEST_F(MailListRun, AReturnUnderPrintToSuspendIsAnErrorWithoutAMessage) {
  ScriptedDialogs dialogs;
  SaveDefault([](TShipment &s) { s.RS = 2; });
  list_->PrintToSuspend = true;
  Run("list.MLS", "M,2,C1,,A\n");
  const std::vector<Saved> rows = NewRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, "E");
  // The record is refused without a text, so only the status and the error count show it.
  EXPECT_EQ(rows[0].message, "");
  EXPECT_EQ(errors_, 1);
}

TEST_F(MailListRun, ACourierShipmentUnderPrintToSuspendIsRefused) {
  SaveDefault([](TShipment &s) { s.CARRIER = 2; });
  // The default shipment belongs to a courier and is otherwise acceptable; the print-to-suspend
  // switch alone causes the refusal.
  list_->PrintToSuspend = true;
  Run("list.MLS", "M,2,C1,,A\n");
  const std::vector<Saved> rows = NewRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "Velmarch does not support Suspended shipments.");
}

TEST_F(MailListRun, ACourierShipmentGetsItsPRONumberProposedAndCommittedOnlyWhenPrinted) {
  // A number is committed only for a record that is to be printed and breaks no rule, so the
  // import and the broken rule expect 0 commits. A null status marks the case in which the run
  // itself stops and no row is written.
  const struct {
    bool autoPrint, ruleBroken, commitWorks;
    const char *status, *message;
    int commits, errors;
  } cases[] = {
      {false, false, true, "I", "", 0, 0},
      {true, false, true, "", "", 1, 0},
      {true, true, true, "E", "No freight account", 0, 1},
      // A PRO number not recorded is a refusal of the installation: nothing
      // saved, the run stopped there, the user told.
      {true, false, false, nullptr, "PRO row locked", 1, 1},
  };
  for (const auto &c : cases) {
    Restart({});
    SaveDefault([](TShipment &s) { s.CARRIER = 2; });
    list_->AutoPrint = c.autoPrint;
    // Collects the auto-print flag of every rule check, which later shows that each record was
    // checked exactly once and with the right flag.
    std::vector<bool> validatedForPrint;
    int commits = 0;
    TOrderCompletionSteps &s = OrderCompletionSteps();
    s.ValidateCrossBorder = [&](TShipment &sh, TRuleMessages &found, bool autoPrint) {
      validatedForPrint.push_back(autoPrint);
      sh.TRUCK_NO = "PRO7";  // the proposal
      if (c.ruleBroken) found.Messages.push_back("No freight account");
    };
    // This parcel rule always complains. None of the expected messages contains its text, so a
    // courier shipment that went through the parcel rules would fail the test.
    s.ValidateParcel = [](TShipment &, TRuleMessages &found) { found.Messages.push_back("parcel rules"); };
    s.CommitPRONumber = [&](TShipment &sh, std::string *error) {
      ++commits;
      // The number proposed during the rule check must still be on the shipment when it is
      // committed.
      EXPECT_EQ(sh.TRUCK_NO, "PRO7");
      if (!c.commitWorks) *error = "PRO row locked";
      return c.commitWorks;
    };
    ui_.Clear();
    // The refused case gets a second customer: a run that went on after C1 would commit again and
    // raise the count to 2.
    Run("list.MLS", c.status ? "M,2,C1,,A\n" : "M,2,C1,,A\nM,2,C2,,B\n");
    const std::vector<Saved> rows = NewRows();
    if (!c.status) {
      EXPECT_TRUE(rows.empty());
      ASSERT_EQ(ui_.boxes.size(), 1u);
      EXPECT_NE(ui_.boxes[0].find("customer C1 could not be saved (the PRO number could not be recorded: " +
                                  std::string(c.message) + "). The run stops here"),
                std::string::npos)
          << ui_.boxes[0];
      EXPECT_EQ(commits, c.commits);  // C2 is not tried
      EXPECT_EQ(errors_, c.errors);
      continue;
    }
    ASSERT_EQ(rows.size(), 1u) << c.autoPrint << c.ruleBroken << c.commitWorks;
    // Status and message are joined, so one comparison shows both when it fails.
    EXPECT_EQ(rows[0].status + "|" + rows[0].message, std::string(c.status) + "|" + c.message)
        << c.autoPrint << c.ruleBroken << c.commitWorks;
    // One element, equal to the switch: the rules ran once for the record and were told whether it
    // is to be printed.
    EXPECT_EQ(validatedForPrint, std::vector<bool>{c.autoPrint});
    EXPECT_EQ(commits, c.commits);
    EXPECT_EQ(errors_, c.errors);
    EXPECT_EQ(processed_, 1);
  }
}

// A value that its column cannot hold is a fault of the record alone: an
// error shipment that names it, and the run goes on.
TEST_F(MailListRun, AValueItsColumnCannotHoldMakesAnErrorShipmentNamingIt) {
  for (bool autoPrint : {false, true}) {
    SCOPED_TRACE(autoPrint ? "auto-print" : "imported");
    Restart({});
    list_->AutoPrint = autoPrint;
    OrderCompletionSteps().RateShipment = [](TShipment &sh) {
      // The float nearest to 1e12 is 999999995904, which is the number the message shows. A
      // numeric column of width 10 with 2 decimals ends at 9999999.99, so this value cannot be
      // stored.
      sh.charge = sh.ShipToParty.CustomerId == "C1" ? 1e12f : 10;  // a damaged rate cell
    };
    processed_ = errors_ = 0;
    printed_.clear();
    Run("list.MLS", "M,2,C1,,A\nM,2,C2,,B\n");
    const std::vector<Saved> rows = NewRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].status + "|" + rows[0].message, "E|CHARGE 999999995904 does not fit its column (N 10.2)");
    // The second record is saved as usual, which shows that the fault of C1 did not stop the run.
    EXPECT_EQ(rows[1].status, autoPrint ? "" : "I");
    EXPECT_EQ(processed_, 2);
    EXPECT_EQ(errors_, 1);
    EXPECT_EQ(printed_.size(), autoPrint ? 1u : 0u);  // the error shipment is not printed
    EXPECT_TRUE(ui_.boxes.empty());
  }
}

TEST_F(MailListRun, TheShipToPostalCheckMakesAnError) {
  OrderCompletionSteps().ValidateShipToPostal = [](TShipment &sh, TRuleMessages &found) {
    found.Messages.push_back("Postal code does not match");
    return true;
  };
  Run("list.MLS", "M,2,C1,,A\n");
  ASSERT_EQ(NewRows().size(), 1u);
  EXPECT_EQ(NewRows()[0].message, "Postal code does not match");
}

TEST_F(MailListRun, AConsolidationChildWhoseServiceMovedToAnotherSlotFails) {
  TOrderCompletionSteps &s = OrderCompletionSteps();
  // A child of a consolidation whose service selection moves standard (slot 5)
  // to express (slot 1) for one customer.
  s.ResolveBilling = [](TShipment &sh) { sh.RLX = 1; };
  s.SelectAvailableService = [](TShipment &sh) {
    // C2 moves from standard to express and also has the bad city, so two faults meet in one
    // record. C4 changes its code but stays in the standard slot, which is allowed.
    if (sh.ShipToParty.CustomerId == "C2") sh.srv_lvl = "01";
    if (sh.ShipToParty.CustomerId == "C4") sh.srv_lvl = "H5";
  };
  Run("list.MLS", kMls);
  const std::vector<Saved> rows = NewRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].message, "Bad city");  // the rules' message comes first
  EXPECT_EQ(rows[3].status, "I");          // H5 is standard too
  Restart({});
  OrderCompletionSteps().ResolveBilling = [](TShipment &sh) { sh.RLX = 2; };
  // S1 is another code for express, so a child that began as standard changes its slot. With no
  // other fault in the record, the message about the service level is the one saved.
  OrderCompletionSteps().SelectAvailableService = [](TShipment &sh) { sh.srv_lvl = "S1"; };
  Run("list.MLS", "M,2,C1,,A\n");
  ASSERT_EQ(NewRows().size(), 1u);
  EXPECT_EQ(NewRows()[0].message, "This child shipment service level is not valid for this destination");
  EXPECT_EQ(errors_, 1);
}

// An MLS line of a customer with its own sold-to and service.
std::string ChildLine(const std::string &id, const std::string &postal, const std::string &city,
                      const std::string &province, const std::string &country, const std::string &soldTo,
                      const std::string &service) {
  // The fields are positional, so the empty ones between the commas must stay. For "C1" the line
  // begins "M,2,C1,,Customer C1" and carries SC1 as the id of the sold-to party, with the service
  // after the country.
  return "M,2," + id + ",,Customer " + id + ",,,,1 Main St,,," + postal + "," + city + "," + province + ",,S" + id +
         ",," + soldTo + ",,,,9 Sold St,,,,,,,," + country + "," + service + "\r\n";
}

TEST_F(MailListRun, ConsolidationChildrenJoinTheOpenConsolidationOfTheirPort) {
  // With this setting on, the service code at the end of each line replaces that of the default
  // shipment.
  Restart({{"System Settings", "Use Mail List Srv Lvl", "1"}});
  // The default terms and broker serve as markers: a row that still has FOB and BRK0001 kept its
  // own values, while one with CIF and BRK0009 shows the changed values of the lead.
  SaveDefault([](TShipment &s) {
    s.RLX = 1;
    s.srv_lvl = "01";
    s.terms_sale = "FOB";
    s.cst_broker = "BRK0001";
  });
  list_->AutoPrint = true;
  // The lead's terms change once it is saved, so that a joining child shows it took them from the lead's row.
  OrderCompletionSteps().AfterShipmentSaved = [this](std::string_view, std::string_view, int32_t id, int64_t) {
    afterSave_.push_back(id);
    // Only the first save changes its row. Doing it for later ones would give the children of the
    // other ports the markers of the first lead too.
    if (afterSave_.size() > 1) return;
    DATA4 t = mOpen(CodeBaseHandle, Path("SHIPMENT"), "SHIPMENTID");
    ASSERT_EQ(d4seekDouble(t, id), r4success);
    replace(t, "TERMS_SALE", "CIF");
    replace(t, "CST_BROKER", "BRK0009");
    d4close(t);
  };
  // Buffalo by express opens one; a second Buffalo customer with a sold-to of
  // its own and another express code joins it; London has no
  // consolidation open; an express customer in the City of London has no port
  // of entry; a Buffalo customer by standard goes to another port.
  Run("list.MLS", ChildLine("C1", "14201", "Buffalo", "NY", "US", "Sold One", "01") +
                      ChildLine("C2", "14201", "Buffalo", "NY", "US", "Sold Two", "S1") +
                      ChildLine("C3", "SW1A 1AA", "London", "", "GB", "Sold Three", "01") +
                      ChildLine("C4", "EC1A 1BB", "London", "", "GB", "Sold Four", "01") +
                      ChildLine("C5", "14201", "Buffalo", "NY", "US", "Sold Five", "11"));
  EXPECT_EQ(processed_, 5);
  EXPECT_EQ(errors_, 0);
  DATA4 consol = mOpen(CodeBaseHandle, Path("CONSOL"), "LEAD_TRACK");
  // Read before the shipments, because a shipment counts as consolidated when its tracking number
  // is one of these lead numbers.
  std::map<std::string, bool> leads;  // lead number: still void
  for (int rc = d4top(consol); rc == r4success; rc = d4skip(consol, 1))
    leads[fetch(consol, "LEAD_TRACK")] = tfetch(consol, "VOID");
  d4close(consol);
  std::map<std::string, std::string> children;  // customer: its row
  std::map<std::string, std::string> leadOf;    // customer: its lead number
  DATA4 t = mOpen(CodeBaseHandle, Path("SHIPMENT"), "SHIPMENTID");
  for (int rc = d4top(t); rc == r4success; rc = d4skip(t, 1)) {
    const std::string customer = fetch(t, "st_custid");
    // Fixture rows and rows without a ship-to customer are left out, so the maps hold only
    // customers of the list.
    if (customer.empty() || fixtureRows_.count(lfetch(t, "shipmentid"))) continue;
    const std::string track = fetch(t, "track_no");
    const bool consolidated = leads.count(track) != 0;
    if (consolidated) leadOf[customer] = track;
    // One text per customer: RLX, port, consolidated or alone, sold-to name, service, terms and
    // broker. An empty port leaves two spaces in a row, as in the text expected for C4.
    children[customer] = std::to_string(ifetch(t, "RLX")) + " " + fetch(t, "PORT_CODE") + " " +
                         (consolidated ? "consolidated" : "alone") + " " + fetch(t, "so_name") + " " +
                         fetch(t, "srv_lvl") + " " + fetch(t, "terms_sale") + " " + fetch(t, "cst_broker");
  }
  d4close(t);
  EXPECT_EQ(children["C1"], "1 BUF consolidated SOLD ONE 01 CIF BRK0009");  // changed after its save
  // C2 came with "Sold Two" and S1 but is saved with the sold-to, service, terms and broker of C1,
  // whose consolidation it joined.
  EXPECT_EQ(children["C2"], "1 BUF consolidated SOLD ONE 01 CIF BRK0009") << "the lead's values, with its sold-to";
  EXPECT_EQ(children["C3"], "1 LHR consolidated SOLD THREE 01 FOB BRK0001");
  // Without a port the record is no error: RLX falls back to 0, and it is saved with its own
  // sold-to and the default terms.
  EXPECT_EQ(children["C4"], "0  alone SOLD FOUR 01 FOB BRK0001") << "no port: an ordinary shipment";
  // The same city by standard service has the port BUFS and not BUF, so C5 opens a consolidation
  // of its own.
  EXPECT_EQ(children["C5"], "1 BUFS consolidated SOLD FIVE 11 FOB BRK0001");
  // Four of the five customers are consolidated, and two of them share a lead, which leaves three
  // leads in CONSOL.
  ASSERT_EQ(leadOf.size(), 4u);
  EXPECT_EQ(leadOf["C2"], leadOf["C1"]);
  EXPECT_NE(leadOf["C3"], leadOf["C1"]);
  EXPECT_NE(leadOf["C5"], leadOf["C1"]);
  EXPECT_NE(leadOf["C5"], leadOf["C3"]);
  EXPECT_EQ(leads.size(), 3u);
  for (const auto &[lead, isVoid] : leads) EXPECT_FALSE(isVoid) << lead;
}

TEST_F(MailListRun, AShipmentThatIsNoConsolidationChildHasNoPort) {
  // Neither 0 nor 3 is a child of a consolidation. The port code of the default shipment must be
  // cleared, while RLX itself stays as it was.
  for (int rlx : {0, 3}) {
    Restart({});
    SaveDefault([rlx](TShipment &s) {
      s.RLX = static_cast<uint8_t>(rlx);
      s.PORT_CODE = "BUF";
    });
    list_->AutoPrint = true;
    Run("list.MLS", ChildLine("C1", "14201", "Buffalo", "NY", "US", "Sold One", "01"));
    DATA4 t = mOpen(CodeBaseHandle, Path("SHIPMENT"), "SHIPMENTID");
    // at() throws when the run has saved nothing, so a missing row cannot pass for an empty port
    // code.
    ASSERT_EQ(d4seekDouble(t, NewRows().at(0).id), r4success);
    EXPECT_EQ(ifetch(t, "RLX"), rlx);
    EXPECT_EQ(fetch(t, "PORT_CODE"), "") << rlx;
    d4close(t);
  }
}

TEST_F(MailListRun, StopEndsTheRunAfterTheRecordUnderWay) {
  OrderCompletionSteps().ResolveBilling = [this](TShipment &sh) {
    // The flag is raised while C2 is being worked on. That record is still finished and counted,
    // so the run ends at 2, and the H line between C1 and C2 is not part of that number.
    if (sh.ShipToParty.CustomerId == "C2") stop_ = 1;
  };
  Run("list.MLS", kMls);
  EXPECT_EQ(processed_, 2);
  // Left raised on purpose before the next run, which would process nothing if it did not lower
  // the flag when it starts.
  stop_ = 1;
  Run("list.MLS", "M,2,C9,,Next Run\n");
  EXPECT_EQ(processed_, 1);  // the next run starts with the flag reset
}

// ---- mapping files over the customer table ----------------------------------------

std::string DbfMap(const std::string &query) {
  // The query text comes last and so falls into the [Query] section; an empty one leaves the map
  // without a condition.
  return "[Map Type]\r\nVersion=2.0\r\nMap Mode=2\r\nMap Type=1\r\nSource Type=DBF\r\n[Query]\r\n" + query;
}

// The table holds C100, C1000 and C200. In the third case C100 matches by its id and C200 by its
// date, while C1000 stays out although it begins with C100, so the texts are compared in full. In
// the last case the quotes belong to the value looked for, and no customer has such an id.
TEST_F(MailListRun, ADBFMapRunsItsConditionOverTheCustomerTable) {
  const struct {
    const char *what;
    std::string query;
    const char *saved;
  } cases[] = {
      {"no condition", "", "I:C100 I:C1000 I:C200 "},
      {"a logical", "Query Lines=1\r\nQuery Line [1] Field=ACTIVE\r\nQuery Line [1] Type=Logical\r\n"
                    "Query Line [1] Relation==\r\nQuery Line [1] Text=T\r\n",
       "I:C100 I:C1000 "},
      {"a date and a text", "Query Lines=2\r\nQuery Line [1] Field=LAST_USED\r\nQuery Line [1] Type=Date\r\n"
                            "Query Line [1] Relation=<\r\nQuery Line [1] Text=01/01/2026\r\n"
                            "Query Line [1] Connector=or\r\nQuery Line [2] Field=CUST_ID\r\n"
                            "Query Line [2] Type=Character\r\nQuery Line [2] Relation==\r\nQuery Line [2] Text=C100\r\n",
       "I:C100 I:C200 "},
      {"a value that tries to end the literal",
       "Query Lines=1\r\nQuery Line [1] Field=CUST_ID\r\nQuery Line [1] Type=Character\r\n"
       "Query Line [1] Relation==\r\nQuery Line [1] Text=X\" .OR. .T. .OR. \"\r\n",
       ""},
  };
  for (const auto &c : cases) {
    // Each condition starts from a fresh installation, so the rows listed afterwards come from
    // that condition alone.
    Restart({});
    const std::string map = WriteList("CUSTOMER.MAP", DbfMap(c.query));
    list_->Run(false, map, Path("DEFAULT.SHP"));
    std::string out;
    for (const Saved &r : NewRows()) out += r.status + ":" + r.customer + " ";
    EXPECT_EQ(out, c.saved) << c.what;
    EXPECT_TRUE(ui_.boxes.empty()) << c.what;
  }
}

TEST_F(MailListRun, ABadMapIsShownAndProcessesNothing) {
  // The refused maps have, in this order, another map type, a CSV source, a field name with an
  // expression in it, and an ODBC source without a data source name.
  const struct {
    std::string text;
    const char *message;
  } cases[] = {
      {"[Map Type]\r\nVersion=2.0\r\nMap Mode=2\r\nMap Type=2\r\nSource Type=DBF\r\n",
       "The MAP is not a Mailing List MAP file; cannot load MAP file."},
      {"[Map Type]\r\nMap Type=Mail List\r\nSource Type=CSV\r\n", "Cannot load MAP file; invalid MAP file."},
      {DbfMap("Query Lines=1\r\nQuery Line [1] Field=CITY) .OR. (.T.\r\nQuery Line [1] Type=Character\r\n"
              "Query Line [1] Relation==\r\nQuery Line [1] Text=A\r\n"),
       "Cannot load MAP file; invalid MAP file."},
      {"[Map Type]\r\nMap Type=Mail List\r\nSource Type=ODBC\r\nCatalog 1=main\r\nTable 1=CUSTS\r\n",
       "Cannot load MAP file; invalid MAP file."},
  };
  for (const auto &c : cases) {
    // Cleared for each map, so that Shown lists exactly one box, made of the title and the
    // message.
    ui_.Clear();
    list_->Run(false, WriteList("CUSTOMER.MAP", c.text), Path("DEFAULT.SHP"));
    EXPECT_EQ(ui_.Shown(" | "), (std::vector<std::string>{std::string("Error ... | ") + c.message})) << c.text;
    EXPECT_EQ(processed_, 0);
  }
  EXPECT_TRUE(ui_.exclamation);
  // Checked once after all the maps, since a row saved by any of them would still be there.
  EXPECT_TRUE(NewRows().empty());
}

// ---- mapping files over an ODBC table ----------------------------------------------

class MailListOdbcRun : public MailListRun {
 protected:
  std::string Database(const std::string &script) { return MakeSqliteSource(host_ + "/customers.sqlite", script); }
  std::string OdbcMap(const std::string &dsn, const std::string &query) {
    // Each pair sends the column under From to the customer field under To. COMP_NAME is mapped
    // twice, from NAME and then from CITY; the saved name "West One" shows that the second pair
    // does not replace the first.
    return "[Map Type]\r\nVersion=2.0\r\nMap Mode=2\r\nMap Type=1\r\nSource Type=ODBC\r\nData Source=" + dsn +
           "\r\nCatalog 1=main\r\nTable 1=CUSTS\r\n[Field Map]\r\n"
           "Map1 To [0]=CUST_ID\r\nMap1 From [0]=ID\r\nMap1 To [1]=COMP_NAME\r\nMap1 From [1]=NAME\r\n"
           "Map1 To [2]=COMP_NAME\r\nMap1 From [2]=CITY\r\nMap1 To [3]=CITY\r\nMap1 From [3]=CITY\r\n"
           "Map1 To [4]=POST_CODE\r\nMap1 From [4]=POSTAL\r\nMap1 To [5]=CTRY_NAME\r\nMap1 From [5]=CTRY\r\n"
           "Map1 To [6]=SRV_LVL\r\nMap1 From [6]=SRV\r\nMap1 To [7]=REFERENCE1\r\nMap1 From [7]=REF\r\n"
           "[Query]\r\n" + query;
  }
};

TEST_F(MailListOdbcRun, EveryRowOfTheQueryBecomesAShipment) {
  if (!HaveSqliteOdbcDriver()) GTEST_SKIP() << "no SQLite ODBC driver";
  // The reference option is on as well, so the default reference checked at the end is not merely
  // the result of a setting left off.
  Restart({{"System Settings", "Use Mail List Srv Lvl", "1"}, {"System Settings", "Use Mail List Ref Opt", "1"}});
  const std::string dsn = Database(R"(
CREATE TABLE CUSTS (ID TEXT, NAME TEXT, CITY TEXT, POSTAL TEXT, CTRY TEXT, SRV INTEGER, REF TEXT);
INSERT INTO CUSTS VALUES ('W1', 'West One', 'Vancouver', 'V6B 1A1', 'CANADA', 7, 'R1');
INSERT INTO CUSTS VALUES ('W2', 'West Two', 'BAD CITY', 'V6B 1A2', 'CA', 1, 'R2');
INSERT INTO CUSTS VALUES ('E1', 'East One', 'O''Hara', 'H2X 1Y4', 'CA', 2, 'R3');
)");
  // The condition leaves out E1, so two of the three rows are processed: W1 is saved, and W2
  // becomes an error because of its city.
  const std::string query =
      "Query Lines=1\r\nQuery Line [1] Field=ID\r\nQuery Line [1] Type=Character\r\nQuery Line [1] Relation=<>\r\n"
      "Query Line [1] Text=E1\r\n";
  list_->Run(false, WriteList("CUSTOMER.MAP", OdbcMap(dsn, query)), Path("DEFAULT.SHP"));
  // The part after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front();
  EXPECT_EQ(processed_, 2);
  EXPECT_EQ(errors_, 1);
  const std::vector<Saved> rows = NewRows();
  ASSERT_EQ(rows.size(), 2u);
  // The name keeps its mixed case, unlike one from an MLS line. This is also why the table spells
  // BAD CITY in capitals for the rule to find it.
  EXPECT_EQ(rows[0].status + rows[0].customer + "|" + rows[0].name, "IW1|West One");
  EXPECT_EQ(rows[1].status + rows[1].customer + "|" + rows[1].message, "EW2|Bad city");
  DATA4 t = mOpen(CodeBaseHandle, Path("SHIPMENT"), "SHIPMENTID");
  ASSERT_EQ(d4seek(t, std::to_string(rows[0].id)), r4success);
  EXPECT_EQ(fetch(t, "st_city"), "Vancouver");
  // The values are brought into the form the shipment uses: the postal code loses its space,
  // CANADA becomes CA, and the integer 7 becomes the two-digit code "07".
  EXPECT_EQ(fetch(t, "st_postal"), "V6B1A1");
  EXPECT_EQ(fetch(t, "st_country"), "CA");
  EXPECT_EQ(fetch(t, "srv_lvl"), "07");
  EXPECT_EQ(fetch(t, "reference0"), "DEFAULT REF");  // references are not read from a row
  d4close(t);
}

TEST_F(MailListOdbcRun, ASourceWithoutRowsRefusesToStart) {
  if (!HaveSqliteOdbcDriver()) GTEST_SKIP() << "no SQLite ODBC driver";
  const std::string dsn = Database("CREATE TABLE CUSTS (ID TEXT, NAME TEXT, CITY TEXT, POSTAL TEXT, CTRY TEXT, "
                                   "SRV INTEGER, REF TEXT);\n");
  // The source opens and the table exists but is empty. The user gets the same message as for a
  // failed connection, and the run ends before its first record.
  list_->Run(false, WriteList("CUSTOMER.MAP", OdbcMap(dsn, "")), Path("DEFAULT.SHP"));
  EXPECT_EQ(ui_.Shown(" | "),
            (std::vector<std::string>{"Error ... | Cannot connect to ODBC data source; processing is terminated."}));
  EXPECT_EQ(processed_, 0);
}

}  // namespace
