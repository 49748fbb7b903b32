// The list-file reader of MLS and SLS files: quotes, line ends, limits, case
// and blanks, field by field.
#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

#include "orders/maillist.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace {

// Small list files, one per case, are written to a temporary directory and read back with the
// engine's own reader. Each row gives the raw bytes and the fields expected from its lines. The
// parameterized test reads those fields in order, skips to the next line, and after the last row
// expects an empty field with the end-of-file flag set. A separate test covers a path that can't
// be opened.
struct ReaderCase {
  const char *what;
  std::string input;
  // The fields read from each line, in order; the reader then skips the line.
  std::vector<std::vector<std::string>> lines;
};

void PrintTo(const ReaderCase &c, std::ostream *os) { *os << c.what; }

// Input is lower case and the expected strings upper case, because the reader upper-cases what it
// keeps. For the doubled-quote case, 252 characters plus two for the pair make 254, over the
// quoted limit of 253, so the pair is dropped and 252 remain.
const std::string k300(300, 'x');
const std::string k254(254, 'X');
const std::string k253(253, 'X');
const std::string k252(252, 'X');

const ReaderCase kCases[] = {
    {"doubled quotes inside quotes are one quote", "\"A \"\"B\"\" C\",next\n", {{"A \"B\" C", "NEXT"}}},
    {"text after the closing quote is dropped", "\"ABC\"DEF,GHI\n", {{"ABC", "GHI"}}},
    {"a comma inside quotes belongs to the field", "\"A,B\",C\n", {{"A,B", "C"}}},
    {"a quote inside an unquoted field is a character", "A\"B,C\n", {{"A\"B", "C"}}},
    {"an unclosed quote ends with the line", "\"ABC\nD,E\n", {{"ABC", ""}, {"D", "E"}}},
    {"an unquoted field keeps 254 characters", k300 + ",NEXT\n", {{k254, "NEXT"}}},
    {"a quoted field keeps 253 characters", "\"" + k300 + "\",NEXT\n", {{k253, "NEXT"}}},
    {"a doubled quote counts two towards the quoted limit", "\"" + k252 + "\"\"\",NEXT\n", {{k252, "NEXT"}}},
    {"CR LF reads as LF", "A,B\r\nC,D\r\n", {{"A", "B"}, {"C", "D"}}},
    {"a carriage return inside a field is ignored", "A\rB,C\n", {{"AB", "C"}}},
    {"values are upper-cased", "abc,Mixed Case\n", {{"ABC", "MIXED CASE"}}},
    {"accented letters keep their case", "caf\xe9\n", {{"CAF\xc3\xa9"}}},
    {"blanks and control characters are trimmed", "  a b  ,\t c \x01,\" q \"\n", {{"A B", "C", "Q"}}},
    {"empty fields", ",,\n", {{"", "", ""}}},
    {"fields after the line end read empty", "A\nB\n", {{"A", "", ""}, {"B"}}},
    {"the last line needs no line feed", "A,B\nC", {{"A", "B"}, {"C", ""}}},
    {"an empty line reads empty fields", "\nA\n", {{"", ""}, {"A"}}},
};

class ListReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ListReader, ReadsTheFields) {
  const ReaderCase &c = GetParam();
  TempDir dir;
  int32_t processed = 0, errors = 0, stop = 0;
  TMailList list(&processed, &errors, &stop);
  list.ListPath = WriteFile(dir.path() + "/list.MLS", c.input);
  ASSERT_TRUE(list.OpenListFile());
  for (size_t line = 0; line < c.lines.size(); ++line) {
    // A row may ask for more fields than its line holds: "A\nB\n" gives "A", "", "" and B stays
    // unread, since only SkipLine moves on to the next line.
    for (size_t field = 0; field < c.lines[line].size(); ++field)
      EXPECT_EQ(list.ReadField(), c.lines[line][field]) << "line " << line + 1 << " field " << field + 1;
    list.SkipLine();
  }
  EXPECT_EQ(list.ReadField(), "");
  EXPECT_TRUE(list.AtEndOfFile);
  list.CloseListFile();
}

// The descriptions contain blanks, which test names can't, so CaseName converts them.
INSTANTIATE_TEST_SUITE_P(Cases, ListReader, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return CaseName(info.param.what); });

TEST(ListReaderFile, AMissingFileReadsAsEmpty) {
  int32_t processed = 0, errors = 0, stop = 0;
  TMailList list(&processed, &errors, &stop);
  list.ListPath = "/nowhere/list.MLS";
  EXPECT_FALSE(list.OpenListFile());
  EXPECT_TRUE(list.AtEndOfFile);
  EXPECT_EQ(list.ReadField(), "");
}

}  // namespace
