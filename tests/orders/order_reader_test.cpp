// The order-file reader: framing of fields and lines, limits, case and blanks.
#include <string>
#include <vector>

#include "order_test_support.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// Writes small order files and checks what the engine's reader makes of their bytes: the fields of
// a line, the numbers and flags in them, and the byte offset. ReadAll runs the whole read loop,
// while the tests of numbers and of the offset call the read and skip methods one by one. Both
// ways depend on the engine's AtEndOfLine and AtEndOfFile flags, and SkipLine must be called to
// get from one line to the next.
class OrderReader : public ordertest::OrderFileTest {
 protected:
  Records ReadAll(const std::string &bytes) {
    UseFile(bytes);
    EXPECT_TRUE(engine_->OpenOrderFile());
    Records out;
    while (!engine_->AtEndOfFile) {
      std::vector<std::string> record;
      do record.push_back(engine_->ReadField());
      while (!engine_->AtEndOfLine && !engine_->AtEndOfFile);
      engine_->SkipLine();
      // A read after the last line end can give one empty field at the end of the file, which is
      // no record. An empty line in mid-file gives the same single field but is kept, because
      // AtEndOfFile is not yet set.
      if (!(engine_->AtEndOfFile && record.size() == 1 && record[0].empty())) out.push_back(record);
    }
    engine_->CloseOrderFile();
    return out;
  }
};

TEST_F(OrderReader, LinesGiveTheirFields) {
  // The lengths sit on either side of the quote-pair limit: after 251 letters the pair takes
  // places 252 and 253 and is kept, after 252 it would reach 254 and only the letters remain.
  const std::string a252(252, 'a'), a251(251, 'a'), x300(300, 'x');
  struct Case {
    const char *what;
    std::string bytes;
    Records fields;
  } cases[] = {
      {"quoted comma", "H,2,\"Acme, Inc\",x\n", {{"H", "2", "ACME, INC", "X"}}},
      {"doubled quotes stay doubled", "\"A\"\"B\",c\n", {{"A\"\"B", "C"}}},
      {"quote before a letter runs on", "\"ab\"cd,ef\",g\n", {{"AB\"CD,EF", "G"}}},
      {"lone quote pair", "\"\",x,\"\"\n", {{"", "X", ""}}},
      {"quote after the first character", "ab\"c,d\n", {{"AB\"C", "D"}}},
      {"empty fields", "a,,b,\n", {{"A", "", "B", ""}}},
      {"CR LF and LF alike", "a,b\r\nc\n", {{"A", "B"}, {"C"}}},
      {"CR inside a quoted value", "\"a\rb\",c\n", {{"AB", "C"}}},
      {"NUL ends the line", std::string("a,b\0c,d\n", 8), {{"A", "B"}, {"C", "D"}}},
      {"last line without line end", "a\nb,c", {{"A"}, {"B", "C"}}},
      {"empty line", "a\n\nb\n", {{"A"}, {""}, {"B"}}},
      {"lower case and outer blanks", " h , 2 ,  acme co  \n", {{"H", "2", "ACME CO"}}},
      {"control characters trimmed", "\x01\x1f" "abc\x02,\tx\n", {{"ABC", "X"}}},
      {"accented letters keep their case", "caf\xe9\n", {{"CAF\xc3\xa9"}}},
      {"unquoted value keeps 255", x300 + ",y\n", {{std::string(255, 'X'), "Y"}}},
      {"quoted value keeps 254", "\"" + x300 + "\",y\n", {{std::string(254, 'X'), "Y"}}},
      {"quote pair inside the first 253", "\"" + a251 + "\"\"\",y\n", {{std::string(251, 'A') + "\"\"", "Y"}}},
      {"quote pair past the first 253", "\"" + a252 + "\"\"\",y\n", {{std::string(252, 'A'), "Y"}}},
  };
  for (const Case &c : cases) EXPECT_EQ(ReadAll(c.bytes), c.fields) << c.what;
}

TEST_F(OrderReader, EmptyFileGivesNothing) { EXPECT_TRUE(ReadAll("").empty()); }

// A flag is true for 1 and 2 but false for -1, 0 and Y, and a skip of zero or fewer fields moves
// nothing.
TEST_F(OrderReader, NumbersFlagsAndSkips) {
  UseFile("12abc,,-1,1,0,Y,2, 3.5 ,,x,y,z,w\nnext\n");
  ASSERT_TRUE(engine_->OpenOrderFile());
  EXPECT_EQ(engine_->ReadInt(), 12);
  EXPECT_EQ(engine_->ReadInt(), 0);
  const bool flags[] = {false, true, false, false, true};  // -1 1 0 Y 2
  for (bool f : flags) EXPECT_EQ(engine_->ReadBool(), f);
  EXPECT_DOUBLE_EQ(engine_->ReadFloat(), 3.5);
  EXPECT_DOUBLE_EQ(engine_->ReadFloat(), 0.0);
  engine_->SkipFields(0);
  engine_->SkipFields(-1);
  EXPECT_EQ(engine_->ReadField(), "X");
  engine_->SkipFields(1);
  EXPECT_EQ(engine_->ReadField(), "Z");
  engine_->SkipLine();
  EXPECT_FALSE(engine_->AtEndOfLine);
  EXPECT_EQ(engine_->ReadField(), "NEXT");
  EXPECT_TRUE(engine_->AtEndOfLine);
  // Reading past the last field gives empty text and does not run on into the next line.
  EXPECT_EQ(engine_->ReadField(), "");  // the line has ended
  EXPECT_EQ(engine_->ReadChar(), "");
  engine_->SkipLine();
  EXPECT_EQ(engine_->ReadField(), "");
  EXPECT_TRUE(engine_->AtEndOfFile);
}

TEST_F(OrderReader, OffsetCountsConsumedBytes) {
  UseFile("H,2,A\r\nP,2\n");
  ASSERT_TRUE(engine_->OpenOrderFile());
  EXPECT_EQ(engine_->ReadOffset(), 0);
  engine_->ReadField();
  engine_->SkipLine();
  // Seven bytes are H,2,A with its CR and LF, so the offset now stands at the P record although
  // only one field was read.
  EXPECT_EQ(engine_->ReadOffset(), 7);
}

}  // namespace
