// Postal-code formats by country, provinces, states and the POSTAL ranges.
#include "config/postal_codes.h"

#include <gtest/gtest.h>

#include "settings_test_support.h"

using settings_test::Environment;
using settings_test::Folder;
using settings_test::Host;

namespace {

// The order of the members matters: env is built from the path of program, so program has to be
// declared before it. Members are destroyed in reverse, so env goes while both folders still
// exist.
struct Installation {
  Installation() : host("party_host"), env(program.path()) { env.Start(host.path()); }
  Host host;
  Folder program;
  Environment env;
};

}  // namespace

// In a mask A stands for a letter of either case and 9 for a digit, and a blank also accepts a
// hyphen. A star accepts whatever follows, even nothing: "K1" matches "A9*", but "K" lacks the
// digit. Blanks around a mask do not count, and a blank mask accepts everything.
TEST(PostalCodes, Masks) {
  struct {
    const char *value;
    const char *mask;
    bool match;
  } cases[] = {
      {"K1A 0B1", "A9A 9A9", true},  {"K1A-0B1", "A9A 9A9", true},   {"k1a 0b1", "A9A 9A9", true},
      {"K1A0B1", "A9A9A9", true},    {"K1A 0B", "A9A 9A9", false},   {"K1A 0B1", "A9A9A9", false},
      {"11A 0B1", "A9A 9A9", false}, {"anything", "", true},         {"anything", "  ", true},
      {"K1A 0B1", " A9A 9A9 ", true}, {"K1", "A9*", true},  {"K", "A9*", false},          {"K1X", "A9*", true},
      {"K1XYZ", "A9*", true},        {"K1 ", "A9A 9A9", false},
  };
  for (const auto &c : cases) EXPECT_EQ(MatchesPostalMask(c.value, c.mask), c.match) << c.value << " / " << c.mask;
}

// Each call takes the first number and cuts it off the list together with its comma. An entry that
// is no number gives 0, and so does a used-up list, so a caller cannot tell the two apart.
TEST(PostalCodes, ListIntegers) {
  std::string list = "4, 5,x,";
  EXPECT_EQ(NextListInt(list), 4);
  EXPECT_EQ(list, " 5,x,");
  EXPECT_EQ(NextListInt(list), 5);
  EXPECT_EQ(NextListInt(list), 0);
  EXPECT_EQ(NextListInt(list), 0);
  EXPECT_EQ(list, "");
  EXPECT_EQ(NextListInt(list), 0);
}

TEST(PostalCodes, Composition) {
  struct {
    const char *code;
    int punctuation, composition;
    bool ok;
    int count;
  } cases[] = {
      {"123-4567", 2, 2, true, 7}, {"123 4567", 2, 2, false, 3}, {"123 45-6", 3, 2, true, 6},
      {"AB 12", 1, 1, true, 4},    {"AB12", 0, 2, false, 0},     {"ABCD", 0, 3, true, 4},
      {"AB1", 0, 7, false, 2},     {"", 0, 1, true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    // Starts at a value no check gives, so that a count left unset shows. The count covers the
    // letters and digits accepted before the check ends: "123 4567" is refused at the blank after
    // 3, and an empty code gives 0.
    int count = -1;
    EXPECT_EQ(CheckPostalComposition(c.code, c.punctuation, c.composition, count), c.ok);
    EXPECT_EQ(count, c.count);
  }
}

// A code is valid when it passes the check or when its country does not require one: "ABC" fails
// the check for XB and is still valid. Countries without a rule, such as ZZ or an empty one,
// accept what they are given.
TEST(PostalCodes, CheckByCountry) {
  Installation inst;
  struct {
    const char *country;
    const char *code;
    bool check;
    bool required;
    bool valid;
  } cases[] = {
      {"CA", "K1A 0B1", true, true, true},    {"CA", "K1A-0B1", true, true, true},
      {"CA", "K1A0B1", true, true, true},     {"CA", "K1A 0B", false, true, false},
      {"US", "12345", true, true, true},      {"US", "12345-6789", true, true, true},
      {"PR", "123456789", true, true, true},  {"US", "1234", false, true, false},
      {"US", "1234A", false, true, false},    {"PR", "12345X6789", true, true, true},
      {"XA", "123-4567", true, true, true},   {"XA", "123 4567", false, true, false},
      {"XA", "123-456", false, true, false},  {"XB", "ABC", false, false, true},
      {"XC", "AB12", false, true, false},     {"XD", "???", true, true, true},
      {"XE", "ABCD", true, true, true},       {"XE", "ABCDE", false, true, false},  // 0 ends the list
      {"GB", "SW1A 1AA ", true, true, true},  {"GB", "SW1A-1AA", false, true, false},
      {"ZZ", "anything", true, true, true},   {"", "", true, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.country << " " << c.code);
    // Starts as the opposite of the expected value, so a call that leaves it unset fails the test.
    bool required = !c.required;
    EXPECT_EQ(CheckPostalCode(c.country, c.code, required), c.check);
    EXPECT_EQ(required, c.required);
    EXPECT_EQ(IsValidPostalCode(c.country, c.code), c.valid);
  }
}

// The first letter mostly decides, so no table is needed. X codes need their first three
// characters to tell NU from NT, and some K1A codes belong to QC by their last three. Letters
// count only in upper case: "k1a0c9" gives no province.
TEST(PostalCodes, Provinces) {
  struct {
    const char *code;
    const char *province;
  } cases[] = {
      {"A1A 1A1", "NF"}, {"B3H 4R2", "NS"}, {"C1A 4P3", "PE"}, {"E1C 4M3", "NB"}, {"G1R 4P5", "QC"},
      {"H2X 1Y4", "QC"}, {"J8T 3R4", "QC"}, {"K2P 1L4", "ON"}, {"L4W 1A1", "ON"}, {"M5V 2T6", "ON"},
      {"N2L 3G1", "ON"}, {"P3A 1A1", "ON"}, {"R3C 4T3", "MB"}, {"S4P 3Y2", "SK"}, {"T2P 2M5", "AB"},
      {"V6B 4Y8", "BC"}, {"X0A1H0", "NU"}, {"X0B 1J0", "NU"}, {"X0C0A0", "NU"}, {"X0E 0P0", "NT"},
      {"X1A2P7", "NT"},  {"Y1A 1A1", "YT"}, {"D1A 1A1", ""},   {"Z1A 1A1", ""},   {"k1a0c9", ""},
      {"", ""},
      // The Quebec codes among the K codes, with and without the blank.
      {"K1A0C9", "QC"},  {"K1A 0C9", "QC"}, {"K1A-1L4", "QC"}, {"K1A 0B1", "ON"}, {"K1A0C8", "ON"},
  };
  for (const auto &c : cases) EXPECT_EQ(ProvinceFromPostal(c.code), c.province) << c.code;
}

// The first five digits decide, so "10001-1234" gives the same state as "10001". A shorter ZIP or
// one outside the table gives an empty state.
TEST(PostalCodes, StatesFromZip) {
  Installation inst;
  struct {
    const char *zip;
    const char *state;
  } cases[] = {{"10001", "NY"}, {"10001-1234", "NY"}, {"00901", "PR"}, {"99999", ""}, {"", ""}, {"1000", ""}};
  for (const auto &c : cases) EXPECT_EQ(StateFromZip(c.zip), c.state) << c.zip;
}

TEST(PostalCodes, SeekPostalRanges) {
  Installation inst;
  DATA4 postal = mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\POSTAL", "POSTAL_TO");
  ASSERT_NE(postal, nullptr);
  struct {
    const char *code;
    int slic;  // 0: not found
  } cases[] = {
      {"K1A 0B9", 100}, {"K1A0B9", 100},  // a range's last code
      {"K1A 0A5", 100}, {"K1A0A5", 100},  // inside a range
      {"K1A 0C9", 101},                   // past the ranges of its area: the "***" record
      {"M5V 2T6", 300},                   // beyond the last range end
      {"K2P 2A1", 0},                     // no range and no "***" record
      {"A1A 1A1", 0},                     // before the first range
      {"", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    const bool found = SeekPostal(postal, c.code);
    EXPECT_EQ(found, c.slic != 0);
    // SeekPostal leaves the table on the record it found, and the field is read from there. After
    // a failed search there is no record to compare.
    if (found) {
      EXPECT_EQ(ifetch(postal, "SLIC"), c.slic);
    }
  }
  d4close(postal);
}
