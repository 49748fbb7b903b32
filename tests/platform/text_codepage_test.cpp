#include "platform/text_codepage.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(CodePage, KnownCharacters) {
  struct {
    const char *cp1252;
    const char *utf8;
  } cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},          // euro sign
      {"\x81", "\xC2\x81"},              // undefined byte keeps its value
      {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"\x92", "\xE2\x80\x99"},          // right single quote
      {"\x9F", "\xC5\xB8"},              // Y with diaeresis
      {"\xA0", "\xC2\xA0"},
      {"\xE9", "\xC3\xA9"},
      {"\xFF", "\xC3\xBF"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(CodePage, TextWindows1252CannotHold) {
  struct {
    const char *utf8;
    const char *cp1252;
  } cases[] = {
      {"\xE4\xB8\xAD", "?"},          // CJK character
      {"\xF0\x9F\x98\x80", "?"},      // emoji
      {"a\xE9" "b", "a\xE9" "b"},     // stray Windows-1252 byte kept as it is
      {"\xC3", "\xC3"},               // truncated sequence kept
      {"\xC0\xAF", "\xC0\xAF"},       // overlong form is not a character
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // surrogate is not a character
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(CodePage, UpperCase) {
  struct {
    const char *in;
    const char *out;
  } utf8Cases[] = {
      {"", ""},
      {"abc xyz 123", "ABC XYZ 123"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},   // été
      {"\xC3\xBF", "\xC5\xB8"},                     // ÿ -> Ÿ
      {"\xC5\xA1\xC5\x93\xC5\xBE", "\xC5\xA0\xC5\x92\xC5\xBD"},  // š œ ž
      {"\xC3\xB7\xC3\x9F", "\xC3\xB7\xC3\x9F"},     // ÷ and ß unchanged
      {"\xD0\xB4", "\xD0\xB4"},                     // Cyrillic unchanged
  };
  for (const auto &c : utf8Cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(UpperCp1252(c.in), c.out);
    EXPECT_EQ(UpperCp1252Bytes(Utf8ToCp1252(c.in)), Utf8ToCp1252(c.out));
  }
}

}  // namespace
