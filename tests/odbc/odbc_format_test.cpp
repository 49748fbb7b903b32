// Statement texts, connection strings and value parsing, without a driver.
#include <gtest/gtest.h>

#include <clocale>

#include <sql.h>
#include <sqlext.h>

#include "platform/dates.h"
#include "platform/odbc/odbc_connstr.h"
#include "platform/odbc/odbc_diag.h"
#include "platform/odbc/odbc_format.h"
#include "platform/odbc/odbc_values.h"

namespace {

// Each row is one call of FormatSQL. The args feed the value specifiers from left to right, while
// the number in %1t or %2t picks an entry of tables, counted from 1, so a table takes no argument.
struct FormatCase {
  const char *format;
  std::vector<TFmtArg> args;
  std::vector<std::string> tables;
  const char *expected;  // null: the format is refused
};

TEST(ExecFmtText, BuildsQuotedNamesLiteralsAndTables) {
  TDateTime may1 = 0;
  ASSERT_TRUE(platform::TryEncodeDate(2024, 5, 1, may1));
  // A table entry has exactly two commas, with the table in the last place: "CAT,dbo,B" becomes
  // "CAT"."dbo"."B" and ",,ORDERS" becomes "ORDERS" alone. One comma, three commas or an empty
  // table name is refused. 9007199254740993 is 2^53 + 1, which a double would round to ...992, so
  // its rows show that %i and %f write an integer argument without going through a double.
  const FormatCase cases[] = {
      {"SELECT * FROM %1t WHERE %s=%*s", {"ORDER_NO", "O'Brien"}, {",,ORDERS"},
       "SELECT * FROM \"ORDERS\" WHERE \"ORDER_NO\"='O''Brien'"},
      {"SELECT %s FROM %1t", {"we\"ird"}, {"SALES,,ORDERS"}, "SELECT \"we\"\"ird\" FROM \"SALES\".\"ORDERS\""},
      {"SELECT 1 FROM %2t", {}, {",,A", "CAT,dbo,B"}, "SELECT 1 FROM \"CAT\".\"dbo\".\"B\""},
      {"%i %i", {42, 9007199254740993LL}, {}, "42 9007199254740993"},
      {"%f %f %f", {2.5, 0.1, 9007199254740993LL}, {}, "2.5 0.1 9007199254740993"},
      {"%l %l", {true, false}, {}, "TRUE FALSE"},
      {"%d", {may1}, {}, "{d '2024-05-01'}"},
      {"%d", {static_cast<long long>(may1)}, {}, "{d '2024-05-01'}"},
      {"100%% %v", {"raw"}, {}, "100% raw"},
      {"%*s", {'\''}, {}, "''''"},
      {"%5 ", {1}, {}, nullptr},
      {"abc %", {}, {}, nullptr},
      {"%s", {}, {}, nullptr},
      {"%i", {"text"}, {}, nullptr},
      {"%s", {7}, {}, nullptr},
      {"%0t", {}, {",,A"}, nullptr},
      {"%2t", {}, {",,A"}, nullptr},
      {"%1t", {}, {"CAT,ORDERS"}, nullptr},
      {"%1t", {}, {",,OR,DERS"}, nullptr},
      {"%1t", {}, {"CAT,,"}, nullptr},
      {"%q", {1}, {}, nullptr},
  };
  for (const auto &c : cases) {
    // The seed text shows that a refused format leaves the caller's string alone, even when the
    // fault comes late in the format, as in "abc %".
    std::string out = "unchanged";
    bool ok = FormatSQL(c.format, c.args, c.tables, TCatalogStyle{}, out);
    if (c.expected) {
      EXPECT_TRUE(ok) << c.format;
      EXPECT_EQ(out, c.expected) << c.format;
    } else {
      EXPECT_FALSE(ok) << c.format;
      EXPECT_EQ(out, "unchanged") << c.format;
    }
  }
}

TEST(ExecFmtText, CatalogAtTheEndFollowsTheTable) {
  std::string out;
  // The style puts the catalog behind the table with "@" between them. With TCatalogStyle{}, as in
  // the table above, it stands in front and is followed by a point.
  ASSERT_TRUE(FormatSQL("%1t", {}, {"DB,,T"}, TCatalogStyle{false, "@"}, out));
  EXPECT_EQ(out, "\"T\"@\"DB\"");
}

TEST(ExecFmtText, FloatsUseAPointWhateverTheLocale) {
  const char *previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string, because a later setlocale may overwrite the text that the returned
  // pointer refers to.
  std::string saved = previous ? previous : "C";
  // The second locale is tried only if the first is not installed. With neither, the check still
  // runs under the locale in force, and the message below tells which case it was.
  bool haveComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  std::string out;
  ASSERT_TRUE(FormatSQL("%f", {1234.5}, {}, TCatalogStyle{}, out));
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(out, "1234.5") << (haveComma ? "under a comma locale" : "no comma locale installed");
}

// A value holding a semicolon, an equals sign or a brace is wrapped in braces, and each closing
// brace inside is doubled: "x}y" becomes "{x}}y}". Unwrapped, "a;DATABASE=other" would be read as
// a second key.
TEST(ConnectionString, ValuesThatCouldAddKeysAreBraced) {
  const struct {
    const char *value;
    const char *expected;
  } cases[] = {
      {"plain", "plain"},
      {"a;DATABASE=other", "{a;DATABASE=other}"},
      {"x}y", "{x}}y}"},
      {"{braced}", "{{braced}}}"},
      {"k=v", "{k=v}"},
  };
  for (const auto &c : cases) {
    std::string s = "DSN=d";
    AddConnPair(s, "UID", c.value);
    EXPECT_EQ(s, std::string("DSN=d;UID=") + c.expected) << c.value;
  }
  // An empty value adds no pair at all, and the first pair of an empty string gets no leading
  // semicolon.
  std::string s;
  AddConnPair(s, "PWD", "");
  EXPECT_EQ(s, "");
  AddConnPair(s, "UID", "u");
  EXPECT_EQ(s, "UID=u");
  // "SQL Server" has no character that calls for braces; the true argument asks for them all the
  // same.
  EXPECT_EQ(QuoteConnValue("SQL Server", true), "{SQL Server}");
}

// The dBASE text also contains "Access" yet must give kDbFoxPro, so the more specific word has to
// win over the general one. A text of no known kind gives kDbNone.
TEST(ConnectionString, DriverTextsGiveTheirKind) {
  const struct {
    const char *text;
    uint8_t kind;
  } cases[] = {
      {"Oracle in OraClient", kDbOracle},     {"MySQL ODBC 8.0", kDbMySQL},
      {"Microsoft Access Driver (*.mdb)", kDbAccess}, {"Microsoft Access dBASE Driver (*.dbf)", kDbFoxPro},
      {"SQL Server Native Client 11", kDbSQLServer},  {"Firebird/InterBase", kDbFirebird},
      {"Microsoft Excel Driver", kDbExcel},   {"CodeBase ODBC", kDbCodeBase},
      {"PostgreSQL Unicode", kDbNone},
  };
  for (const auto &c : cases) EXPECT_EQ(DatabaseKindOf(c.text), c.kind) << c.text;
}

TEST(ColumnValues, KindsOfSqlTypes) {
  const struct {
    int type;
    uint8_t kind;
    bool keepSize;
  } cases[] = {
      {SQL_VARCHAR, kColString, true},   {SQL_WVARCHAR, kColString, true},    {SQL_BIGINT, kColInteger, true},
      {SQL_NUMERIC, kColFloat, true},    {SQL_BIT, kColBoolean, true},        {SQL_TYPE_DATE, kColDate, true},
      {SQL_TYPE_TIME, kColTime, true},   {SQL_DATE, kColTimestamp, true},     {SQL_TYPE_TIMESTAMP, kColTimestamp, true},
      {SQL_LONGVARCHAR, kColMemo, true}, {SQL_WLONGVARCHAR, kColMemo, true},  {0, kColOther, true},
      {SQL_BINARY, kColOther, false},    {SQL_C_SBIGINT, kColInteger, true},
  };
  for (const auto &c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails too.
    bool keep = !c.keepSize;
    EXPECT_EQ(ColumnKindOfSQLType(c.type, keep), c.kind) << c.type;
    EXPECT_EQ(keep, c.keepSize) << c.type;
  }
}

TEST(ColumnValues, DatesTimesAndWords) {
  TDateTime expected = 0;
  ASSERT_TRUE(platform::TryEncodeDate(2024, 2, 29, expected));
  EXPECT_EQ(ParseDate("2024-02-29"), expected);
  EXPECT_EQ(ParseDate("2023-02-30"), 0);
  // A TDateTime counts days: 12:30 is half a day plus 30 of its 1440 minutes, and 06:00 below is
  // 0.25. A text with an impossible date or time gives 0.
  EXPECT_DOUBLE_EQ(ParseTime("12:30:00"), 0.5 + 30.0 / 1440);
  EXPECT_EQ(ParseTime("25:00:00"), 0);
  EXPECT_DOUBLE_EQ(ParseTimestamp("2024-02-29 06:00:00"), expected + 0.25);
  EXPECT_EQ(ParseTimestamp("2024-02-29 06:61:00"), 0);
  EXPECT_EQ(ThirdWordOf("SELECT a into b"), "INTO");
  EXPECT_EQ(ThirdWordOf("SELECT *"), "");
  EXPECT_EQ(PCharToTrimmedStr("  x  "), "x");
  int64_t i = 0;
  EXPECT_TRUE(TextToInteger(" 9007199254740993 ", i));
  EXPECT_EQ(i, 9007199254740993LL);
  // A fraction is cut off and not rounded, so 12.75 gives 12. The whole number above must come
  // back exact, which rules out parsing it as a double.
  EXPECT_TRUE(TextToInteger("12.75", i));
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(TextToInteger("abc", i));
}

}  // namespace

// HY000 is the general error state and does not speak of the connection by itself, so that case
// comes with a message that does. A missing table or a duplicate key is an ordinary failure and
// must leave the connection counted as alive.
TEST(Diagnostics, StatesThatMeanTheConnectionIsGone) {
  struct Case {
    const char *state, *message;
    bool lost;
  } cases[] = {
      {"08S01", "", true},  {"08003", "", true},
      {"57P01", "terminating connection due to administrator command", true},
      {"57P02", "terminating connection due to unexpected postmaster exit", true},
      {"HY000", "Unable to complete network request to host", true},
      {"42P01", "relation does not exist", false}, {"23505", "duplicate key", false},
  };
  for (const Case &c : cases) EXPECT_EQ(ReportsLostConnection(c.state, c.message), c.lost) << c.state;
}
