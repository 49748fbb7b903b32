/*
 * Pins the exact bytes that numbers, dates and text become as index keys, and checks that
 * comparing those bytes orders numbers as their values do.
 */
#include <gtest/gtest.h>

#include "platform/xbase/cdx_index.h"
#include "xbase/cdx_test_support.h"

namespace {

using cdxtest::Hex;

TEST(CdxKeys, NumericBytesMatchTheFormat) {
  // A number from zero up is its big-endian double with the sign bit set; a negative one has all
  // bits inverted: -3.5 is C00C000000000000 and becomes 3FF3FFFFFFFFFFFF. Both zeros share one
  // key.
  struct Case {
    double value;
    const char *hex;
  } cases[] = {
      {-3.5, "3FF3FFFFFFFFFFFF"},  {0.0, "8000000000000000"},     {-0.0, "8000000000000000"},
      {42.1, "C0450CCCCCCCCCCD"},  {150.25, "C062C80000000000"},  {1000.0, "C08F400000000000"},
  };
  for (const Case &c : cases) {
    std::string key = xbase::EncodeNumericKey(c.value);
    EXPECT_EQ(Hex(key), c.hex) << c.value;
    EXPECT_EQ(xbase::DecodeNumericKey(key), c.value) << c.value;
  }
}

TEST(CdxKeys, DateBytesMatchTheFormat) {
  struct Case {
    int64_t jdn;
    const char *hex;
  } cases[] = {
      {2451544, "C142B42C00000000"},  // 1999-12-31
      {2460370, "C142C56900000000"},  // 2024-02-29
      {0, "8000000000000000"},        // empty date sorts first
  };
  for (const Case &c : cases) EXPECT_EQ(Hex(xbase::EncodeDateKey(c.jdn)), c.hex) << c.jdn;
}

TEST(CdxKeys, NumericKeysSortLikeTheirValues) {
  // Neighbours are compared, so the list must stay strictly ascending.
  const double values[] = {-1e300, -1000, -42.1, -3.5, -1e-300, 0, 1e-300, 3.5, 42.1, 1000, 1e300};
  for (size_t i = 1; i < std::size(values); ++i)
    EXPECT_LT(xbase::EncodeNumericKey(values[i - 1]), xbase::EncodeNumericKey(values[i])) << values[i];
}

TEST(CdxKeys, CharKeysArePaddedOrCut) {
  EXPECT_EQ(xbase::EncodeCharKey("AB", 5), "AB   ");
  EXPECT_EQ(xbase::EncodeCharKey("ABCDEFG", 3), "ABC");
  EXPECT_EQ(xbase::EncodeCharKey("", 2), "  ");
}

}  // namespace
