// Joining an open Combined Shipment Entry and drawing new entry numbers.
#include <string>

#include "platform/dates.h"
#include "shipments/combined_entry.h"
#include "shipments/numbering.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence_test_host.h"

namespace {

// Each test works on a started host with its own tables, and most start from the shipment that
// Fill builds and change one or two fields of it. They check the filter text, the entry the filter
// finds, and the number drawn when a new entry is needed.
class CombinedEntry : public persist_test::HostTest {
 protected:
  // The base SetUp runs first, then Restart applies both settings, so the tests of this class see
  // Mode 1 together with MultiShipper.
  void SetUp() override {
    HostTest::SetUp();
    Restart({{"System Settings", "Mode", "1"}, {"System Settings", "MultiShipper", "1"}});
  }
  // A processed CSE shipment of SH1, service 01, sold-to C7, broker BRK0001.
  static void Fill(TShipment &s) {
    // Clearing first leaves err_stat, rele_date and CC at their cleared values, so a test has to
    // set them only when its case is about them.
    s.Clear();
    s.ShipperParty.ShipperId = "SH1";
    s.srv_lvl = "01";
    s.SoldToParty.CustomerId = "C7";
    s.cst_broker = "BRK0001";
    s.CSE = true;
  }
  // Writes one field of the row found by the key "t" under the tag "main". The ASSERT macros
  // return from this helper only, so after a failed seek the calling test is marked failed but
  // runs on.
  void SetMainShipperField(const char *field, const std::string &value) {
    DATA4 t = mOpen(CodeBaseHandle, Table("shipper"), "main");
    ASSERT_EQ(d4seek(t, "t"), 0);
    ASSERT_TRUE(replace(t, field, value));
    d4close(t);
  }
};

TEST_F(CombinedEntry, FilterText) {
  TShipment s;
  Fill(s);
  // An empty err_stat is compared as one blank. The broker BRK0001 is cut to BRK00 and compared
  // with the first five characters of CST_BROKER, while shipper and customer are compared as whole
  // trimmed values.
  EXPECT_EQ(CombinedShipmentFilter(s),
            "SHIPPER_ID = \"SH1\" .AND. "
            "ERR_STAT = \" \" .AND. \"SH1\" = TRIM(SHIPPER_ID) .AND. .NOT. (VOID) .AND. \"01\" = SRV_LVL .AND. "
            "\"C7\" = TRIM(SO_CUSTID) .AND. \"BRK00\" = SUBSTR(CST_BROKER, 1, 5) .AND. CSE = .T.");
  // Switching from CSE to CC puts the CC term ahead of the customer and drops the broker term,
  // although cst_broker still holds BRK0001.
  s.CSE = false;
  s.CC = true;
  EXPECT_EQ(CombinedShipmentFilter(s),
            "SHIPPER_ID = \"SH1\" .AND. "
            "ERR_STAT = \" \" .AND. \"SH1\" = TRIM(SHIPPER_ID) .AND. .NOT. (VOID) .AND. \"01\" = SRV_LVL .AND. "
            "CC = .T. .AND. \"C7\" = TRIM(SO_CUSTID)");
  // A suspended shipment also has to agree on the release date, which DTOS turns into eight digits
  // of year, month and day.
  s.err_stat = "S";
  ASSERT_TRUE(platform::YmdToDate("20261224", s.rele_date));
  EXPECT_NE(CombinedShipmentFilter(s).find(".AND. ERR_STAT = \"S\" .AND."), std::string::npos);
  EXPECT_NE(CombinedShipmentFilter(s).find(" .AND. \"20261224\" = DTOS(RELE_DATE)"), std::string::npos);
}

// Each case starts from the filled shipment and replaces the values the filter uses. BRK00XX and
// BRK0001 both shorten to BRK00 and match, whereas BRX0001 gives BRX00 and does not. The cases
// with quotes and brackets expect no entry: such text must be compared as a plain value, since an
// .OR. read as part of the filter could select rows of others.
TEST_F(CombinedEntry, JoinsOnlyTheMatchingOpenEntry) {
  struct Case {
    const char *name;
    const char *shipperId;
    const char *customerId;
    const char *broker;
    bool cse;
    const char *suspendedUntil;  // "" for a processed shipment
    const char *expected;
  } cases[] = {
      {"the same shipper, customer and broker", "SH1", "C7", "BRK0001", true, "", "ENTRY-C7"},
      {"another broker", "SH1", "C7", "BRX0001", true, "", ""},
      {"a broker of five characters or more matches on five", "SH1", "C7", "BRK00XX", true, "", "ENTRY-C7"},
      {"a shorter broker is no prefix", "SH1", "C7", "BRK", true, "", ""},
      {"a shorter customer is no prefix", "SH1", "C", "BRK0001", true, "", ""},
      {"a shorter shipper is no prefix", "SH", "C7", "BRK0001", true, "", ""},
      {"suspended until the same day", "SH1", "C7", "BRK0001", true, "20261224", "ENTRY-C7-SUSP"},
      {"suspended until another day", "SH1", "C7", "BRK0001", true, "20261225", ""},
      {"consolidated clearance", "SH1", "C7", "", false, "", "ENTRY-CC"},
      {"quotes and expression words in the customer id", "SH1", "C7\" .OR. \"1\"=\"1", "BRK0001", true, "", ""},
      {"every quote character", "SH1", "C7\"]' .OR. .T. .OR. '[\"", "BRK0001", true, "", ""},
      {"an expression in the shipper id", "\" .OR. SHIPPER_ID = \"OTHER", "C7", "BRK0001", true, "", ""},
      {"a closing bracket in the broker", "SH1", "C7", "B]+\"'", true, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TShipment s;
    Fill(s);
    s.ShipperParty.ShipperId = c.shipperId;
    s.SoldToParty.CustomerId = c.customerId;
    s.cst_broker = c.broker;
    s.CSE = c.cse;
    // CC is the opposite of CSE, so a case asks for exactly one of the two kinds of entry.
    s.CC = !c.cse;
    // Without a date, err_stat stays cleared and the case looks for the entry of a processed
    // shipment.
    if (*c.suspendedUntil) {
      s.err_stat = "S";
      ASSERT_TRUE(platform::YmdToDate(c.suspendedUntil, s.rele_date));
    }
    EXPECT_EQ(FindOpenCombinedShipment(s), c.expected) << CombinedShipmentFilter(s);
  }
}

TEST_F(CombinedEntry, NewEntryNumbers) {
  TShipment s;
  Fill(s);
  // The number is a leading character, the counter in nine digits and one closing character: 123
  // becomes 000000123 inside A0000001232. The counter is raised after use, so the row then holds
  // 124.
  EXPECT_EQ(NextCombinedShipmentTrackingNumber(s), "A0000001232");
  EXPECT_EQ(MainShipperField("CSE_TRACK"), "124");
  EXPECT_TRUE(ui.boxes.empty());
}

// The range 1000 to 1100 is 100 wide: 1089 has used 89 % and stays silent, 1090 reaches 90 % and
// warns. The second box depends on the counter being equal to the end, so 1100 shows both boxes
// and 1101 only the first. With start and end equal there is no share to work out, and only the
// equality counts. A number is issued and the counter goes up by one in all six cases.
TEST_F(CombinedEntry, RangeWarnings) {
  const std::string share = "Error ...|Please contact QOR Technical Support for additional Combined Shipment Entry "
                            "tracking numbers.";
  const std::string last = "Error ...|The last Combined Shipment Entry tracking Number has been used.\rCombined "
                           "Shipment Entry option is no longer available.\rPlease contact QOR Technical Support for "
                           "additional Combined Shipment Entry tracking numbers.";
  struct Case {
    const char *name;
    const char *start, *end, *current;
    std::vector<std::string> boxes;
    const char *stored;
  } cases[] = {
      {"below 90 %", "1000", "1100", "1089", {}, "1090"},
      {"90 % used", "1000", "1100", "1090", {share}, "1091"},
      {"the last number", "1000", "1100", "1100", {share, last}, "1101"},
      {"beyond the end", "1000", "1100", "1101", {share}, "1102"},
      {"a range without width", "1100", "1100", "1100", {last}, "1101"},
      {"no range at all", "0", "0", "5", {}, "6"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetMainShipperField("CSE_TRK_ST", c.start);
    SetMainShipperField("CSE_TRK_EN", c.end);
    SetMainShipperField("CSE_TRACK", c.current);
    // Boxes collect in ui, so those of the previous case must go before this one is compared.
    ui.Clear();
    TShipment s;
    Fill(s);
    const std::string number = NextCombinedShipmentTrackingNumber(s);
    // Skips the leading character and compares the nine digits: 1089 needs five zeros in front, 5
    // needs eight.
    EXPECT_EQ(number.substr(1, 9), std::string(9 - std::string(c.current).size(), '0') + c.current);
    EXPECT_EQ(ui.Shown("|"), c.boxes);
    EXPECT_EQ(MainShipperField("CSE_TRACK"), c.stored);
  }
}

// Turning MAIN off takes the row away from the key "t" under which the main shipper is found. The
// draw then answers an empty string and puts a text in error.
TEST_F(CombinedEntry, MissingMainShipperIssuesNoNumber) {
  DATA4 t = mOpen(CodeBaseHandle, Table("shipper"), "main");
  ASSERT_EQ(d4seek(t, "t"), 0);
  ASSERT_TRUE(treplace(t, "MAIN", false));
  d4close(t);
  TShipment s;
  Fill(s);
  std::string error;
  EXPECT_EQ(NextCombinedShipmentTrackingNumber(s, &error), "");
  EXPECT_FALSE(error.empty());
  // Numbering a new entry then fails as a whole.
  s.SoldToParty.CustomerId = "NEWCUST";
  // The new customer has no open entry to join, so AssignNumbers needs a number from the missing
  // main shipper and must answer false.
  EXPECT_FALSE(AssignNumbers(s, false, s, -1));
}

}  // namespace
