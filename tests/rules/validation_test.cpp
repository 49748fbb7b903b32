// The message lists, and Validate on the services that really reach a
// destination.
#include <algorithm>

#include "config/services_test_host.h"
#include "rules_test_host.h"

namespace {

using rulestest::PassingShipment;
using rulestest::RulesTest;
using V = std::vector<std::string>;

// Both lists are optional values, so they must be tested before they are dereferenced. First can
// be called without that test and gives an empty string when there is no error.
TEST(ValidationErrorsTest, ListsAreCreatedByTheFirstError) {
  ValidationErrors e;
  EXPECT_FALSE(e.Messages.has_value());
  EXPECT_FALSE(e.Codes.has_value());
  EXPECT_EQ(e.First(), "");
  e.AddError("first", 12998);
  e.AddError("second", -1);
  EXPECT_EQ(*e.Messages, (V{"first", "second"}));
  EXPECT_EQ(*e.Codes, (V{"12998", "-1"}));
  // From here on the lists differ in length, three messages to two codes, so a code cannot be
  // matched to its message by position.
  e.AddMessage("postal");
  EXPECT_EQ(e.Messages->size(), 3u);
  EXPECT_EQ(e.Codes->size(), 2u) << "the postal check adds no code";
}

// One error object goes through three calls. Each answer tells whether that call added something,
// so the first two are false although the list already holds an entry.
TEST_F(RulesTest, AnswerCountsOnlyThisCallsErrors) {
  ValidationErrors e;
  e.AddError("from an earlier check", 1);
  auto s = PassingShipment();
  TServices all;
  all.Available = 0x7F;
  EXPECT_FALSE(ValidateWithServices(*s, e, all, false));
  EXPECT_FALSE(ValidateMore(*s, e));
  s->ShipToParty.City = "";
  EXPECT_TRUE(ValidateWithServices(*s, e, all, false));
  EXPECT_EQ(*e.Messages, (V{"from an earlier check", "Ship To City cannot be blank."}));
  EXPECT_EQ(*e.Codes, (V{"1", "12200"}));
}

// The zone installation: express reaches Toronto, nothing reaches Sudbury.
TEST(ValidateTest, ServicesComeFromTheLane) {
  UseZoneInstallation();
  struct Case {
    const char *postal;
    bool reached;
  } cases[] = {{"M5V 3L9", true}, {"P3A 1A1", false}};
  for (const Case &c : cases) {
    auto s = PassingShipment();
    s->ShipToParty.SetPostalCode(c.postal);
    s->ShipToParty.Province = "XX";
    ValidationErrors e;
    Validate(*s, e);
    // Codes is absent when no rule was broken, hence the fallback to an empty list. Only 12208 is
    // counted, so other errors do not matter here.
    const V codes = e.Codes.value_or(V{});
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "12208") == 0, c.reached) << c.postal;
    EXPECT_EQ(s->ShipToParty.Province, "ON") << "derived from the postal code, and kept";
  }
}

TEST_F(RulesTest, ProvincesOfCanadianPartiesAreDerived) {
  auto s = PassingShipment();
  s->ShipToParty.Province = "QC";
  // The sold-to is blank in the passing shipment, so it needs a Canadian country and a postal code
  // before a province can be derived.
  s->SoldToParty.Country = "CA";
  s->SoldToParty.SetPostalCode("H2X 1Y4");
  s->BillToParty.Province = "";
  // Only the country changes; the Ottawa postal code stays, which would give ON if the country
  // were not checked.
  s->DutyPayerParty.Country = "US";
  s->DutyPayerParty.Province = "NY";
  s->ShipperParty.Province = "QC";
  ValidationErrors e;
  Validate(*s, e);
  EXPECT_EQ(s->ShipToParty.Province, "ON");
  EXPECT_EQ(s->SoldToParty.Province, "QC");
  EXPECT_EQ(s->BillToParty.Province, "ON");
  EXPECT_EQ(s->DutyPayerParty.Province, "NY") << "not Canadian";
  EXPECT_EQ(s->ShipperParty.Province, "QC") << "the shipper is left as it is";
}

}  // namespace
