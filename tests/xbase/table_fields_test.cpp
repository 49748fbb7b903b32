// Tables and fields: versions, field types, fetch and replace rules, the
// header kept right, code pages, and other handles seeing what one wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine_test_support.h"
#include "platform/text_codepage.h"

namespace {

using xbtest::ScratchDir;

// Exercises the table engine on real files in a scratch directory, through one CODE4 handle that
// lives as long as the test. The usual path is to make a table, append a blank record, which
// becomes the current one, replace fields by name and fetch them back from that same record. Where
// the stored form matters, the test closes the table first and then reopens it or reads its raw
// bytes. Calls build on each other within a test, since replace and fetch act on whatever record
// the last move or append left current. The null handle test needs no table and so stands outside
// the fixture.
class TableFields : public ::testing::Test {
protected:
  void SetUp() override { db_ = OpenData(); }
  // Runs before dir_ is destroyed, so the database handle is closed while its files still exist.
  // Tables are closed by the tests themselves.
  void TearDown() override { CloseData(db_); }
  // The returned table is open and the caller closes it. The name goes through unchanged, so it
  // must carry its extension and may name a subdirectory that already exists.
  DATA4 Make(const std::string &name, const std::vector<xbase::FieldDef> &fields, uint8_t version = 0x03,
             uint8_t cp = 0x03) {
    return xbtest::MakeTable(db_, dir_ / name, fields, version, cp);
  }
  ScratchDir dir_;
  CODE4 db_ = nullptr;
};

TEST_F(TableFields, EveryVersionWritesAndReadsEveryFieldType) {
  const uint8_t versions[] = {0x03, 0x30, 0x31, 0x83, 0x8B, 0xF5};
  for (uint8_t v : versions) {
    SCOPED_TRACE(v);
    // Version 0x03 is the one in this list tried without a memo field; the others also get NOTE.
    const bool memo = v != 0x03;
    // Width 0 is given for the types whose size follows from the type itself; only C, N and F
    // state a width here.
    std::vector<xbase::FieldDef> fields = {{"NAME", 'C', 12, 0}, {"AMT", 'N', 9, 2}, {"RATE", 'F', 8, 3},
                                            {"OK", 'L', 0, 0},    {"DAY", 'D', 0, 0}, {"CNT", 'I', 0, 0},
                                            {"DBL", 'B', 0, 0},   {"CUR", 'Y', 0, 0}, {"STAMP", 'T', 0, 0}};
    if (memo) fields.push_back({"NOTE", 'M', 0, 0});
    // The version goes into the name in decimal, so 0x30 gives V48.DBF and each version has its
    // own file.
    const std::string name = "V" + std::to_string(v) + ".DBF";
    DATA4 t = Make(name, fields, v);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(d4appendBlank(t), 0);
    EXPECT_TRUE(replace(t, "name", "Émile"));
    EXPECT_TRUE(dreplace(t, "AMT", -12.345));
    EXPECT_TRUE(dreplace(t, "RATE", 1.5));
    EXPECT_TRUE(treplace(t, "OK", true));
    EXPECT_TRUE(replace(t, "DAY", "20240229"));
    EXPECT_TRUE(ireplace(t, "CNT", -7));
    EXPECT_TRUE(dreplace(t, "DBL", 0.25));
    EXPECT_TRUE(dreplace(t, "CUR", 1.2345));
    EXPECT_TRUE(replace(t, "STAMP", "20240101"));
    if (memo) {
      EXPECT_TRUE(replace(t, "NOTE", "a longer note, café"));
    }
    // This record is left untouched so that the reopened table has a blank one to read. It also
    // moves the handle off record 1, whose values must survive the move.
    ASSERT_EQ(d4appendBlank(t), 0);
    d4close(t);

    // Opening again makes the values come from the file, not from the buffer of the handle that
    // wrote them.
    t = mOpen(db_, dir_ / name, nullptr);
    ASSERT_NE(t, nullptr) << code4lastError(db_);
    EXPECT_EQ(d4recCountDo(t), 2);
    ASSERT_EQ(d4go(t, 1), 0);
    EXPECT_EQ(fetch(t, "NAME"), "Émile");
    EXPECT_EQ(fetch(t, "AMT"), "-12.35");  // halves round away from zero
    EXPECT_EQ(fetch(t, "RATE"), "1.500");
    EXPECT_EQ(fetch(t, "OK"), "T");
    EXPECT_EQ(fetch(t, "DAY"), "20240229");
    EXPECT_EQ(ifetch(t, "CNT"), -7);
    EXPECT_DOUBLE_EQ(dfetch(t, "DBL"), 0.25);
    EXPECT_DOUBLE_EQ(dfetch(t, "CUR"), 1.2345);
    EXPECT_EQ(fetch(t, "STAMP"), "20240101");
    if (memo) {
      EXPECT_EQ(fetch(t, "NOTE"), "a longer note, café");
    }
    // The blank record reads as blanks.
    ASSERT_EQ(d4go(t, 2), 0);
    EXPECT_EQ(fetch(t, "NAME"), "");
    EXPECT_EQ(fetch(t, "AMT"), "");
    EXPECT_EQ(fetch(t, "OK"), "");
    EXPECT_EQ(fetch(t, "DAY"), "");
    // A blank date, flag or number reads as 0 or false through the typed calls, so only the text
    // fetch tells blank from a stored zero.
    EXPECT_EQ(dtfetch(t, "DAY"), 0);
    EXPECT_FALSE(tfetch(t, "OK"));
    EXPECT_EQ(ifetch(t, "AMT"), 0);
    if (memo) {
      EXPECT_EQ(fetch(t, "NOTE"), "");
    }
    d4close(t);
  }
}

TEST_F(TableFields, FetchRules) {
  DATA4 t = Make("F.DBF", {{"TXT", 'C', 8, 0}, {"NUM", 'N', 8, 2}, {"FLAG", 'L', 0, 0}, {"WHEN", 'D', 0, 0}});
  ASSERT_NE(t, nullptr);
  // One row stores text in a field and lists what each kind of fetch must return for it. The int
  // column serves both ifetch and lfetch.
  struct Case {
    const char *field, *stored, *text;
    int32_t asInt;
    double asDouble;
    bool asBool;
  } cases[] = {
      {"TXT", "  ab  ", "  ab", 0, 0, false},  // leading blanks kept, trailing gone
      {"TXT", "12.9", "12.9", 12, 12.9, false},
      {"NUM", "12.99", "12.99", 12, 12.99, false},  // decimals truncate
      {"NUM", "-3.70", "-3.70", -3, -3.7, false},
      {"NUM", "0.00", "0.00", 0, 0, false},
      {"FLAG", "T", "T", 1, 1, true},
      {"FLAG", "t", "T", 1, 1, true},
      {"FLAG", "Y", "T", 1, 1, true},
      {"FLAG", "y", "T", 1, 1, true},
      {"FLAG", "F", "F", 0, 0, false},
      {"FLAG", "N", "F", 0, 0, false},
      {"WHEN", "19991231", "19991231", 0, 0, false},
  };
  // One record serves all the cases, each overwriting its field. WHEN comes last and its value is
  // still there for the date check after the loop.
  ASSERT_EQ(d4appendBlank(t), 0);
  for (const Case &c : cases) {
    ASSERT_TRUE(replace(t, c.field, c.stored)) << c.field << " " << c.stored;
    EXPECT_EQ(fetch(t, c.field), c.text) << c.stored;
    // The numeric columns of the WHEN row are only fillers; a date is checked as text here and as
    // a day number below.
    if (std::string(c.field) != "WHEN") {
      EXPECT_EQ(ifetch(t, c.field), c.asInt) << c.stored;
      EXPECT_EQ(lfetch(t, c.field), c.asInt) << c.stored;
      EXPECT_DOUBLE_EQ(dfetch(t, c.field), c.asDouble) << c.stored;
      EXPECT_EQ(tfetch(t, c.field), c.asBool) << c.stored;
    }
  }
  // Dates as the platform counts days: 1999-12-31 is day 36525.
  EXPECT_EQ(dtfetch(t, "WHEN"), 36525);
  d4close(t);
}

TEST_F(TableFields, ReplaceRules) {
  DATA4 t = Make("R.DBF", {{"TXT", 'C', 4, 0}, {"NUM", 'N', 6, 2}, {"WHOLE", 'N', 3, 0}, {"FLAG", 'L', 0, 0},
                           {"WHEN", 'D', 0, 0}});
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(d4appendBlank(t), 0);
  // Widths count the file's bytes: "é" is one byte in Windows-1252.
  EXPECT_TRUE(replace(t, "TXT", "Cafés"));
  // The text is five bytes in the file's code page and the field holds four, so the last letter is
  // cut. Text that is too long still counts as stored, unlike a number.
  EXPECT_EQ(fetch(t, "TXT"), "Café");
  EXPECT_TRUE(replace(t, "TXT", "ab"));
  EXPECT_EQ(fetch(t, "TXT"), "ab");
  EXPECT_TRUE(ireplace(t, "NUM", 5));
  EXPECT_EQ(fetch(t, "NUM"), "5.00");
  EXPECT_TRUE(dreplace(t, "NUM", -1.5));
  EXPECT_EQ(fetch(t, "NUM"), "-1.50");
  // A half rounds away from zero here too: with no decimals, 2.5 becomes 3.
  EXPECT_TRUE(dreplace(t, "WHOLE", 2.5));
  EXPECT_EQ(fetch(t, "WHOLE"), "3");
  // A number that does not fit is not stored, and the field keeps its value.
  ::setenv("ORDERS_LOG", (dir_ / "log.txt").c_str(), 1);
  // With two decimals 1000 is written "1000.00", seven characters for a width of six. Below,
  // "-100" needs four where WHOLE has three, as the sign takes a place.
  EXPECT_FALSE(ireplace(t, "NUM", 1000));
  EXPECT_FALSE(dreplace(t, "WHOLE", -100));
  ::unsetenv("ORDERS_LOG");
  EXPECT_EQ(fetch(t, "NUM"), "-1.50");
  EXPECT_EQ(fetch(t, "WHOLE"), "3");
  // The log was directed to this file just for the two refused calls, so the message comes from
  // them.
  EXPECT_NE(xbtest::ReadAll(dir_ / "log.txt").find("does not fit"), std::string::npos);
  // Text into a numeric field: the number, with the field's decimals.
  EXPECT_TRUE(replace(t, "NUM", "1.239"));
  EXPECT_EQ(fetch(t, "NUM"), "1.24");
  EXPECT_TRUE(replace(t, "NUM", " 7"));
  EXPECT_EQ(fetch(t, "NUM"), "7.00");
  // Text that is no number is refused and leaves the old value, while empty text below is accepted
  // and blanks the field.
  EXPECT_FALSE(replace(t, "NUM", "abc"));
  EXPECT_EQ(fetch(t, "NUM"), "7.00");
  EXPECT_TRUE(replace(t, "NUM", ""));
  EXPECT_EQ(fetch(t, "NUM"), "");
  EXPECT_TRUE(treplace(t, "FLAG", false));
  EXPECT_EQ(fetch(t, "FLAG"), "F");
  EXPECT_TRUE(treplace(t, "FLAG", true));
  EXPECT_EQ(fetch(t, "FLAG"), "T");
  TDateTime day = 0;
  ASSERT_TRUE(platform::YmdToDate("20240229", day));
  EXPECT_TRUE(dtreplace(t, "WHEN", day + 0.75));  // the time of day is dropped
  EXPECT_EQ(fetch(t, "WHEN"), "20240229");
  EXPECT_EQ(dtfetch(t, "WHEN"), day);
  // Day 0 stands for no date: it blanks the field, and a blank date also fetches as 0.
  EXPECT_TRUE(dtreplace(t, "WHEN", 0));
  EXPECT_EQ(fetch(t, "WHEN"), "");
  EXPECT_FALSE(replace(t, "WHEN", "2024-02-29"));
  // A second handle sees the writes.
  DATA4 other = mOpen(db_, dir_ / "R", nullptr);
  ASSERT_NE(other, nullptr);
  // The first handle is still open, so its writes must be visible without waiting for its close.
  EXPECT_EQ(fetch(other, "TXT"), "ab");
  EXPECT_EQ(fetch(other, "NUM"), "");
  d4close(other);
  // Numbers are stored right-aligned with the field's decimals and '.' as the point.
  EXPECT_TRUE(ireplace(t, "NUM", -2));
  EXPECT_TRUE(treplace(t, "FLAG", false));
  d4close(t);
  // The record is the deleted flag (a blank), "ab" padded to 4, " -2.00" in 6, "  3" in 3, "F",
  // and 8 blanks for the empty date. The end mark follows at once, as this is the only record.
  EXPECT_NE(xbtest::ReadAll(dir_ / "R.DBF").find(" ab   -2.00  3F        \x1A"), std::string::npos);
}

TEST_F(TableFields, OpenFindsTheTableByAnyCaseAndSeparator) {
  ASSERT_EQ(mkdir((dir_ / "Sub").c_str(), 0755), 0);
  std::string err;
  ASSERT_TRUE(xbase::CreateTable(dir_ / "Sub/NAME.DBF", {{"A", 'C', 3, 0}}, 0x03, 0x03, err)) << err;
  // This table has its own extension and no .DBF twin, so opening plain ORDERS must fail instead
  // of finding it.
  DATA4 shp = Make("Sub/ORDERS.SHP", {{"B", 'C', 3, 0}});
  ASSERT_NE(shp, nullptr);
  ASSERT_TRUE(xbase::CreateTag(shp, "B", "B", "", false, false, err)) << err;
  d4close(shp);
  // The scratch path keeps its forward slashes and only the end is a backslash, so these cases mix
  // both separators in one path.
  const std::string winDir = dir_.path() + "\\";
  struct Case {
    std::string path;
    const char *tag;
    const char *field;  // the table's field; null when the open must fail
  } cases[] = {
      {dir_ / "Sub/NAME", nullptr, "A"},              // ".DBF" is added
      {winDir + "sub\\name", nullptr, "A"},            // "\" and any case
      {winDir + "\\SUB\\\\Name.Dbf", nullptr, "A"},  // doubled separators
      {winDir + "sub\\orders.shp", "b", "B"},         // another extension, its index beside it
      {winDir + "SUB\\ORDERS", nullptr, nullptr},     // no ORDERS.DBF
      {winDir + "SUB\\NAME.SHP", nullptr, nullptr},
      {winDir + "sub\\orders.shp", "NOSUCH", nullptr},
  };
  for (const Case &c : cases) {
    DATA4 t = mOpen(db_, c.path, c.tag);
    // A tag that does not exist makes the whole open fail, even though the table is there.
    EXPECT_EQ(t != nullptr, c.field != nullptr) << c.path;
    if (t && c.field) {
      EXPECT_NE(d4field(t, c.field), nullptr) << c.path;
    }
    // Also reached with a null handle after a failed open, which d4close accepts.
    d4close(t);
  }
}

TEST_F(TableFields, HeaderCountDateAndEndMarkAreKept) {
  DATA4 t = Make("H.DBF", {{"A", 'C', 3, 0}});
  ASSERT_NE(t, nullptr);
  // Opened while the table is still empty, so the count of 3 below cannot come from what it read
  // at opening.
  DATA4 other = mOpen(db_, dir_ / "h", nullptr);  // any case, no extension
  ASSERT_NE(other, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(d4appendBlank(t), 0);
  EXPECT_EQ(d4recCountDo(other), 3);  // another handle sees the appends
  EXPECT_EQ(d4go(other, 3), 0);
  d4close(other);
  d4close(t);
  const std::string bytes = xbtest::ReadAll(dir_ / "H.DBF");
  ASSERT_GE(bytes.size(), 32u);
  const auto *h = reinterpret_cast<const unsigned char *>(bytes.data());
  // The header stores its numbers low byte first. Two of the count's four bytes are enough for 3.
  EXPECT_EQ(h[4] | (h[5] << 8), 3);
  const int headerLen = h[8] | (h[9] << 8), recLen = h[10] | (h[11] << 8);
  // A 32-byte file header, one 32-byte field descriptor and the one-byte terminator.
  EXPECT_EQ(headerLen, 32 + 32 + 1);
  // A record is 4 bytes, the deleted flag and three of text, so the file is 65 + 3 * 4 + 1 = 78
  // bytes.
  EXPECT_EQ(bytes.size(), static_cast<size_t>(headerLen + 3 * recLen + 1));
  EXPECT_EQ(bytes.back(), '\x1A');
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The year byte counts from 1900, as tm_year does, while tm_mon starts at 0 and needs the 1
  // added. The day byte is not compared, so passing midnight matters only at the end of a month.
  EXPECT_EQ(h[1], tm.tm_year);
  EXPECT_EQ(h[2], tm.tm_mon + 1);
  EXPECT_EQ(h[29], 0x03);
}

TEST_F(TableFields, CodePageByteDecidesTheConversion) {
  // Code page 850: "é" is byte 0x82.
  DATA4 t = Make("CP.DBF", {{"TXT", 'C', 6, 0}}, 0x03, 0x02);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(d4appendBlank(t), 0);
  ASSERT_TRUE(replace(t, "TXT", "éa"));
  EXPECT_EQ(fetch(t, "TXT"), "éa");
  d4close(t);
  const std::string bytes = xbtest::ReadAll(dir_ / "CP.DBF");
  // The literal is split because "a" is a hex digit and would otherwise join the \x82 escape. The
  // round trip above would pass with any reversible conversion; only the raw bytes show which code
  // page was used. Four blanks pad the two bytes to the width of 6.
  EXPECT_NE(bytes.find("\x82" "a    "), std::string::npos);
}

TEST_F(TableFields, RecordOrderMovesAndDeletedFlag) {
  DATA4 t = Make("M.DBF", {{"N", 'N', 3, 0}});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(d4top(t), r4eof);
  EXPECT_EQ(d4bottom(t), r4eof);
  EXPECT_EQ(d4recCountDo(t), 0);
  EXPECT_EQ(d4recNo(t), 0);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(d4appendBlank(t), 0);
    EXPECT_EQ(d4recNo(t), i);  // the new record is current
    // The value is ten times the record number, so a fetched 30 proves that record 3 is current.
    ireplace(t, "N", i * 10);
  }
  ASSERT_EQ(d4go(t, 2), 0);
  EXPECT_EQ(d4delete(t), 0);
  EXPECT_NE(d4deleted(t), 0);
  int seen = 0;
  for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) ++seen;  // deleted rows stay visible
  EXPECT_EQ(seen, 3);
  // Skipping past the last record leaves no record current, which reads as number 0. A move such
  // as d4bottom makes one current again.
  EXPECT_EQ(d4recNo(t), 0);
  EXPECT_EQ(d4bottom(t), 0);
  EXPECT_EQ(ifetch(t, "N"), 30);
  EXPECT_EQ(d4skip(t, -1), 0);
  EXPECT_EQ(d4recNo(t), 2);
  EXPECT_NE(d4deleted(t), 0);
  EXPECT_EQ(d4recall(t), 0);
  EXPECT_EQ(d4deleted(t), 0);
  // Valid numbers run from 1 to 3. A move outside them also drops the current record, although
  // record 2 was current before.
  EXPECT_EQ(d4go(t, 4), r4eof);
  EXPECT_EQ(d4go(t, 0), r4eof);
  EXPECT_EQ(fetch(t, "N"), "");  // no record current
  d4close(t);
}

TEST_F(TableFields, MissingFieldsAreReportedUnlessSwitchedOff) {
  DATA4 t = Make("MF.DBF", {{"HERE", 'C', 3, 0}, {"TENLETTERS", 'C', 2, 0}});
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(d4appendBlank(t), 0);
  EXPECT_NE(d4field(t, "here"), nullptr);
  EXPECT_EQ(d4field(t, "GONE"), nullptr);
  EXPECT_NE(d4field(t, "TenLetters"), nullptr);
  // Eleven letters are not cut to ten, and nine do not match as a prefix: apart from case, the
  // whole name must agree.
  EXPECT_EQ(d4field(t, "TENLETTERSX"), nullptr);
  EXPECT_EQ(d4field(t, "TENLETTER"), nullptr);
  EXPECT_TRUE(replace(t, "tenletters", "ok"));
  EXPECT_EQ(fetch(t, "TENLETTERS"), "ok");
  const std::string log = dir_ / "log.txt";
  ::setenv("ORDERS_LOG", log.c_str(), 1);
  EXPECT_EQ(fetch(t, "GONE"), "");
  EXPECT_EQ(ifetch(t, "GONE"), 0);
  EXPECT_FALSE(replace(t, "GONE", "x"));
  // The call returns the old setting and 0 turns the reports off. The fetches above ran with
  // reports on.
  EXPECT_EQ(code4errFieldName(db_, 0), 1);  // the previous setting
  // Measured after the switch, so an equal size below shows that the GONE2 fetch wrote nothing;
  // its result is the same empty text either way.
  const size_t reported = xbtest::ReadAll(log).size();
  EXPECT_EQ(fetch(t, "GONE2"), "");
  EXPECT_EQ(xbtest::ReadAll(log).size(), reported);
  EXPECT_EQ(code4errFieldName(db_, 1), 0);
  ::unsetenv("ORDERS_LOG");
  EXPECT_NE(xbtest::ReadAll(log).find("GONE"), std::string::npos);
  d4close(t);
}

// Code that ignores a failed open can run its whole sequence on the null handle: reads give empty
// values, moves and seeks give r4eof, and changes report failure.
TEST(NullHandles, EveryOperationIsHarmless) {
  DATA4 t = nullptr;
  EXPECT_EQ(mOpen(nullptr, "/nonexistent/X", nullptr), nullptr);
  CODE4 db = OpenData();
  // A real database handle is used this time, because the reason for the failure is read from it.
  t = mOpen(db, "/nonexistent/X", nullptr);
  EXPECT_EQ(t, nullptr);
  EXPECT_NE(code4lastError(db).find("cannot open"), std::string::npos);
  EXPECT_EQ(fetch(t, "A"), "");
  EXPECT_EQ(ifetch(t, "A"), 0);
  EXPECT_EQ(lfetch(t, "A"), 0);
  EXPECT_EQ(dfetch(t, "A"), 0);
  EXPECT_FALSE(tfetch(t, "A"));
  EXPECT_EQ(dtfetch(t, "A"), 0);
  EXPECT_FALSE(replace(t, "A", "x"));
  EXPECT_FALSE(ireplace(t, "A", 1));
  EXPECT_FALSE(dreplace(t, "A", 1));
  EXPECT_FALSE(treplace(t, "A", true));
  EXPECT_FALSE(dtreplace(t, "A", 1));
  EXPECT_EQ(GetField(t, "k", "A"), "");
  EXPECT_EQ(d4seek(t, "k"), r4eof);
  EXPECT_EQ(d4seekDouble(t, 1), r4eof);
  EXPECT_EQ(d4seekNext(t, "k"), r4eof);
  EXPECT_EQ(d4seekNextDouble(t, 1), r4eof);
  EXPECT_EQ(d4top(t), r4eof);
  EXPECT_EQ(d4bottom(t), r4eof);
  EXPECT_EQ(d4skip(t, 1), r4eof);
  EXPECT_EQ(d4go(t, 1), r4eof);
  EXPECT_EQ(d4recNo(t), 0);
  EXPECT_EQ(d4recCountDo(t), 0);
  EXPECT_NE(d4eof(t), 0);
  EXPECT_NE(d4tagSelect(t, "X"), 0);
  EXPECT_NE(d4lock(t, 1), 0);
  // Releasing calls succeed on null, here and in relate4free and d4close, so cleanup needs no
  // check. Taking a lock fails, so a caller cannot believe it holds one.
  EXPECT_EQ(d4unlock(t), 0);
  EXPECT_NE(d4appendBlank(t), 0);
  EXPECT_EQ(d4deleted(t), 0);
  EXPECT_NE(d4delete(t), 0);
  EXPECT_NE(d4recall(t), 0);
  EXPECT_EQ(d4field(t, "A"), nullptr);
  // With no database there is no setting to return, so this 0 does not mean that reports were off.
  EXPECT_EQ(code4errFieldName(nullptr, 1), 0);
  RELATE4 r = relate4init(t);
  // No relation is made from a null table, and the calls below must then take the null relation as
  // well.
  EXPECT_EQ(r, nullptr);
  EXPECT_NE(relate4querySet(r, "A = 1"), 0);
  EXPECT_NE(relate4top(r), 0);
  EXPECT_NE(relate4skip(r, 1), 0);
  EXPECT_EQ(relate4free(r, 0), 0);
  EXPECT_EQ(d4close(t), 0);
  CloseData(db);
  CloseData(nullptr);
  EXPECT_EQ(code4lastError(nullptr), "");
}

}  // namespace
