// One mailing-list record into the default shipment, field by field: MLS
// lines of every version, SLS ids seeked in the customer table, and the
// rules that follow from the return service, the courier and the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maillist_test_host.h"
#include "orders/order_pass.h"
#include "platform/utility.h"

namespace {

using mailtest::DescribeParty;

// An MLS line: APP_KEY, VERSION, then the 44 fields of a full record.
std::string MlsLine(const std::string &version, const std::vector<std::pair<int, std::string>> &changes = {}) {
  // Field numbers in the cases count from one over this list: 4 is the customer's account, 18 the
  // sold-to name, 29 the bill option, 30 the country, 31 the service, 32 to 44 the bill-to party,
  // and 45 and 46 the references.
  std::vector<std::string> f = {
      "M",        version,   "c1",      "a1",      "Pine Co",  "Pat",    "555",     "556",      "1 Pine Rd",
      "Unit 4",   "",        "M5V 2T6", "Toronto", "ON",       "T1",     "s1",      "sa1",      "Sold Co",
      "Sue",      "557",     "558",     "2 Oak St", "",        "",       "K1P 5K7", "Ottawa",   "ON",
      "ST1",      "TPB",     "Canada",  "07",      "b1",       "ba1",    "Bill Co", "Bob",      "559",
      "560",      "3 Elm St", "",       "",        "H2X 1Y4",  "Montreal", "QC",    "BT1",      "po-1",
      "po-2"};
  // A change names its field from one, so {18, ""} empties f[17], the sold-to name. Numbers must
  // lie between 1 and 46.
  for (const auto &[field, value] : changes) f[field - 1] = value;
  std::string line;
  // Values are joined without quoting, so a change that contains a comma would shift every later
  // field.
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
  return line;
}

// This can't be mistaken for a described party, because DescribeParty writes thirteen bars even
// when all fields are empty.
constexpr const char *kSame = "=";  // the party as the default shipment made it

// The parties below follow the field order of DescribeParty. They show what reading does to the
// line: values are upper-cased, "M5V 2T6" loses its blank and "Canada" becomes CA.
constexpr const char *kShipTo = "C1|A1|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|CA|T1";
constexpr const char *kSoldTo = "S1|SA1|SOLD CO|SUE|557|558|2 OAK ST|||K1P5K7|OTTAWA|ON|CA|ST1";
// The country before the tax id is empty here: the line's single country field goes to the ship-to
// and the sold-to, not to the bill-to.
constexpr const char *kBillTo = "B1|BA1|BILL CO|BOB|559|560|3 ELM ST|||H2X1Y4|MONTREAL|QC||BT1";
// The ship-to above with its account A1 replaced by 4RT52X, the account that PlainDefault gives
// the shipper.
constexpr const char *kAsReturnShipper = "C1|4RT52X|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|CA|T1";

// One record with everything that influences it, and the four parties and remaining values
// expected afterwards. A party given as kSame must come out of ReadRecord unchanged.
struct RecordCase {
  const char *what;
  // Written to the INI file while the host is built, before the settings object and the engine
  // exist.
  std::vector<IniSetting> settings;
  // Applied on top of PlainDefault before the template is saved; an empty function leaves the
  // plain default.
  std::function<void(TShipment &)> defaults;
  const char *list;  // list file name: its ending decides MLS or SLS
  std::string line;
  bool suspend;
  const char *shipper, *shipTo, *soldTo, *billTo;
  const char *other;  // bill option, service, references, status
};

void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.what; }

// Each setting lets one part of the record through. Without it the default's value stays, so
// version 2 gives "P/P 11" with no settings and "TPB 07" with the first two on.
const IniSetting kBillOpt{"System Settings", "Use Mail List Bill Opt", "1"};
const IniSetting kSrvLvl{"System Settings", "Use Mail List Srv Lvl", "1"};
const IniSetting kRefOpt{"System Settings", "Use Mail List Ref Opt", "1"};

// With a return service the list's customer becomes the shipper and the sold-to, while the ship-to
// keeps the default's values.
void ReturnLabel(TShipment &s) { s.RS = 1; }
void ReturnLabelCourier1(TShipment &s) {
  s.RS = 1;
  s.CARRIER = 1;
}

// The MLS version and the settings both have to allow a part. With all three settings on, version
// 2 gives "TPB 07 DEFAULT REF|" and leaves the bill-to alone, while version 4 also takes the
// bill-to and gives "PO-1|PO-2". The bill-to needs version 3 and the bill option setting. COL
// turns into F/C when the record's country is the shipper's CA, and into P/P when it is US. SLS
// rows expect the customer table's own letter case, and C10 must not match C100 or C1000.
const RecordCase kRecords[] = {
    {"Version2TakesTheCustomerAndSoldTo", {}, {}, "list.MLS", MlsLine("2"), false, kSame, kShipTo, kSoldTo, kSame,
     "P/P 11 DEFAULT REF| "},
    {"Version2IgnoresBillToAndReferencesWithEverySettingOn", {kBillOpt, kSrvLvl, kRefOpt}, {}, "list.MLS",
     MlsLine("2"), false, kSame, kShipTo, kSoldTo, kSame, "TPB 07 DEFAULT REF| "},
    {"Version3TakesTheBillToButNotTheReferences", {kBillOpt, kRefOpt}, {}, "list.MLS", MlsLine("3"), false, kSame,
     kShipTo, kSoldTo, kBillTo, "TPB 11 DEFAULT REF| "},
    {"Version3WithoutTheBillOptionSettingSkipsTheBillTo", {kSrvLvl, kRefOpt}, {}, "list.MLS", MlsLine("3"), false,
     kSame, kShipTo, kSoldTo, kSame, "P/P 07 DEFAULT REF| "},
    {"Version4TakesTheReferences", {kBillOpt, kSrvLvl, kRefOpt}, {}, "list.MLS", MlsLine("4"), false, kSame, kShipTo,
     kSoldTo, kBillTo, "TPB 07 PO-1|PO-2 "},
    {"VersionBelowOneLeavesTheDefault", {kBillOpt}, {}, "list.MLS", MlsLine("0"), false, kSame, kSame, kSame, kSame,
     "P/P 11 DEFAULT REF| "},
    {"VersionNotANumberLeavesTheDefault", {}, {}, "list.MLS", MlsLine("2X"), false, kSame, kSame, kSame, kSame,
     "P/P 11 DEFAULT REF| "},
    {"AnEmptyAccountKeepsTheDefaultOne", {}, {}, "list.MLS", MlsLine("2", {{4, ""}, {18, ""}}), false, kSame,
     "C1|DEFACCT|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|CA|T1",
     "C1|DEFACCT|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|CA|T1", kSame, "P/P 11 DEFAULT REF| "},
    {"CollectInTheShippersCountryIsFreightCollect", {kBillOpt}, {}, "list.MLS", MlsLine("2", {{29, "col"}}), false,
     kSame, kShipTo, kSoldTo, kSame, "F/C 11 DEFAULT REF| "},
    {"CollectAbroadIsPrepaid", {kBillOpt}, {}, "list.MLS", MlsLine("2", {{29, "COL"}, {30, "US"}}), false, kSame,
     "C1|A1|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|US|T1",
     "S1|SA1|SOLD CO|SUE|557|558|2 OAK ST|||K1P5K7|OTTAWA|ON|US|ST1", kSame, "P/P 11 DEFAULT REF| "},
    {"CollectGoesByTheRecordsCountryNotTheDefaults", {kBillOpt},
     [](TShipment &s) { s.ShipToParty.Country = "US"; }, "list.MLS", MlsLine("2", {{29, "COL"}}), false, kSame,
     kShipTo, kSoldTo, kSame, "F/C 11 DEFAULT REF| "},
    {"AnUnknownBillOptionIsPrepaid", {kBillOpt}, {}, "list.MLS", MlsLine("2", {{29, "XYZ"}}), false, kSame, kShipTo,
     kSoldTo, kSame, "P/P 11 DEFAULT REF| "},
    {"ATwoLetterCountryIsACode", {}, {}, "list.MLS", MlsLine("2", {{30, "us"}}), false, kSame,
     "C1|A1|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|US|T1",
     "S1|SA1|SOLD CO|SUE|557|558|2 OAK ST|||K1P5K7|OTTAWA|ON|US|ST1", kSame, "P/P 11 DEFAULT REF| "},
    {"AnUnknownCountryNameGivesNoCountry", {}, {}, "list.MLS", MlsLine("2", {{30, "Atlantis"}}), false, kSame,
     "C1|A1|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON||T1",
     "S1|SA1|SOLD CO|SUE|557|558|2 OAK ST|||K1P5K7|OTTAWA|ON||ST1", kSame, "P/P 11 DEFAULT REF| "},
    {"NoSoldToNameCopiesTheShipTo", {}, {}, "list.MLS", MlsLine("2", {{18, ""}}), false, kSame, kShipTo, kShipTo,
     kSame, "P/P 11 DEFAULT REF| "},
    {"AReturnServiceFillsTheShipperWithTheInstallationsAccount", {}, ReturnLabel, "list.MLS", MlsLine("2"), false,
     kAsReturnShipper, kSame, kAsReturnShipper, kSame, "P/P 11 DEFAULT REF| "},
    {"AMultiShipperReturnTakesTheListAccount", {{"System Settings", "MultiShipper", "1"}}, ReturnLabel, "list.MLS",
     MlsLine("2"), false, "C1|A1|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|CA|T1", kSame,
     "C1|A1|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|CA|T1", kSame, "P/P 11 DEFAULT REF| "},
    {"ACourierReturnFromCanadaIsAUSReturn", {}, ReturnLabelCourier1, "list.MLS", MlsLine("2"), false,
     "C1|4RT52X|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|US|T1", "|DEFACCT|||||||||||US|",
     "C1|4RT52X|PINE CO|PAT|555|556|1 PINE RD|UNIT 4||M5V2T6|TORONTO|ON|US|T1", kSame, "P/P 11 DEFAULT REF| "},
    {"PrintToSuspendSuspends", {}, {}, "list.MLS", MlsLine("2"), true, kSame, kShipTo, kSoldTo, kSame,
     "P/P 11 DEFAULT REF| S This shipment is currently Suspended."},
    {"AnSLSIdReadsItsCustomerRecord", {kBillOpt, kSrvLvl, kRefOpt}, {}, "list.SLS", "C100,ignored", false, kSame,
     "C100|A100|Maple Foods|Ann Lee|4165550100|4165550101|1 King St|Unit 2|Floor 3|M5V2T6|Toronto|ON|CA|TX100",
     "S100|SA100|Sold Co|Sam Sold|4165550200|4165550201|9 Bay St|||M5J2N8|Toronto|ON|CA|TXS100",
     "B100|BA100|Bill Co|Bea Bill|4165550300|4165550301|5 Yonge St|||M4W1A8|Toronto|ON|CA|TXB100",
     "TPB 01 DEFAULT REF| "},
    {"AnSLSIdIsFoundWhole", {kSrvLvl}, {}, "list.SLS", "c1000", false, kSame,
     "C1000|A1000|Long Id Ltd|Lou Long|6135550100||2 Elgin St|||K1P5K7|Ottawa|ON|CA|",
     "C1000|A1000|Long Id Ltd|Lou Long|6135550100||2 Elgin St|||K1P5K7|Ottawa|ON|CA|", "|||||||||||||",
     "P/P 05 DEFAULT REF| "},
    {"AnSLSIdIsNeverFoundByItsPrefix", {kSrvLvl}, {}, "list.SLS", "C10", false, kSame, kSame, kSame, kSame,
     "P/P 11 DEFAULT REF| "},
};

// The host fixture combined with the case parameter; the inherited TearDown still releases the
// engine, the settings and the database.
class RecordTest : public mailtest::MailListHost, public ::testing::WithParamInterface<RecordCase> {
 protected:
  // The base version would start a host without settings. It is left empty so that the test body
  // can start one with the settings of its case.
  void SetUp() override {}
};

// Joins the values outside the parties into one string. An empty status still leaves its blank,
// which is why most expectations end in "| "; a suspended shipment adds "S" and the message after
// it.
std::string Other(const TShipment &s) {
  return s.bill_opt + " " + s.srv_lvl + " " + s.reference0 + "|" + s.reference1 + " " + s.err_stat +
         (s.err_code.empty() ? "" : " " + s.err_code);
}

TEST_P(RecordTest, FillsTheShipment) {
  const RecordCase &c = GetParam();
  // The host must come first: it builds the folder that SaveDefault and WriteList write to, and it
  // creates list_.
  StartHost(c.settings);
  SaveDefault(c.defaults);
  TMailList &list = *list_;
  list.PrintToSuspend = c.suspend;
  list.ListPath = WriteList(c.list, c.line + "\r\n");
  const bool mls = std::string(c.list).ends_with("MLS");
  // An SLS line carries just a customer id, so the table has to be open before ReadRecord can look
  // it up. MLS lines bring their own party data.
  if (!mls) list.CustomerTable = mOpen(CodeBaseHandle, Path("CUSTOMER"), "CUST_ID");
  DATA4 defaults = mOpen(CodeBaseHandle, Path("DEFAULT.SHP"), nullptr);
  // A second copy of the same default, loaded the same way as the one ReadRecord changes.
  // Comparing with it, and not with what SaveDefault built, keeps any effect of saving and loading
  // out of the kSame checks.
  TNACBShipment before;
  LoadDefaultShipment(before, defaults, Path("DEFAULT.SHP"));
  list.CurrentShipment = std::make_unique<TNACBShipment>();
  LoadDefaultShipment(*list.CurrentShipment, defaults, Path("DEFAULT.SHP"));
  d4close(defaults);
  ASSERT_TRUE(list.OpenListFile());
  // ReadRecord continues behind the first field, so the test consumes that field itself: the key
  // "M" of an MLS line or the customer id of an SLS line.
  const std::string first = list.ReadField();
  // The reader upper-cases, so the id "c1000" is expected as "C1000".
  ASSERT_EQ(first, mls ? "M" : util::UpperAscii(c.line.substr(0, c.line.find(','))));
  // For an SLS record this is the id that gets looked up; the rest of its line, such as "ignored",
  // has no effect on the result.
  list.ListId = first;
  list.ReadRecord(1, mls);
  const TShipment &s = *list.CurrentShipment;
  // Turns kSame into the description of the default's party; any other text is expected literally.
  auto expect = [](const char *want, const TShipperInfo &got, const TShipperInfo &was) {
    return std::string(want) == kSame ? DescribeParty(was) : std::string(want);
  };
  EXPECT_EQ(DescribeParty(s.ShipperParty), expect(c.shipper, s.ShipperParty, before.ShipperParty)) << "shipper";
  EXPECT_EQ(DescribeParty(s.ShipToParty), expect(c.shipTo, s.ShipToParty, before.ShipToParty)) << "ship-to";
  EXPECT_EQ(DescribeParty(s.SoldToParty), expect(c.soldTo, s.SoldToParty, before.SoldToParty)) << "sold-to";
  EXPECT_EQ(DescribeParty(s.BillToParty), expect(c.billTo, s.BillToParty, before.BillToParty)) << "bill-to";
  EXPECT_EQ(Other(s), c.other);
  list.CloseListFile();
  // The test opened this table, so it closes it while the database is still up, and clears the
  // pointer so that the engine isn't left with a closed handle.
  d4close(list.CustomerTable);
  list.CustomerTable = nullptr;
}

// The names go to the test framework unchanged, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, RecordTest, ::testing::ValuesIn(kRecords),
                         [](const auto &info) { return std::string(info.param.what); });

}  // namespace
