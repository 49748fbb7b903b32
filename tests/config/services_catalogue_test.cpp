/*
 * Checks how a shipment's lane and options choose the service record of a slot, and how a service
 * code leads back to its slot. Most table tests pass their options through Load and then ask for
 * name, code and offered flag by slot; slot 7 answers for a code that has none. The settings
 * object is shared by the tests, so a test that changes a setting, the rating folder or the
 * shipper's country puts it back. The scope test edits its own copy of the tables to show when a
 * change is seen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "config/service_catalogue.h"
#include "config/services.h"
#include "config/services_test_host.h"
#include "platform/host_path.h"
#include "support/temp_dir.h"

namespace {

class ServicesCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { UseZoneInstallation(); }
};

// The defaults describe a plain domestic shipment, so a case names only what differs. Designated
// initializers must follow the order of these members, so moving one can break the cases below.
struct Options {
  uint8_t kind = kLaneDomestic;
  bool saturday = false;
  uint8_t delConf = 0;
  bool cod = false, xCod = false;
  int returnKind = 0;
  bool tradequill = false, vigilon = false, exFreight = false;
};

// Each call fills a new object, so nothing carries over from an earlier choice of options. Several
// neighbouring arguments are of type bool; the compiler would not notice two of them swapped.
TServices Load(const Options &o) {
  TServices s;
  s.LoadServiceTable(o.kind, o.saturday, o.delConf, o.cod, o.xCod, o.returnKind, o.tradequill, o.vigilon,
                     o.exFreight);
  return s;
}

TEST_F(ServicesCatalogueTest, PlainDomesticLaneAndCodesBackToSlots) {
  TServices s = Load({});
  const char *names[] = {"Dawnlet", "Express", "Express Saver", "Expedited", "", "Standard", "Economy"};
  const char *codes[] = {"10", "01", "02", "03", "", "05", "06"};
  for (int slot = 0; slot < 7; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(s.GetServiceName(slot), names[slot]);
    EXPECT_EQ(s.GetTrackCode(slot), codes[slot]);
    EXPECT_EQ(s.IsOffered(slot), slot != 4);
    // Slot 4 has no domestic record and thus an empty code, which leads to slot 7 and not back to
    // 4.
    if (slot != 4) {
      EXPECT_EQ(TServices::SlotOfServiceCode(s.GetTrackCode(slot)), slot);
    }
  }
}

// Name, code and offered flag are checked together because a slot can be named without being
// offered. With Saturday set, slot 1 has a record of its own with code "21", while slot 0 falls
// back to "Dawnlet" with code "10" and is not offered. On a return lane there is no such fallback:
// without a matching record name and code stay empty.
TEST_F(ServicesCatalogueTest, OptionsChooseTheRecordOfTheSlot) {
  struct Case {
    const char *name;
    Options options;
    int slot;
    const char *service, *code;
    bool offered;
  } cases[] = {
      {"Saturday record", {.saturday = true}, 1, "Express Saturday", "21", true},
      {"signature record", {.delConf = 2}, 1, "Express Signature", "S1", true},
      // Without a match the plain record names the slot, not offered.
      {"no Saturday record", {.saturday = true}, 0, "Dawnlet", "10", false},
      {"no Saturday record, freight record first", {.saturday = true}, 2, "Express Saver", "02", false},
      {"no signature record", {.delConf = 2}, 5, "Standard", "05", false},
      {"express freight", {.exFreight = true}, 2, "Express Freight", "E2", true},
      {"express freight not offered", {.exFreight = true}, 1, "Express", "01", false},
      // Vigilon counts only for a return service.
      {"Vigilon without a return", {.vigilon = true}, 1, "Express", "01", true},
      {"C.O.D. record", {.cod = true}, 3, "Expedited C.O.D.", "33", true},
      {"tagless C.O.D. compared", {}, 3, "Expedited", "03", true},
      {"return lane", {.kind = kLaneReturn, .returnKind = 1}, 1, "Return Express", "R1", true},
      {"return lane with Vigilon", {.kind = kLaneReturn, .returnKind = 1, .vigilon = true}, 1,
       "Return Express Vigilon", "W1", true},
      {"electronic return label", {.kind = kLaneReturn, .returnKind = 2}, 3, "Return Expedited", "R3", true},
      {"return kind without a record", {.kind = kLaneReturn, .returnKind = 2}, 1, "", "", false},
      {"unknown return kind", {.kind = kLaneReturn, .returnKind = 9}, 1, "", "", false},
      {"slot without records", {.kind = kLaneCanadaToUS}, 1, "", "", false},
      {"Tridell of the transborder lane", {.kind = kLaneCanadaToUS}, 4, "Tridell", "04", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TServices s = Load(c.options);
    EXPECT_EQ(s.GetServiceName(c.slot), c.service);
    EXPECT_EQ(s.GetTrackCode(c.slot), c.code);
    EXPECT_EQ(s.IsOffered(c.slot), c.offered);
  }
}

// With the setting off, slot 3 answers with the C.O.D. record "33" although the options ask for no
// C.O.D.; with it on, the same options give "03".
TEST_F(ServicesCatalogueTest, TaglessCodOffIgnoresTheCodFlag) {
  ASSERT_TRUE(SystemSettings->SetBool("COD Options", "Use Tagless COD", false));
  TServices s = Load({});
  EXPECT_EQ(s.GetTrackCode(3), "33");
  EXPECT_TRUE(s.IsOffered(3));
  // Later tests use the same settings object, and the plain case of slot 3 expects "03", so the
  // setting has to be on again.
  ASSERT_TRUE(SystemSettings->SetBool("COD Options", "Use Tagless COD", true));
}

TEST_F(ServicesCatalogueTest, SlotOfServiceCode) {
  struct Case {
    // The flag chooses which records are searched, so one code can have two slots: "01" is slot 1
    // without it and slot 2 with it.
    bool usCodes;
    const char *code;
    int slot;
  } cases[] = {
      {false, "01", 1}, {true, "01", 2},   // the US-side record of the same code
      {false, "13", 4}, {true, "13", 5},   // "13" stands for "04" outside the US codes
      {true, "04", 7},  {false, "", 7},    {true, "", 7},
      {false, "ZZ", 7}, {false, "1", 7},   // codes compare whole
  };
  for (const Case &c : cases)
    EXPECT_EQ(TServices::SlotOfServiceCodeFor(c.usCodes, c.code), c.slot) << c.code << " us " << c.usCodes;
}

// One order asks the catalogue the same few questions many times: inside a
// scope each is read once and answered as without one, so a change of the
// table is seen from the next order (the end of the outermost scope) on.
TEST_F(ServicesCatalogueTest, AScopeAnswersEachQuestionOnce) {
  // The test writes to the tables, and the fixture's folder serves the other tests too, so it
  // works on a copy.
  TempDir copy;
  std::filesystem::copy(platform::ResolveHostPath(SystemSettings->RatingDir), copy.path(),
                        std::filesystem::copy_options::recursive);
  // Points the settings at the copy and keeps the old folder, which the last line of the test puts
  // back.
  const std::string rating = std::exchange(SystemSettings->RatingDir, copy.path());
  // Makes two edits that two different questions can see: the slot of code "01" and the name of
  // domestic slot 1.
  auto change = [&] {
    DATA4 codes = mOpen(CodeBaseHandle, copy.path() + "\\SERVICES", "CODES");
    // Moves the "01" records to slot 6, except those with dest "N". The US-side answer comes from
    // the records left alone, so it stays 2 to the end of the test.
    for (int rc = d4seek(codes, "01"); rc == r4success; rc = d4seekNext(codes, "01"))
      if (fetch(codes, "dest") != "N") {
        ASSERT_TRUE(ireplace(codes, "OPTION", 6));
      }
    ASSERT_EQ(d4seek(codes, "01"), r4success);
    ASSERT_EQ(d4tagSelect(codes, "SERVICES"), 0);
    // The key joins the lane letter and the slot, here the domestic lane and slot 1. Only the
    // plain record is renamed; "Express Saturday" keeps its name and can be compared later.
    for (int rc = d4seek(codes, "D 1"); rc == r4success; rc = d4seekNext(codes, "D 1"))
      if (fetch(codes, "SERVICE") == "Express") {
        ASSERT_TRUE(replace(codes, "SERVICE", "Express Renamed"));
      }
    d4close(codes);
  };
  {
    TCatalogueScope order;
    EXPECT_EQ(TServices::SlotOfServiceCode("01"), 1);
    EXPECT_EQ(TServices::SlotOfServiceCodeFor(true, "01"), 2);
    EXPECT_EQ(Load({}).GetServiceName(1), "Express");
    EXPECT_EQ(Load({.saturday = true}).GetServiceName(1), "Express Saturday");
    // From here on the table says slot 6 and "Express Renamed", but both questions were already
    // asked in this scope and keep their first answers.
    change();
    TCatalogueScope leg;  // nested: the same answers
    EXPECT_EQ(TServices::SlotOfServiceCode("01"), 1);
    EXPECT_EQ(TServices::SlotOfServiceCodeFor(true, "01"), 2);
    EXPECT_EQ(Load({}).GetServiceName(1), "Express");
  }
  // Both scopes have ended, so the question goes to the table again and finds the new slot.
  EXPECT_EQ(TServices::SlotOfServiceCode("01"), 6);
  EXPECT_EQ(Load({}).GetServiceName(1), "Express Renamed");
  {
    // A new scope starts without the answers of the earlier one, so it sees the edited table from
    // its first question.
    TCatalogueScope next;
    EXPECT_EQ(TServices::SlotOfServiceCode("01"), 6);
    EXPECT_EQ(TServices::SlotOfServiceCodeFor(true, "01"), 2);
    EXPECT_EQ(Load({.saturday = true}).GetServiceName(1), "Express Saturday");  // another question, read afresh
  }
  SystemSettings->RatingDir = rating;
}

// The last two digits are the zone, and the first depends on the service and, for some services,
// on the destination: "10" in zone 2 gives 702 to CA, 402 to US and 902 to FR. Zone -1 is written
// as 99, so "06" gives "099". An unknown service gives "000" whatever the zone.
TEST_F(ServicesCatalogueTest, ServiceLevelCodes) {
  struct Case {
    const char *code;
    int32_t zone;
    const char *dest, *expected;
  } cases[] = {
      {"05", 5, "CA", "205"}, {"10", 2, "FR", "902"}, {"10", 2, "CA", "702"}, {"10", 2, "US", "402"},
      {"01", 3, "PR", "403"}, {"01", 3, "FR", "903"}, {"02", 3, "MX", "503"}, {"02", 3, "JP", "803"},
      {"03", 1, "US", "301"}, {"03", 1, "GB", "601"}, {"04", 7, "FR", "207"}, {"06", -1, "CA", "099"},
      {"ZZ", 5, "CA", "000"}, {"", 5, "CA", "000"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TServices::ServiceLevelCode(c.code, c.zone, c.dest), c.expected) << c.code << " " << c.dest;
}

// The kind follows from the pair of countries, not from the destination alone: US is the
// transborder lane from CA but US origin from US. Equal countries outside the US count as
// domestic, as FR to FR shows. PR is not treated as US for a shipment from CA and falls under
// international.
TEST_F(ServicesCatalogueTest, LaneKinds) {
  EXPECT_EQ(TServices::TableKind("US", "CA"), kLaneUSOrigin);
  EXPECT_EQ(TServices::TableKind("US", "US"), kLaneUSOrigin);
  EXPECT_EQ(TServices::TableKind("CA", "CA"), kLaneDomestic);
  EXPECT_EQ(TServices::TableKind("CA", "US"), kLaneCanadaToUS);
  EXPECT_EQ(TServices::TableKind("CA", "PR"), kLaneInternational);
  EXPECT_EQ(TServices::TableKind("FR", "FR"), kLaneDomestic);

  EXPECT_EQ(TServices::TableKindRS(1, "US", "CA", 0), kLaneReturn);
  EXPECT_EQ(TServices::TableKindRS(1, "US", "US", 0), kLaneReturnWithinUS);
  EXPECT_EQ(TServices::TableKindRS(1, "US", "US", 1), kLaneUSOrigin);
  EXPECT_EQ(TServices::TableKindRS(1, "CA", "CA", 0), kLaneDomestic);
  EXPECT_EQ(TServices::TableKindRS(0, "CA", "US", 0), kLaneCanadaToUS);

  // From the installation shipper's country ("CA" here, then "US").
  EXPECT_EQ(TServices::Scope("CA"), kLaneDomestic);
  EXPECT_EQ(TServices::Scope("US"), kLaneCanadaToUS);
  EXPECT_EQ(TServices::Scope("FR"), kLaneInternational);
  // Scope is given only the destination, so a new shipper country changes its answer: US turns
  // from transborder to domestic, and CA from domestic to US origin.
  SystemSettings->ShipperInfo->Country = "US";
  EXPECT_EQ(TServices::Scope("US"), kLaneDomestic);
  EXPECT_EQ(TServices::Scope("CA"), kLaneUSOrigin);
  SystemSettings->ShipperInfo->Country = "CA";

  EXPECT_TRUE(TServices::UseUSOriginCodes("US", "PR", 1));
  EXPECT_FALSE(TServices::UseUSOriginCodes("US", "CA", 1));
  EXPECT_FALSE(TServices::UseUSOriginCodes("US", "US", 0));

  const char *letters[] = {"D", "T", "I", "N", "R", "U", ""};
  // The loop runs one past the last lane kind with a letter, to show that an unknown kind gives an
  // empty text.
  for (uint8_t k = 0; k < 7; ++k) EXPECT_EQ(LaneLetter(k), letters[k]);
}

// These lookups need no installation, hence the plain test. A code without a slot of its own, here
// "STD" or an empty one, gives 7 as in the catalogue. The prefixes are indexed by slot, so their
// order has to follow the slot numbers.
TEST(ServiceCodeTablesTest, SlotsOfInternationalCodesAndFieldPrefixes) {
  EXPECT_EQ(ServiceSlotFromCode("EXW"), 0);
  EXPECT_EQ(ServiceSlotFromCode("XPR"), 1);
  EXPECT_EQ(ServiceSlotFromCode("WXS"), 2);
  EXPECT_EQ(ServiceSlotFromCode("XPD"), 3);
  EXPECT_EQ(ServiceSlotFromCode("STD"), 7);
  EXPECT_EQ(ServiceSlotFromCode(""), 7);
  EXPECT_STREQ(ServiceFieldPrefixes[2], "SAV_");
  EXPECT_STREQ(ServiceFieldPrefixes[6], "ECN_");
}

}  // namespace
