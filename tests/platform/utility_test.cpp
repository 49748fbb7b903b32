/*
 * Table-driven checks of the string, number and rounding helpers in util. Text helpers that share
 * one signature go through ExpectEach; the others loop over their own tables, with the input or
 * the expected text traced so that a failure names its row. Many rows sit at edges: empty text,
 * negative widths, characters of several bytes, and values just beside a rounding boundary.
 */
#include "platform/utility.h"

#include <climits>
#include <set>

#include <gtest/gtest.h>

namespace {

struct TextCase {
  const char *in;
  const char *out;
};

// Takes a plain function pointer, so it serves helpers that take a string_view and return a
// string.
void ExpectEach(std::string (*fn)(std::string_view), std::initializer_list<TextCase> cases) {
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fn(c.in), c.out);
  }
}

// All trailing separators go, not just one, but a root keeps its own: "/" and "C:\" stay as they
// are, and two backslashes alone shrink to one.
TEST(Utility, SafeDir) {
  ExpectEach(util::SafeDir, {{"", ""},
                             {"C:\\TV\\", "C:\\TV"},
                             {"C:\\TV\\\\", "C:\\TV"},
                             {"/srv/host/", "/srv/host"},
                             {"/srv/host", "/srv/host"},
                             {"/", "/"},
                             {"\\\\", "\\"},
                             {"C:\\", "C:\\"},
                             {"rel\\dir\\", "rel\\dir"}});
}

TEST(Utility, Trims) {
  ExpectEach(util::RTrim, {{"", ""}, {"abc  ", "abc"}, {"  abc", "  abc"}, {"a b \t\r\n", "a b"}, {"   ", ""}});
  ExpectEach(util::LTrim, {{"", ""}, {"  abc ", "abc "}, {"\tx", "x"}});
  ExpectEach(util::Trim, {{"", ""}, {"  a b  ", "a b"}, {"\xC3\xA9 ", "\xC3\xA9"}});
  ExpectEach(util::DeSpace, {{"", ""}, {"K1A 0B1", "K1A0B1"}, {" a b c ", "abc"}, {"none", "none"}});
  ExpectEach(util::NumOnly, {{"", ""}, {"12345-6789", "123456789"}, {"abc", ""}, {"-12.5", "125"}});
  ExpectEach(util::UpperAscii, {{"", ""}, {"abc Z9", "ABC Z9"}, {"\xC3\xA9", "\xC3\xA9"}});
}

// Counts are in characters, not bytes: two from the left of the five-byte \xC3\xA9t\xC3\xA9 gives
// three bytes. A count of zero or less gives empty text, and one past the end gives the whole
// text.
TEST(Utility, CopyLeftAndRight) {
  struct {
    const char *text;
    int count;
    const char *left, *right;
  } cases[] = {
      {"", 3, "", ""},
      {"abcdef", 3, "abc", "def"},
      {"abcdef", 0, "", ""},
      {"abcdef", -2, "", ""},
      {"abcdef", 6, "abcdef", "abcdef"},
      {"abcdef", 99, "abcdef", "abcdef"},
      {"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9", "\xC3\xA9"},  // whole characters, never half of one
      {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t", "t\xC3\xA9"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.count));
    EXPECT_EQ(util::CopyLeft(c.text, c.count), c.left);
    EXPECT_EQ(util::CopyRight(c.text, c.count), c.right);
  }
}

// Width is also counted in characters, so one two-byte letter padded to 3 gets two stars. Text
// already wider is never cut.
TEST(Utility, Padding) {
  struct {
    const char *text;
    int width;
    char pad;
    const char *out;
  } pads[] = {{"", 3, '0', "000"},     {"42", 6, '0', "000042"}, {"1234567", 6, '0', "1234567"},
              {"ab", 4, ' ', "  ab"},  {"ab", 0, '0', "ab"},     {"ab", -3, '0', "ab"},
              {"\xC3\xA9", 3, '*', "**\xC3\xA9"}};
  for (const auto &c : pads) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(util::lPad(c.text, c.width, c.pad), c.out);
  }
  // The sign comes before the zeros and counts towards the width: -5 at width 4 is "-005".
  // INT64_MIN has no positive counterpart in 64 bits, and INT_MIN as a width must not upset the
  // padding arithmetic.
  struct {
    int64_t value;
    int width;
    const char *out;
  } ints[] = {{0, 3, "000"},     {42, 6, "000042"}, {1234567, 6, "1234567"}, {-5, 4, "-005"},
              {-12345, 3, "-12345"}, {7, 0, "7"},   {INT64_MIN, 1, "-9223372036854775808"},
              {-3, INT_MIN, "-3"}};
  for (const auto &c : ints) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(util::IntToStrPadL(c.value, c.width), c.out);
  }
}

// Both read the longest numeric start and give 0 when there is none. "1e3" is 1 as an integer but
// 1000 as a double, integers out of range clamp to the 32-bit limits, and "inf" and "nan" count as
// no number.
TEST(Utility, AtoiAndAtod) {
  struct {
    const char *text;
    int32_t i;
    double d;
  } cases[] = {
      {"", 0, 0},          {" 5", 5, 5},           {"-12", -12, -12},      {"+7", 7, 7},
      {"12abc", 12, 12},   {"abc", 0, 0},          {"3.75", 3, 3.75},      {"-0.5", 0, -0.5},
      {".5", 0, 0.5},      {"1e3", 1, 1000},       {"\t 42\n", 42, 42},    {"- 5", 0, 0},
      {"99999999999", INT32_MAX, 99999999999.0},   {"-99999999999", INT32_MIN, -99999999999.0},
      {"inf", 0, 0},       {"nan", 0, 0},          {"1,5", 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(util::atoi(c.text), c.i);
    EXPECT_EQ(util::atod(c.text), c.d);
  }
}

// RoundUp goes towards positive infinity, so -2.6 becomes -2. MathamaticalRound sends halves the
// same way: 2.5 gives 3 and -2.5 gives -2. Results beyond 32 bits clamp.
TEST(Utility, Rounding) {
  struct {
    double x;
    int32_t up, nearest;
  } cases[] = {
      {0, 0, 0},           {12.6 * 5, 63, 63},      {2.1, 3, 2},        {2.5, 3, 3},
      {3.5, 4, 4},         {-2.5, -2, -2},          {-2.6, -2, -3},     {-3.5, -3, -3},
      {-0.5, 0, 0},        {0.49, 1, 0},            {1.15 * 100, 115, 115},
      {0.1 + 0.2, 1, 0},   {2.0000001, 3, 2},       {1e12, INT32_MAX, INT32_MAX},
      {-1e12, INT32_MIN, INT32_MIN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(util::RoundUp(c.x), c.up);
    EXPECT_EQ(util::MathamaticalRound(c.x), c.nearest);
  }
  EXPECT_EQ(util::RemoveNoise(12.6 * 5), 63.0);
  EXPECT_EQ(util::RemoveNoise(0.1 + 0.2), 0.3);
  // A real difference this small must survive, which is why RoundUp turns 2.0000001 into 3.
  EXPECT_EQ(util::RemoveNoise(2.0000001), 2.0000001);
}

// Goes up to the next multiple of the step: 2.3 / 0.5 is 4.6, which becomes 5 steps, or 2.5. In
// binary 0.3 / 0.1 is not exactly 3, yet 0.3 must stay 0.3. A step of 0 returns the value
// unchanged.
TEST(Utility, RoundUpToCentAndStep) {
  struct {
    double x, step, out;
  } cases[] = {
      {0.63, 0.01, 0.63},  {12.6 * 5 / 100, 0.01, 0.63}, {1.001, 0.01, 1.01}, {1.15, 0.01, 1.15},
      {2.3, 0.5, 2.5},     {2.5, 0.5, 2.5},              {0.3, 0.1, 0.3},     {10.01, 1, 11},
      {-1.25, 0.5, -1},    {0, 0.5, 0},                  {3.7, 0, 3.7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " step " + std::to_string(c.step));
    EXPECT_DOUBLE_EQ(util::RoundUpToStep(c.x, c.step), c.out);
    if (c.step == 0.01) {
      EXPECT_DOUBLE_EQ(util::RoundUpToCent(c.x), c.out);
    }
  }
}

// -3.25 is exact in binary, and its tie goes to the even digit, "-3.2". A result that rounds to
// zero loses its minus sign, and negative decimals count as none.
TEST(Utility, FormatFixed) {
  struct {
    double value;
    int decimals;
    const char *out;
  } cases[] = {{0, 2, "0.00"}, {2.5, 2, "2.50"}, {-3.25, 1, "-3.2"}, {1234567.891, 2, "1234567.89"},
               {7, 0, "7"},    {-0.001, 2, "0.00"}, {1.5, -1, "2"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(util::FormatFixed(c.value, c.decimals), c.out);
  }
}

TEST(Utility, SameText) {
  EXPECT_TRUE(util::SameText("", ""));
  EXPECT_TRUE(util::SameText("Shipment", "SHIPMENT"));
  EXPECT_FALSE(util::SameText("Shipment", "Shipments"));
  EXPECT_FALSE(util::SameText("\xC3\xA9", "\xC3\x89"));  // ASCII only
}

// Dashes are skipped and the rest is read as a base 36 number, then written with A to Z as digits
// 0 to 25. "7K12" is 352550, which gives U, B, N, Q (20, 1, 13, 16). Each leading zero adds an A,
// so numbers differing only there stay different.
TEST(Utility, Base26) {
  ExpectEach(util::Base26, {{"", ""},
                            {"---", ""},
                            {"0", "A"},
                            {"1", "B"},
                            {"P", "Z"},     // 25
                            {"Q", "BA"},    // 26
                            {"7K12", "UBNQ"},
                            {"7k12", "UBNQ"},
                            {"7K-12", "UBNQ"},
                            {"007K12", "AAUBNQ"}});
  // Tracking numbers that differ anywhere give different lead numbers.
  std::set<std::string> seen;
  const std::string base = "7K123456010000000";
  for (int serial = 0; serial < 200; ++serial) {
    std::string number = base;
    number.replace(10, 7, std::to_string(1000000 + serial * 37).substr(0, 7));
    for (char check : {'0', '9', 'A'}) {
      const std::string lead = util::Base26(number + check);
      EXPECT_EQ(lead.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
      // Eighteen base 36 digits need at most twenty base 26 letters.
      EXPECT_LE(lead.size(), 20u);
      EXPECT_TRUE(seen.insert(lead).second) << number << check;
    }
  }
  EXPECT_NE(util::Base26("0012"), util::Base26("012"));
}

}  // namespace
