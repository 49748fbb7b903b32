// Statements against the real drivers: the format language, kinds, getters, scrolling.
#include "odbc_test_support.h"
#include "platform/dates.h"

namespace odbctest {
namespace {

TDateTime Date(int y, int m, int d) {
  TDateTime out = 0;
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(platform::TryEncodeDate(y, m, d, out));
  return out;
}

class Statements : public DriverTest {};

TEST_P(Statements, ExecFmtQuotesNamesValuesDatesFloatsAndBooleans) {
  // The second column's name contains a double quote, written twice inside the quoted name.
  // ExecFmt gets it as we"ird and has to do that doubling itself.
  std::string t = Table("fmt", "id integer, \"we\"\"ird\" varchar(40), d date, amount double precision, ok boolean");
  TODBCStatement *s = db_->NewStatement(false);
  ASSERT_NE(s, nullptr);
  // Names and values share one argument list: the five %s take the first five arguments, and the
  // value specifiers take the next five in the order of the columns.
  const char *insert = "INSERT INTO %1t (%s, %s, %s, %s, %s) VALUES (%i, %*s, %d, %f, %l)";
  // Texts that would end the literal early, or be read as specifiers, if they were pasted in
  // unquoted or formatted a second time. Each has to be stored and found again letter for letter.
  const std::string breakouts[] = {"O'Brien", "x'); DROP TABLE " + t + "; --", "\\' OR 1=1 --", "%s %*s 100%"};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(s->ExecFmt(insert, {"id", "we\"ird", "d", "amount", "ok", i + 1, breakouts[i], Date(2024, 2, 29),
                                    1234.5 + i, i % 2 == 0},
                           {Ref(t)}))
        << s->LastSQL;
  for (int i = 0; i < 4; ++i) {
    // The search must find exactly the row of this text: its id is i + 1, and the Fetch at the end
    // of the loop finds no second one.
    ASSERT_TRUE(s->ExecFmt("SELECT * FROM %1t WHERE %s = %*s", {"we\"ird", breakouts[i]}, {Ref(t)})) << breakouts[i];
    EXPECT_EQ(s->FieldAsInteger("ID"), i + 1);
    EXPECT_EQ(s->FieldAsString("we\"ird"), breakouts[i]);
    EXPECT_EQ(s->FieldAsDateTime("d"), Date(2024, 2, 29));
    EXPECT_DOUBLE_EQ(s->FieldAsFloat("amount"), 1234.5 + i);
    EXPECT_EQ(s->FieldAsBoolean("ok"), i % 2 == 0);
    EXPECT_FALSE(s->Fetch(kFetchNext));
  }
  // If the quotes were not doubled, this condition would hold for every row. As a plain text it
  // matches none, and ExecFmt answers false.
  EXPECT_FALSE(s->ExecFmt("SELECT * FROM %1t WHERE %s = %*s", {"we\"ird", "' OR '1'='1"}, {Ref(t)}));
  // The condition text of a map is appended as it stands: its '%' is no specifier.
  ASSERT_TRUE(s->ExecFmt("SELECT * FROM %1t", {}, {Ref(t)}, " WHERE \"we\"\"ird\" LIKE 'O%'"));
  EXPECT_EQ(s->FieldAsInteger("id"), 1);
  // An integer argument is accepted for %f. The amounts are 1234.5, 1235.5, 1236.5 and 1237.5, so
  // three lie below 1237.
  ASSERT_TRUE(s->ExecFmt("SELECT COUNT(*) AS n FROM %1t WHERE %s < %f", {"amount", 1237}, {Ref(t)}));
  EXPECT_EQ(s->FieldAsInteger("n"), 3);
  // An UPDATE that touches no row still counts as success, whereas a SELECT without rows answers
  // false, as the next line shows.
  EXPECT_TRUE(s->ExecFmt("UPDATE %1t SET %s = %l WHERE %s = %i", {"ok", true, "id", 99}, {Ref(t)}));
  EXPECT_FALSE(s->ExecFmt("SELECT * FROM %1t WHERE %s = %i", {"id", 99}, {Ref(t)}));
  EXPECT_FALSE(s->ExecFmt("SELECT * FROM %1t WHERE %s = %i", {"id"}, {Ref(t)}));  // no argument left
  EXPECT_FALSE(s->ExecFmt("SELECT * FROM %1t", {}, {t}));                        // malformed table entry
  EXPECT_FALSE(s->Execute("SELECT * FROM no_such_table_here"));
}

TEST_P(Statements, ColumnKindsAndTypedGetters) {
  std::string t = Table("kinds", "id integer, t varchar(20), memo text, b boolean, d date, ts timestamp, "
                                 "n numeric(10,2), big bigint");
  std::string memo(10000, 'm');
  memo += "end";
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (1, 'abc', '" + memo +
      "', TRUE, '2024-02-29', '2024-02-29 13:45:30', 12.34, 9007199254740993)");
  // Only the id is given, so the other columns are NULL; this row serves the second half of the
  // test.
  Sql("INSERT INTO " + QuoteSQLName(t) + " (id) VALUES (2)");
  // A fixed clock makes the answer for an absent date column predictable. It is given back at the
  // end, so that later tests see the real time.
  platform::SetClockForTests([] { return 45000.0; });
  TODBCStatement *s = db_->NewStatement(true);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->ExecFmt("SELECT * FROM %1t ORDER BY %s", {"id"}, {Ref(t)}));

  // Kinds as each driver reports the types: psqlODBC gives text as long
  // varchar and, by default, booleans as characters.
  const struct {
    const char *column;
    uint8_t sqlite, pg;
  } kinds[] = {{"ID", kColInteger, kColInteger}, {"t", kColString, kColString},   {"memo", kColString, kColMemo},
               {"b", kColBoolean, kColString},   {"d", kColDate, kColDate},        {"ts", kColTimestamp, kColTimestamp},
               {"n", kColFloat, kColFloat},      {"big", kColInteger, kColInteger}, {"absent", kColOther, kColOther}};
  for (const auto &k : kinds) EXPECT_EQ(s->ColumnKindByName(k.column), IsPg() ? k.pg : k.sqlite) << k.column;
  EXPECT_EQ(s->ColumnIndex("absent"), -1);
  // An index beyond the last column gives -1, as an unknown name does for ColumnIndex.
  EXPECT_EQ(s->ColumnSize(99), -1);

  EXPECT_EQ(s->FieldAsString("t"), "abc");
  EXPECT_EQ(s->FieldAsString("memo"), memo);
  EXPECT_EQ(s->FieldAsString("memo"), memo);  // a second read of the same column
  EXPECT_TRUE(s->FieldAsBoolean("b"));
  EXPECT_EQ(s->FieldAsDateTime("d"), Date(2024, 2, 29));
  // 13:45:30 is 49530 seconds, divided by the 86400 of a day. A comparison with the date alone
  // would miss a lost time part.
  EXPECT_DOUBLE_EQ(s->FieldAsDateTime("ts"), Date(2024, 2, 29) + (13 * 3600 + 45 * 60 + 30) / 86400.0);
  EXPECT_DOUBLE_EQ(s->FieldAsFloat("n"), 12.34);
  EXPECT_EQ(s->FieldAsInteger("big"), 9007199254740993LL);
  EXPECT_EQ(s->FieldAsString("absent"), "");
  EXPECT_EQ(s->FieldAsInteger("absent"), 0);
  EXPECT_EQ(s->FieldAsDateTime("absent"), 45000.0);  // today

  ASSERT_TRUE(s->Fetch(kFetchNext));  // the row of NULLs
  EXPECT_EQ(s->FieldAsInteger("id"), 2);
  EXPECT_EQ(s->FieldAsString("t"), "");
  EXPECT_EQ(s->FieldAsString("memo"), "");
  EXPECT_FALSE(s->FieldAsBoolean("b"));
  // A NULL date gives 0, unlike the absent column above, which gives today. The other getters
  // answer both cases alike, with an empty text or 0.
  EXPECT_EQ(s->FieldAsDateTime("d"), 0);
  EXPECT_EQ(s->FieldAsDateTime("ts"), 0);
  EXPECT_EQ(s->FieldAsFloat("n"), 0);
  EXPECT_EQ(s->FieldAsInteger("big"), 0);
  platform::SetClockForTests({});
}

TEST_P(Statements, FetchMovesInEveryDirection) {
  std::string t = Table("scroll", "id integer");
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (1), (2), (3), (4)");
  TODBCStatement *s = db_->NewStatement(true);
  ASSERT_NE(s, nullptr);
  // The absolute and relative steps below need a cursor that offers them; without this check a
  // failure there would look like a wrong move.
  ASSERT_TRUE(s->CanAbsolute && s->CanRelative);
  ASSERT_TRUE(s->ExecFmt("SELECT * FROM %1t ORDER BY %s", {"id"}, {Ref(t)}));
  const struct {
    int direction;
    SQLLEN offset;
    int id;  // 0: the fetch fails
  } steps[] = {{kFetchNext, 0, 2},     {kFetchLast, 0, 4},     {kFetchPrior, 0, 3},   {kFetchFirst, 0, 1},
               {kFetchAbsolute, 3, 3}, {kFetchRelative, -2, 1}, {kFetchRelative, 3, 4}, {kFetchNext, 0, 0},
               {9, 0, 0}};
  // The steps build on each other, starting on row 1 where ExecFmt stands: 2, 4, 3, 1, then
  // absolute 3, back two to 1 and on three to 4. The next row after that does not exist, and 9 is
  // no direction, so both fetches fail.
  for (const auto &step : steps) {
    bool ok = s->Fetch(step.direction, step.offset);
    EXPECT_EQ(ok, step.id != 0) << step.direction << " " << step.offset;
    if (ok) {
      EXPECT_EQ(s->FieldAsInteger("id"), step.id) << step.direction << " " << step.offset;
    }
  }
}

TEST_P(Statements, BooleansAsBitsWhenTheDriverIsToldSo) {
  if (!IsPg()) GTEST_SKIP() << "a psqlODBC option";
  auto db = CreateODBC();
  ASSERT_NE(db, nullptr);
  // The option belongs to the connection string, so the test opens a connection of its own beside
  // db_. With BoolsAsChar=0 the column kind is kColBoolean, where the default connection gives
  // kColString.
  ASSERT_TRUE(db->Connect("", "postgres", "", PgDatabase(), false, PgDriverPath(),
                          "Servername=127.0.0.1;Port=" + PgPort() + ";BoolsAsChar=0"));
  TODBCStatement *s = db->NewStatement(true);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->Execute("SELECT TRUE AS yes, FALSE AS no"));
  EXPECT_EQ(s->ColumnKindByName("yes"), kColBoolean);
  EXPECT_TRUE(s->FieldAsBoolean("yes"));
  EXPECT_FALSE(s->FieldAsBoolean("no"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Statements, ::testing::Values(Driver::SQLite, Driver::PostgreSQL), DriverName);

}  // namespace
}  // namespace odbctest
