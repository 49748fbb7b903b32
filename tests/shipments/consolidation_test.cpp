// Ports of entry, customs unions, open consolidations, leads and masters.
#include <string>

#include "config/services.h"
#include "shipments/consolidation.h"
#include "shipments/numbering.h"
#include "shipments/shipment_persistence.h"
#include "shipments/shipment_persistence_test_data.h"
#include "shipments/shipment_persistence_test_host.h"

namespace {

using persist_test::FieldByNumber;
using persist_test::SampleShipment;

// Multi-shipper, so that the shipper id is written and a child's shipper id
// can match its lead's.
class Consolidation : public persist_test::HostTest {
 protected:
  // The edition is set before a test saves anything, because it decides whether the lead's rows
  // carry a shipper id.
  void SetUp() override {
    HostTest::SetUp();
    Restart({{"System Settings", "MultiShipper", "1"}});
  }
  // A child of a kind-1 consolidation by express to Buffalo.
  std::unique_ptr<TShipment> Child() {
    // Starts from the shared sample and sets the port, broker, importer id and ship-to address
    // that the tests below vary. The port agrees with the address: US 14201 gives BUF in slot 1 of
    // the port table.
    auto s = SampleShipment(1);
    s->RLX = 1;
    s->PORT_CODE = "BUF";
    s->cst_broker = "BRK0001";
    s->ws_id = "IOR1";
    s->ShipToParty.Country = "US";
    s->ShipToParty.SetPostalCode("14201");
    s->ShipToParty.Province = "NY";
    return s;
  }
  // Numbers and saves a child that opens a consolidation; answers its lead.
  std::string OpenConsolidation() {
    auto s = Child();
    // The star asks for a new consolidation, and AssignNumbers puts the lead's number in its
    // place. Numbering must come before saving, and only the save makes the consolidation one that
    // others can join.
    s->track_no = "*";
    // EXPECT is used here because an ASSERT macro cannot stand in a function that returns a value.
    EXPECT_TRUE(AssignNumbers(*s, false, *s, -1));
    EXPECT_TRUE(SaveShipment(*s, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
    // Kept so that a test can find the rows written around this child by their shipment id.
    openedId_ = s->shipmentid;
    return s->track_no;
  }
  // The shipment id of the child last saved by OpenConsolidation, zero before that.
  int32_t openedId_ = 0;
};

// The same address can give different ports by slot: US NY 14201 is BUFS in slot 5, BUF in slot 1
// and DFLT in slot 2. An empty answer means that no port row serves the address in that slot.
TEST_F(Consolidation, PortsOfEntry) {
  struct Case {
    const char *country, *province, *postal;
    bool eucc;
    int slot;
    const char *port;
  } cases[] = {
      {"US", "NY", "14201", false, 5, "BUFS"},  // standard: country rows by province prefix
      {"US", "CA", "90210", false, 5, "GRND"},  // an empty province matches every one
      {"US", "NY", "14201", false, 1, "BUF"},   // other slots: country and full postal code
      {"US", "NY", "90210", false, 1, "DFLT"},  // then the country's default rows
      {"US", "NY", "14201", false, 2, "DFLT"},  // the postal row lacks the saver
      {"US", "NY", "14201", false, 0, ""},      // slots 0 and 6 have no flag
      {"US", "NY", "14201", false, 6, ""},
      {"GB", "", "SW1A 1AA", false, 1, "LHR"},  // postal prefix
      {"GB", "", "EC1A 1BB", false, 1, ""},
      {"DE", "", "10115", true, 1, "EUDE"},  // customs-union ports only when asked
      {"DE", "", "10115", false, 1, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FindPortOfEntry(c.country, c.province, c.postal, c.eucc, c.slot), c.port)
        << c.country << " " << c.postal << " slot " << c.slot;
  // Asked by service code, 11 leads to the slot 5 answer, BUFS, and not to the BUF of slot 1.
  EXPECT_EQ(FindPortOfEntryByService("US", "NY", "14201", false, "11"), "BUFS");
  EXPECT_EQ(PortCountry("BUF"), "US");
  EXPECT_EQ(PortCountry("XXX"), "");
}

// Equal codes match even for ZZ. Otherwise the relation goes pair by pair and does not carry over:
// FR matches both DE and MQ, yet DE does not match MQ. GB against DE is tried in both orders.
TEST_F(Consolidation, CustomsUnions) {
  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {{"ZZ", "ZZ", true}, {"DE", "FR", true}, {"FR", "MQ", true},
               {"DE", "MQ", false}, {"DE", "GB", false}, {"GB", "DE", false}};
  for (const Case &c : cases) EXPECT_EQ(SameCustomsConfederation(c.a, c.b), c.same) << c.a << c.b;
}

// The answer has three forms: a lead's number to join, a star when the shipment has a port but
// nothing open to join, and an empty string when its service has no port.
TEST_F(Consolidation, OpenConsolidationsToJoin) {
  auto s = Child();
  EXPECT_EQ(FindOpenPortConsolidation(*s), "*") << "none open yet";
  // A consolidation only numbered (its CONSOL row still void) is not offered.
  auto numbered = Child();
  numbered->track_no = "*";
  ASSERT_TRUE(AssignNumbers(*numbered, false, *numbered, -1));
  EXPECT_EQ(FindOpenPortConsolidation(*s), "*");

  // Opened only after both checks for a star, since from here on the lookup offers this lead.
  const std::string lead = OpenConsolidation();
  EXPECT_EQ(FindOpenPortConsolidation(*s), lead);
  // The lead was opened with service 01 and stays open; changing the service alone is enough to
  // stop it being offered.
  s->srv_lvl = "11";
  EXPECT_EQ(FindOpenPortConsolidation(*s), "*") << "another port and slot";
  s->srv_lvl = "10";
  EXPECT_EQ(FindOpenPortConsolidation(*s), "") << "a service without a port";
}

// The child is compared with the lead as saved in the tables, found by its tracking number. The
// result says whether all terms agree, and code names the term that does not. Where several
// differ, code is that of the test made last, so a changed shipper name and broker give the
// broker's code.
TEST_F(Consolidation, ChildAgainstItsLead) {
  const std::string lead = OpenConsolidation();
  struct Case {
    const char *name;
    void (*change)(TShipment &);
    int code;
  } cases[] = {
      {"the same terms", [](TShipment &) {}, kConsolMatch},
      {"another shipper id", [](TShipment &s) { s.ShipperParty.ShipperId = "SH2"; }, kConsolShipperId},
      {"another sold-to address", [](TShipment &s) { s.SoldToParty.City = "Elsewhere"; }, kConsolSoldToAddress},
      {"shipper name and broker: the broker is tested last",
       [](TShipment &s) {
         s.ShipperParty.Name = "Other";
         s.cst_broker = "BRK0002";
       },
       kConsolBroker},
      {"another currency", [](TShipment &s) { s.curr_type = "USD"; }, kConsolCurrency},
      {"another port", [](TShipment &s) { s.PORT_CODE = "DFLT"; }, kConsolPort},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Child();
    // Both provinces are set to ON to bring the child's addresses in line with the lead's saved
    // ones; otherwise an address difference could hide the one term a case changes.
    s->ShipperParty.Province = "ON";
    s->SoldToParty.Province = "ON";
    c.change(*s);
    // A match is code 0, so starting from -1 shows up a code that was never written.
    int code = -1;
    EXPECT_EQ(CheckConsolidationLead(*s, lead, code), c.code == 0);
    EXPECT_EQ(code, c.code);
  }
  // The units are tested after the service.
  Restart({{"Shipper Information", "UNITS", "Metric"}});
  // Service and units both differ from the lead here, and the units code is expected because the
  // later test replaces the earlier one's code.
  auto s = Child();
  s->srv_lvl = "11";
  int code = -1;
  EXPECT_FALSE(CheckConsolidationLead(*s, lead, code));
  EXPECT_EQ(code, kConsolUnits);

  // NOLEAD has no CONSOL row at all. GONE gets one below, but it points to shipment 9999, which
  // does not exist, so the two failures carry different codes.
  EXPECT_FALSE(CheckConsolidationLead(*s, "NOLEAD", code));
  EXPECT_EQ(code, kConsolNoLead);
  DATA4 consol = mOpen(CodeBaseHandle, Table("CONSOL"), "LEAD_TRACK");
  ASSERT_EQ(d4appendBlank(consol), 0);
  replace(consol, "LEAD_TRACK", "GONE");
  ireplace(consol, "SHIPMENTID", 9999);
  // Closing the table writes the appended row out before the checks look for it.
  d4close(consol);
  // This call answers only yes or no, so the check is repeated with code to learn the reason.
  EXPECT_FALSE(MatchesConsolidationLead(*s, "GONE"));
  CheckConsolidationLead(*s, "GONE", code);
  EXPECT_EQ(code, kConsolLeadMissing);
}

// The plain edition saves no shipper id, so the lead's blank one is not held
// against the child's.
TEST_F(Consolidation, PlainEditionChildMatchesLeadWithoutShipperId) {
  // The restart must come before the lead is opened, or the lead would be saved with a shipper id
  // and the case would not arise.
  Restart({{"System Settings", "MultiShipper", "0"}});
  const std::string lead = OpenConsolidation();
  auto s = Child();
  s->ShipperParty.Province = "ON";
  s->SoldToParty.Province = "ON";
  // Makes sure that the child does have a shipper id; with a blank on both sides the match would
  // prove nothing.
  ASSERT_FALSE(s->ShipperParty.ShipperId.empty());
  int code = -1;
  EXPECT_TRUE(CheckConsolidationLead(*s, lead, code));
  EXPECT_EQ(code, kConsolMatch);
}

TEST_F(Consolidation, LeadTermsAndImporterOfRecord) {
  const std::string lead = OpenConsolidation();
  TShipment s;
  // Starting from a cleared shipment, the values checked below can only have come from the lead.
  s.Clear();
  LoadConsolidationLead(s, lead, true);
  EXPECT_EQ(s.ShipperParty.Name, "Main Shipper");
  EXPECT_EQ(s.SoldToParty.CustomerId, "C7");
  EXPECT_EQ(s.srv_lvl, "01");
  EXPECT_EQ(s.terms_sale, "FOB");
  EXPECT_EQ(s.cst_broker, "BRK0001");
  EXPECT_EQ(s.RLX, 1);
  EXPECT_EQ(s.PORT_CODE, "BUF");
  // The number is expected in the PACKAGE row whose shipment id is one below the child's, so it is
  // not read from the child's own package.
  EXPECT_EQ(ConsolTrackNo(s, lead), FieldByNumber(Table("PACKAGE"), "SHIPMENTID", openedId_ - 1, "TRACK_NO"));

  auto child = Child();
  // An id without an importer row answers false and leaves the sold-to party as it was, hence C7
  // below.
  child->ws_id = "NONE";
  EXPECT_FALSE(LoadImporterOfRecord(*child));
  EXPECT_EQ(child->SoldToParty.CustomerId, "C7");
  // With a known id the importer replaces the sold-to party as a whole: the account is filled in
  // and the old customer id C7 is emptied. The child also takes on the open lead's number as its
  // track_no.
  child->ws_id = "IOR1";
  ASSERT_TRUE(LoadImporterOfRecord(*child));
  EXPECT_EQ(child->SoldToParty.CustomerId, "");
  EXPECT_EQ(child->SoldToParty.Account, "IORACCT");
  EXPECT_EQ(child->mci_invno, "MINV-1");
  EXPECT_EQ(child->PORT_CODE, "BUF");
  EXPECT_EQ(child->track_no, lead);
}

TEST_F(Consolidation, MasterTakesTheImporterOfRecordOrTheChildsSoldTo) {
  // Set directly in the running settings, without a restart, before the first master is saved.
  ASSERT_TRUE(SystemSettings->SetBool("RLX", "Lookup Sold To", true));
  struct Case {
    const char *wsId;
    const char *shipToName, *soldToAccount, *invoiceNo, *soldToCustomer;
  } cases[] = {
      {"IOR1", "Delivery Broker", "IORACCT", "MINV-1", ""},
      {"MISSING", "", "", "CHILD-INV", "C7"},  // not in RLXIOR: the child's sold-to
  };
  // The cases use 971 and 972, so each master can be read back by its own id.
  int32_t masterId = 970;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.wsId);
    auto child = Child();
    child->ws_id = c.wsId;
    child->MasterId = ++masterId;
    child->track_no = "LEAD" + std::to_string(masterId);
    // The companion number becomes the tracking number of the master's package, while track_no
    // holds the lead. Giving the two different values shows which one was written.
    child->CompanionNo = "7KCOMPANION";
    child->mci_invno = "CHILD-INV";
    ASSERT_TRUE(SaveConsolidationMaster(*child));
    const std::string ship = Table("SHIPMENT");
    EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", masterId, "st_name"), c.shipToName);
    EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", masterId, "so_acctno"), c.soldToAccount);
    EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", masterId, "so_custid"), c.soldToCustomer);
    EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", masterId, "invoice_no"), c.invoiceNo);
    EXPECT_EQ(FieldByNumber(ship, "SHIPMENTID", masterId, "err_stat"), "I");
    EXPECT_EQ(FieldByNumber(Table("PACKAGE"), "SHIPMENTID", masterId, "TRACK_NO"), "7KCOMPANION");
  }
}

// The class depends on country and service together: US with 01 is 1, US with 11 is 0, GB with 01
// is 2. The non-resident answer is true for both US rows and false for GB. Both are read from the
// saved SHIPMENT row by its id.
TEST_F(Consolidation, SavedChildren) {
  const std::string ship = Table("SHIPMENT");
  struct Case {
    const char *country, *service;
    int klass;
    bool nonResident;
  } cases[] = {{"US", "01", 1, true}, {"US", "11", 0, true}, {"GB", "01", 2, false}};
  int32_t id = 980;
  for (const Case &c : cases) {
    auto s = Child();
    // The id is given by hand and AssignNumbers is not called, so the row to read back is known
    // beforehand.
    s->shipmentid = ++id;
    s->ShipToParty.Country = c.country;
    s->srv_lvl = c.service;
    ASSERT_TRUE(SaveShipment(*s, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
    EXPECT_EQ(ConsolidationChildClass(ship, id), c.klass) << c.country << c.service;
    EXPECT_EQ(IsNonResidentImporterChild(ship, id), c.nonResident) << c.country << c.service;
  }
  // A missing shipment gives -1, which keeps it apart from class 0 of an existing one.
  EXPECT_EQ(ConsolidationChildClass(ship, 4242), -1);
  EXPECT_FALSE(IsNonResidentImporterChild(ship, 4242));
}

}  // namespace
