// The program's layer over the two rating engines, checked through the
// stand-ins' call journal and the charges they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rating/rating_engine_test_host.h"
#include "rating/importer_rating.h"
#include "rating/rating_engines.h"
#include "rating/weights.h"
#include "shipments/shipment.h"

namespace {

using rating_test::EngineInstallation;

// A prepaid "U1" order of courier code 1 from Ottawa, still without packages. The city is Boston
// whatever the zip code, so the Puerto Rico test expects Boston in its journal too. reference0 is
// the name by which the log lines speak of the order.
std::unique_ptr<TShipment> CrossBorder(const char *zip, const char *country = "US", const char *province = "MA") {
  auto s = std::make_unique<TShipment>();
  s->CARRIER = 1;
  s->reference0 = "ORD-1";
  s->ShipperParty.Country = "CA";
  s->ShipperParty.SetPostalCode("K1A 0B1");
  s->ShipToParty.Country = country;
  s->ShipToParty.SetPostalCode(zip);
  s->ShipToParty.City = "Boston";
  s->ShipToParty.Province = province;
  s->srv_lvl = "U1";
  s->bill_opt = "PRE";
  return s;
}

// Raises pkg_count together with the list, because the set-up sends no more packages than that
// count; tests that want the two to differ change pkg_count afterwards. The dimensional weight is
// stored as given and not worked out from 10 x 8 x 6. The shipment owns the package behind the
// returned reference.
TPackage &AddPackage(TShipment &s, double weight, double dim = 0) {
  auto p = std::make_unique<TPackage>();
  p->LENGTH = 10;
  p->WIDTH = 8;
  p->HEIGHT = 6;
  p->WGT = weight;
  p->DIM_WGT = dim;
  p->DECL_VAL = 100;
  ++s.pkg_count;
  return *s.AddPackage(std::move(p));
}

TEST(RatingEngines, StartAndCloseOnceWithTheDirectoryWithoutItsSeparator) {
  std::string dir;
  std::vector<std::string> lines;
  {
    EngineInstallation host;
    // The engines were started with Rating() + "/", so comparing with this path shows that the
    // separator was taken off.
    dir = host.Rating();
    lines = host.Lines();
    // Closed by hand, so that the close calls are in the journal while it can still be read. The
    // destructor of host closes both engines a second time, which they must bear.
    CloseUSRating();
    CloseLTLRating();
    // Has to come before the block ends, as the journal lies in a temporary folder owned by host.
    lines = host.Lines();
  }
  const std::vector<std::string> expected = {
      "Quenby\tStartQORRating\t=1",   "Quenby\tSetQORRateDir\t" + dir, "Quenby\tCheckIndexes",
      "Marlevo\tStartQORRating",      "Marlevo\tSetQORRateDir\t" + dir, "Marlevo\tCheckIndexes",
      "Quenby\tCloseQORRating\t1",    "Marlevo\tCloseQORRating",
  };
  EXPECT_EQ(lines, expected);
}

TEST(RatingEngines, SetupSendsTheShipmentAndExactlyItsCountedPackages) {
  EngineInstallation host;
  auto s = CrossBorder("00601", "PR", "PR");
  s->sat_delv = true;
  s->ShipToParty.Residential = true;
  s->RS = 0;
  TPackage &first = AddPackage(*s, 10);
  first.DEL_CONF = true;
  first.DelConfKind = 2;
  first.COD_AMT = 50;
  TPackage &second = AddPackage(*s, 4.2, 6.1);
  second.DelConfKind = 3;  // without DEL_CONF: no confirmation
  second.ADD_HAND = true;
  AddPackage(*s, 7);
  s->pkg_count = 2;  // the third package is not counted
  host.ForgetJournal();
  SetupUSRatingShipment(*s, 1);
  // In an AddPackage line the number of the shipment is followed by the three dimensions, the
  // weight and DIM_WGT; the last four fields are additional handling, confirmation kind, COD
  // amount and declared value. So the second package ends in 1, 0, 0, 100: its kind 3 is dropped.
  // Puerto Rico travels as country "US" under courier code 1.
  const std::vector<std::string> expected = {
      "Quenby\tNewSource\t1\tK1A 0B1",
      "Quenby\tNewShipment\t1\t00601\tBoston\tPR\tUS\tUNITED STATES",
      "Quenby\tClearPackages\t1",
      "Quenby\tSetShipPkgDetails\t1\t1\tPRE\t1\t0\t0\t1\t0",
      "Quenby\tAddPackage\t1\t10\t8\t6\t10\t0\t0\t0\t2\t50\t100",
      "Quenby\tAddPackage\t1\t10\t8\t6\t4.2\t6.1\t0\t1\t0\t0\t100",
  };
  // Comparing the whole journal also fixes the order: source, destination, an emptied package
  // list, the details, then the packages.
  EXPECT_EQ(host.Lines(), expected);
  // An envelope goes through the envelope call; a courier code 0 keeps "PR".
  s->pkg_type = 1;
  s->CARRIER = 0;
  host.ForgetJournal();
  SetupUSRatingShipment(*s, 2);
  EXPECT_EQ(host.Lines("NewShipment"), std::vector<std::string>{"Quenby\tNewShipment\t1\t00601\tBoston\tPR\tPR\tUNITED STATES"});
  EXPECT_EQ(host.Lines("SetShipENVDetails").size(), 1u);
  EXPECT_TRUE(host.Lines("SetShipPkgDetails").empty());
  // A package list shorter than pkg_count stops at its end.
  s->pkg_count = 9;
  host.ForgetJournal();
  SetupUSRatingShipment(*s, 2);
  // The third package, held back by the count of 2 above, is sent now.
  EXPECT_EQ(host.Lines("AddPackage").size(), 3u);
}

// Boston, slot 1, zone 2; billable 10 + 7 = 17 lb; one package with
// additional handling; Saturday delivery:
//   published  40 + 2 x 17 + 1.5 x 2 = 77, extra 15 + 20 = 35
//   negotiated 35 + 34 + 3 = 72, extra 12 + 18 = 30
//   marked-up  50 + 34 + 3 = 87, extra 18 + 22 = 40
std::unique_ptr<TShipment> Boston() {
  auto s = CrossBorder("01234");
  s->sat_delv = true;
  AddPackage(*s, 10);
  // The dimensional 6.1 lb exceeds the actual 4.2 lb and rounds up to 7, which with the first
  // package's 10 makes the 17 lb of the sums above.
  AddPackage(*s, 4.2, 6.1).ADD_HAND = true;
  return s;
}

// Drops the result and passes no error list; tests that check either call RateUSShipment
// themselves. The slot is the one their set-up used.
void Rate(TShipment &s) { RateUSShipment(s, 1, "USPRATES", "USNRATES", "USMRATES", nullptr); }

TEST(RatingEngines, ThreeRateTables) {
  EngineInstallation host;
  auto s = Boston();
  SetupUSRatingShipment(*s, 1);
  s->gst = 3;  // taxes are not touched
  Rate(*s);
  EXPECT_FLOAT_EQ(s->pub_charge, 77);
  EXPECT_FLOAT_EQ(s->charge, 72);
  EXPECT_FLOAT_EQ(s->mu_charge, 87);
  // add_charge holds the extras of the last table rated: 40 from the marked-up one here, 30 or 35
  // when tables are missing.
  EXPECT_FLOAT_EQ(s->add_charge, 40);
  EXPECT_FLOAT_EQ(s->gst, 3);
  double service = 0, extra = 0;
  // Works on the packages the engine still holds from the set-up, so another slot can be priced
  // without sending them again: 25 + 20.4 + 4 = 49.4.
  EXPECT_TRUE(RateUSTable(*s, 3, "USPRATES", service, extra, nullptr));
  EXPECT_DOUBLE_EQ(service, 25 + 1.2 * 17 + 1 * 4);  // slot 3, zone 4
  EXPECT_DOUBLE_EQ(extra, 35);                       // the extras of the shipment as set up
}

TEST(RatingEngines, NegotiatedAndMarkedUpTablesOnlyWhenTheirFilesExist) {
  EngineInstallation host;
  auto s = Boston();
  SetupUSRatingShipment(*s, 1);
  // Taken away while the engine runs, so the files have to be looked for at each rating and not
  // once at the start.
  host.RemoveRatingTable("USMRATES");
  host.ForgetJournal();
  Rate(*s);
  EXPECT_FLOAT_EQ(s->mu_charge, 0);
  EXPECT_FLOAT_EQ(s->add_charge, 30);
  host.RemoveRatingTable("USNRATES");
  Rate(*s);
  EXPECT_FLOAT_EQ(s->pub_charge, 77);
  EXPECT_FLOAT_EQ(s->charge, 77);  // the published charge stands in
  EXPECT_FLOAT_EQ(s->add_charge, 35);
  // The first rating asks for two tables, the second only for the published one; a missing table
  // is skipped before the engine is called.
  const std::vector<std::string> expected = {
      "Quenby\tCalculate\t1\tUSPRATES\t=1", "Quenby\tCalculate\t1\tUSNRATES\t=1", "Quenby\tCalculate\t1\tUSPRATES\t=1"};
  EXPECT_EQ(host.Lines("Calculate"), expected);
}

TEST(RatingEngines, AFailingDestinationKeepsItsErrorsAndNoCharges) {
  EngineInstallation host;
  TempDir logDir;
  auto s = CrossBorder("99999");
  AddPackage(*s, 3);
  // Starting from 9 shows that a failed rating clears old charges instead of leaving them.
  s->charge = s->pub_charge = s->mu_charge = s->add_charge = 9;
  SetupUSRatingShipment(*s, 1);
  ::setenv("ORDERS_LOG", (logDir / "log.txt").c_str(), 1);
  std::vector<std::string> errors;
  EXPECT_FALSE(RateUSShipment(*s, 1, "USPRATES", "USNRATES", "USMRATES", &errors));
  ::unsetenv("ORDERS_LOG");
  EXPECT_EQ(s->pub_charge, 0);
  EXPECT_EQ(s->charge, 0);
  EXPECT_EQ(s->mu_charge, 0);
  EXPECT_EQ(s->add_charge, 0);
  // Two lines per table; the long one cut at the 256 characters of the buffer.
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_EQ(errors[0], "1201: Destination 99999 is closed to parcel service");
  // The prefix has 16 characters, so 16 + 240 = 256; the "1202: " in front is not part of that
  // length.
  const std::string longText = "Routing detail: " + std::string(240, '#');
  EXPECT_EQ(errors[1], "1202: " + longText);
  const std::string log = ReadFile(logDir / "log.txt");
  EXPECT_NE(log.find("order ORD-1: not rated with USPRATES: 1201: Destination 99999 is closed"), std::string::npos)
      << log;
  // The line break at the end proves that nothing of the text follows the cut.
  EXPECT_NE(log.find("order ORD-1: not rated with USMRATES: 1202: " + longText + "\n"), std::string::npos);
  // Without a list the lines still reach the log.
  ::setenv("ORDERS_LOG", (logDir / "log2.txt").c_str(), 1);
  Rate(*s);
  ::unsetenv("ORDERS_LOG");
  EXPECT_NE(ReadFile(logDir / "log2.txt").find("order ORD-1: not rated with USNRATES: 1201"), std::string::npos);
}

TEST(RatingEngines, ZonesAndAdditionalsOfTheLoadedShipment) {
  EngineInstallation host;
  auto s = CrossBorder("90210");
  // Zones are asked by slot only and belong to the destination loaded last, so the set-up has to
  // come first. No package is needed for them.
  SetupUSRatingShipment(*s, 1);
  // -1 means that the slot has no zone for this destination.
  EXPECT_EQ(GetUSZone(0), -1);
  EXPECT_EQ(GetUSZone(1), 12);
  EXPECT_EQ(GetUSZone(7), -1);
  EXPECT_TRUE(CalculateUSRates("usprates"));  // any case of the table's name
  // Both start as true, so a false can only have been written by the call: the first call clears
  // saturday, the second clears first.
  bool first = true, saturday = true;
  parcel_engine::CheckUSAdditionals("59001", first, saturday);
  EXPECT_TRUE(first);
  EXPECT_FALSE(saturday);
  parcel_engine::CheckUSAdditionals("77777", first, saturday);
  EXPECT_FALSE(first);
  // Handling applies when the longest side exceeds 48 (49 here) or the second longest exceeds 30
  // (31 and 31); 48 x 30 x 30 lies on both limits and is still free of it.
  EXPECT_TRUE(parcel_engine::CheckForAddHand(10, 49, 10));
  EXPECT_TRUE(parcel_engine::CheckForAddHand(31, 10, 31));
  EXPECT_FALSE(parcel_engine::CheckForAddHand(48, 30, 30));
  // 1390 cubic inches divided by 139.
  EXPECT_DOUBLE_EQ(parcel_engine::CalcUSDimWeight(1390), 10);
}

TEST(RatingEngines, FreightRatedOnlyWhenPrepaid) {
  EngineInstallation host;
  TShipment s;
  s.CARRIER = 2;
  s.bill_opt = "PRE";
  // The blanks around the postal code and after the province must be gone in the journal line
  // below, which has "K1A 0B1" and "NY".
  s.FreightShipperParty.SetPostalCode(" K1A 0B1 ");
  s.ShipToParty.Province = "NY ";
  s.CLASS = 85;
  s.tot_wgt = 500;
  host.ForgetJournal();
  EXPECT_TRUE(RateLTLShipment(s));
  // 40 x 500 / 100 x 0.85 = 170; 34 -> 144.5 below the minimum 150; 46 -> 195.5.
  EXPECT_FLOAT_EQ(s.pub_charge, 170);
  EXPECT_FLOAT_EQ(s.charge, 150);
  EXPECT_FLOAT_EQ(s.mu_charge, 195.5f);
  EXPECT_FLOAT_EQ(s.add_charge, 25);
  EXPECT_EQ(host.Lines("Rate"),
            std::vector<std::string>{"Marlevo\tRate\tK1A 0B1\tNY\t85\t500\t=1\t170\t150\t195.5\t25"});
  // The shipment still carries the charges of the prepaid run; they must be cleared although the
  // engine is not asked at all.
  s.bill_opt = "COL";
  host.ForgetJournal();
  EXPECT_FALSE(RateLTLShipment(s));
  EXPECT_EQ(s.pub_charge, 0);
  EXPECT_EQ(s.charge, 0);
  EXPECT_EQ(s.mu_charge, 0);
  EXPECT_EQ(s.add_charge, 0);
  EXPECT_TRUE(host.Lines("Rate").empty());
  // Prepaid again, so that the refusal comes from the destination and not from the billing option.
  s.bill_opt = "PRE";
  s.ShipToParty.Province = "ZZ";  // no rates
  EXPECT_FALSE(RateLTLShipment(s));
  EXPECT_EQ(s.pub_charge, 0);
}

// A damaged rate table answers NaN, infinity, a negative amount or billions:
// none of them is a charge; the order's first reference is logged and the
// shipment counts as not rated by that engine.
TEST(RatingEngines, AnAnswerThatIsNoChargeLeavesTheShipmentNotRated) {
  EngineInstallation host;
  // The installation's SHIPMENT says how much a charge column holds.
  const std::string complete = BuildHost("complete/host");
  // Both the table and its index are replaced, so that the limit for a charge is read from a
  // complete SHIPMENT.
  for (const char *ext : {".DBF", ".CDX"})
    std::filesystem::copy_file(complete + "/SHIPMENT" + ext, platform::ResolveHostPath(host.Settings().DataDir) +
                                                                 "/SHIPMENT" + ext,
                               std::filesystem::copy_options::overwrite_existing);
  // The last case is too wide for N 10.2: ten characters, of which the point and two decimals
  // leave seven digits before it, while 5389763072 has ten.
  const struct {
    const char *answer, *said;
  } cases[] = {
      {"nan", "answered nan for pub_charge, which is no amount"},
      {"inf", "answered inf for pub_charge, which is no amount"},
      {"-123.45", "answered -123.45 for pub_charge, which is negative"},
      {"5389763072", "answered 5389763072 for pub_charge, which does not fit its column (N 10.2)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer);
    ::setenv("ORDERS_RATING_ANSWERS", c.answer, 1);
    auto parcel = Boston();
    SetupUSRatingShipment(*parcel, 1);
    TShipment freight;
    freight.CARRIER = 2;
    freight.reference0 = "LTL-1";
    freight.bill_opt = "PRE";
    freight.ShipToParty.Province = "NY";
    freight.tot_wgt = 500;
    // ORDERS_LOG is not set in this test, so the log lines are expected on standard error.
    // Capturing starts after the set-up and covers just the two ratings.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RateUSShipment(*parcel, 1, "USPRATES", "USNRATES", "USMRATES", nullptr));
    EXPECT_FALSE(RateLTLShipment(freight));
    const std::string log = testing::internal::GetCapturedStderr();
    // Both engines take their answer from the same variable, so one loop can check the two
    // shipments.
    for (const TShipment *s : {parcel.get(), &freight}) {
      EXPECT_EQ(s->pub_charge, 0);
      EXPECT_EQ(s->charge, 0);
      EXPECT_EQ(s->mu_charge, 0);
      EXPECT_EQ(s->add_charge, 0);
    }
    EXPECT_NE(log.find(std::string("order ORD-1: the parcel engine ") + c.said), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("order LTL-1: the LTL engine ") + c.said), std::string::npos) << log;
  }
  // An answer that is a charge stands.
  ::setenv("ORDERS_RATING_ANSWERS", "12.5", 1);
  TShipment freight;
  freight.CARRIER = 2;
  freight.bill_opt = "PRE";
  freight.ShipToParty.Province = "NY";
  // The given answer replaces the computed charge, so this shipment needs no weight.
  EXPECT_TRUE(RateLTLShipment(freight));
  EXPECT_FLOAT_EQ(freight.pub_charge, 12.5f);
  ::unsetenv("ORDERS_RATING_ANSWERS");
}

// An engine file that is not there, not a library, or another engine's:
// one log line naming the file, then "not rated" for every call.
TEST(RatingEngines, AnEngineThatCannotBeUsedRatesNothing) {
  const std::string built = ORDERS_BINARY_DIR "/bin/";
  const struct {
    const char *what;
    const char *quenbyFrom;  // "" none, "-" garbage
    const char *reason;
  } cases[] = {
      {"missing", "", "the file is missing"},
      {"damaged", "-", "Quenby.so"},
      {"lacking entry points", "Marlevo.so", "it lacks NewSource, NewShipment"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir program, logDir;
    // The LTL engine is present in each case, to show that a parcel engine that fails does not
    // take it along.
    std::filesystem::copy_file(built + "Marlevo.so", program / "Marlevo.so");
    // Any other name is a real library copied under Quenby's file name: it loads, but has the
    // wrong entry points.
    if (std::string(c.quenbyFrom) == "-")
      WriteFile(program / "Quenby.so", "not an engine");
    else if (*c.quenbyFrom)
      std::filesystem::copy_file(built + c.quenbyFrom, program / "Quenby.so");
    ::setenv("ORDERS_LOG", (logDir / "log.txt").c_str(), 1);
    {
      // Lives in an inner block so that its destructor has closed the engines before the log is
      // read and before the program folder is removed.
      EngineInstallation host({}, false, program.path());
      auto s = Boston();
      CalcWeights(*s);
      SetupUSRatingShipment(*s, 1);
      s->pub_charge = s->charge = 5;
      EXPECT_FALSE(RateUSShipment(*s, 1, "USPRATES", "USNRATES", "USMRATES", nullptr));
      EXPECT_EQ(s->pub_charge, 0);
      EXPECT_EQ(s->charge, 0);
      // The same answer as for a slot without a zone, so callers need no separate case for an
      // engine that is not there.
      EXPECT_EQ(GetUSZone(1), -1);
      EXPECT_FALSE(CalculateUSRates("USPRATES"));
      // Far above the limits for additional handling, yet false, because no engine is there to
      // judge it.
      EXPECT_FALSE(parcel_engine::CheckForAddHand(100, 100, 100));
      EXPECT_EQ(parcel_engine::CalcUSDimWeight(1000), 0);
      EXPECT_TRUE(host.Lines("Calculate").empty());
      // The LTL engine beside it works.
      TShipment freight;
      freight.bill_opt = "PRE";
      freight.ShipToParty.Province = "IL";
      freight.tot_wgt = 1000;
      EXPECT_TRUE(RateLTLShipment(freight));
    }
    ::unsetenv("ORDERS_LOG");
    const std::string log = ReadFile(logDir / "log.txt");
    const std::string file = program / "Quenby.so";
    std::vector<std::string> engineLines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.find("rating engine") != std::string::npos) engineLines.push_back(line);
    // One line for all the calls made above: the reason is logged once and not again by each call.
    ASSERT_EQ(engineLines.size(), 1u) << log;
    EXPECT_NE(engineLines[0].find("The parcel rating engine " + file + " is not used ("), std::string::npos);
    EXPECT_NE(engineLines[0].find(c.reason), std::string::npos) << engineLines[0];
  }
}

// New York has slots 5 and 6 only; 20 x 10 x 10 in of 10 lb, billable 15 lb.
std::unique_ptr<TShipment> NewYork() {
  auto s = CrossBorder("10001", "US", "NY");
  TPackage &p = AddPackage(*s, 10);
  // 20 x 10 x 10 = 2000 cubic inches; divided by 139 that is 14.4, so 15 lb, more than the actual
  // 10. DIM_WGT stays 0 here, which is why the tests run CalcWeights before rating.
  p.LENGTH = 20;
  p.WIDTH = p.HEIGHT = 10;
  return s;
}

TEST(ImporterRating, WithoutVelmarchNBTheOrdersSlotIsRated) {
  EngineInstallation host;
  auto s = NewYork();
  CalcWeights(*s);
  // The service stays "U1" even though it has no price for this destination; no other slot is
  // tried.
  RateCrossBorderParcel(*s, 1);
  EXPECT_EQ(s->srv_lvl, "U1");
  EXPECT_EQ(s->pub_charge, 0);  // express does not reach New York
}

TEST(ImporterRating, UnderVelmarchNBTheSlotFinallyChosenIsRated) {
  EngineInstallation host({{"System Settings", "VelmarchNB", "1"}});
  auto s = NewYork();
  CalcWeights(*s);
  host.ForgetJournal();
  // The order asks for slot 1, which does not reach New York; with the setting on, the service
  // level, the zone and the charges are all those of slot 5.
  RateCrossBorderParcel(*s, 1);
  EXPECT_EQ(s->srv_lvl, "U5");
  EXPECT_EQ(s->zone, 7);
  // Standard, zone 7: 12 + 0.8 x 15 + 0.5 x 7 = 27.5; negotiated 22.5; marked-up 37.5.
  EXPECT_FLOAT_EQ(s->pub_charge, 27.5f);
  EXPECT_FLOAT_EQ(s->charge, 22.5f);
  EXPECT_FLOAT_EQ(s->mu_charge, 37.5f);
  const std::vector<std::string> details = host.Lines("SetShipPkgDetails");
  ASSERT_EQ(details.size(), 3u);  // the order's slot, the zones' set-up, the slot chosen
  // rfind from position 0 tests for a prefix. The field after the shipment number is the slot: 1
  // as ordered, 5 in the last set-up.
  EXPECT_EQ(details[0].rfind("Quenby\tSetShipPkgDetails\t1\t1\t", 0), 0u);
  EXPECT_EQ(details[2].rfind("Quenby\tSetShipPkgDetails\t1\t5\t", 0), 0u);
}

// Stands in for the lookup of a freight shipper. The party is cleared first, so an unknown id or
// an empty folder leaves it blank rather than with old values.
void FreightShipperOfTheTest(std::string_view dir, std::string_view id, TShipperInfo &party) {
  party.Clear();
  if (id != "SH1" || dir.empty()) return;
  party.SetPostalCode("K2P 1L4");
  party.FreightClass = 70;
}

TEST(ImporterRating, FreightTakesTheFreightShippersClassAndOrigin) {
  EngineInstallation host;
  SetFreightShipperLoader(&FreightShipperOfTheTest);
  TShipment s;
  s.CARRIER = 2;
  s.bill_opt = "PRE";
  // The key handed to the loader; neither the class nor the origin is set on the shipment itself.
  s.ShipperParty.ShipperId = "SH1";
  s.ShipToParty.Province = "NY";
  s.tot_wgt = 500;
  host.ForgetJournal();
  RateFreightShipment(s);
  // The loader is shared by the whole process, so it is taken out again before another test can
  // run into it.
  SetFreightShipperLoader(nullptr);
  EXPECT_FLOAT_EQ(s.CLASS, 70);
  // 500 lb at class 70: 40 x 5 x 0.7 = 140 and 34 x 5 x 0.7 = 119 below the minimum 150; 46 x 5 x 0.7 = 161.
  EXPECT_FLOAT_EQ(s.pub_charge, 150);
  EXPECT_FLOAT_EQ(s.charge, 150);
  EXPECT_FLOAT_EQ(s.mu_charge, 161);
  // "K2P 1L4" and 70 can only come from the loader, and they reach the engine as well as the
  // shipment.
  EXPECT_EQ(host.Lines("Rate"), std::vector<std::string>{"Marlevo\tRate\tK2P 1L4\tNY\t70\t500\t=1\t150\t150\t161\t25"});
}

}  // namespace
