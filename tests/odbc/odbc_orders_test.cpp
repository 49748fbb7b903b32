// How the order engine walks a customer's orders: a header query, the detail
// queries of each order on a second statement, and the processed flag.
#include <map>

#include "odbc_test_support.h"

namespace odbctest {
namespace {

constexpr long long kBaseKey = 9007199254740993LL;  // beyond a double's exact integers

class Orders : public DriverTest {
protected:
  // The note column is text on PostgreSQL, which its driver reports as a long type, and varchar(8)
  // on SQLite, so both short and long reads are covered by one layout.
  std::string OrdersTable(const std::string &name) {
    std::string t = Table(name, "id bigint, name varchar(5), note " + std::string(IsPg() ? "text" : "varchar(8)") +
                                    ", amount numeric(10,2), processed boolean");
    return t;
  }
  // Values of one row, read afresh.
  std::map<std::string, std::string> Row(const std::string &t, long long id) {
    // The map stays empty when the statement cannot be made or no row has this id. ExecFmt already
    // stands on the first row, so the fields are read without a Fetch.
    std::map<std::string, std::string> out;
    TODBCStatement *s = db_->NewStatement(true);
    if (s && s->ExecFmt("SELECT * FROM %1t WHERE %s = %i", {"id", id}, {Ref(t)}))
      for (const char *c : {"id", "name", "note", "amount", "processed"}) out[c] = s->FieldAsString(c);
    db_->FreeStatement(s);
    return out;
  }
};

TEST_P(Orders, DetailQueriesOnASecondStatementLeaveTheHeaderCursorInPlace) {
  std::string orders = OrdersTable("hdr");
  std::string lines = Table("lines", "order_id bigint, item varchar(20)");
  // Four orders with consecutive keys. The last is already processed, so the header query must
  // pass over it, and the second gets no detail lines. A key rounded to a double would fall on a
  // neighbour's.
  for (int i = 0; i < 4; ++i)
    Sql("INSERT INTO " + QuoteSQLName(orders) + " VALUES (" + std::to_string(kBaseKey + i) + ", 'n', 'x', 1, " +
        (i == 3 ? "TRUE" : "FALSE") + ")");
  const std::map<long long, std::vector<std::string>> expected = {
      {kBaseKey, {"a", "b"}}, {kBaseKey + 1, {}}, {kBaseKey + 2, {"c"}}};
  for (const auto &[id, items] : expected)
    for (const auto &item : items)
      Sql("INSERT INTO " + QuoteSQLName(lines) + " VALUES (" + std::to_string(id) + ", '" + item + "')");

  TODBCStatement *header = db_->NewStatement(false);
  TODBCStatement *detail = db_->NewStatement(true);
  ASSERT_TRUE(header && detail);
  ASSERT_TRUE(header->ExecFmt("SELECT * FROM %1t WHERE %s = %l ORDER BY %s", {"processed", false, "id"},
                              {Ref(orders)}));
  std::map<long long, std::vector<std::string>> seen;
  // ExecFmt has already read the first row; starting with kFetchFirst goes back to it, where
  // kFetchNext would skip the first order.
  for (bool row = header->Fetch(kFetchFirst); row; row = header->Fetch(kFetchNext)) {
    long long id = header->FieldAsInteger("id");
    // Creates the entry before the detail query runs, so an order without lines still appears in
    // seen, with an empty list.
    auto &items = seen[id];
    // ExecFmt answers false for a query without rows and otherwise stands on the first one, hence
    // a do loop that reads before it fetches.
    if (detail->ExecFmt("SELECT * FROM %1t WHERE %s=%i ORDER BY %s", {"order_id", id, "item"}, {Ref(lines)}))
      do items.push_back(detail->FieldAsString("item"));
      while (detail->Fetch(kFetchNext));
    EXPECT_TRUE(header->MarkRowProcessed("processed", "id", Ref(orders))) << id;
    // The id is read again after the detail query and the mark, to show that the header cursor has
    // not moved from its row.
    EXPECT_EQ(header->FieldAsInteger("id"), id);
  }
  EXPECT_EQ(seen, expected);
  // Every order is marked by now, so the same condition finds no row and ExecFmt answers false.
  EXPECT_FALSE(header->ExecFmt("SELECT * FROM %1t WHERE %s = %l", {"processed", false}, {Ref(orders)}));
}

TEST_P(Orders, MarkingAProcessedRowChangesNoOtherColumn) {
  std::string t = OrdersTable("mark");
  // SQLite keeps text longer than its declared size; psqlODBC's long text
  // is longer than its default read size.
  std::string longName = IsPg() ? "abcde" : "abcdefghijkl";
  // The distinct ending shows a text cut short anywhere, which a run of equal letters would show
  // by its length only.
  std::string longNote = IsPg() ? std::string(10000, 'n') + "end" : "note longer than eight";
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (" + std::to_string(kBaseKey) + ", '" + longName + "', '" +
      longNote + "', 12.5, FALSE)");
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (" + std::to_string(kBaseKey + 1) + ", 'b', 'n', 1, FALSE)");
  // The neighbour's values are kept from before the mark; comparing them at the end shows that the
  // update was limited to one key.
  auto otherBefore = Row(t, kBaseKey + 1);

  TODBCStatement *s = db_->NewStatement(false);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->ExecFmt("SELECT * FROM %1t WHERE %s = %i", {"id", kBaseKey}, {Ref(t)}));
  EXPECT_EQ(s->FieldAsString("name"), longName);
  EXPECT_EQ(s->FieldAsString("note"), longNote);
  // The names are given in upper case although the table has them in lower case, so columns must
  // be found without regard to case. The second call finds the flag already set and answers false,
  // as does an unknown flag column.
  EXPECT_TRUE(s->MarkRowProcessed("PROCESSED", "ID", Ref(t)));
  EXPECT_FALSE(s->MarkRowProcessed("processed", "id", Ref(t)));  // already marked
  EXPECT_FALSE(s->MarkRowProcessed("no_such_flag", "id", Ref(t)));

  // Compared in the database, so that no read of ours can hide a change.
  ASSERT_TRUE(s->ExecFmt("SELECT COUNT(*) AS n FROM %1t WHERE %s = %i AND %s = %*s AND %s = %*s AND %s = %f AND %s",
                         {"id", kBaseKey, "name", longName, "note", longNote, "amount", 12.5, "processed"},
                         {Ref(t)}));
  // COUNT gives one row even when nothing matches, so the number has to be checked and not just
  // the success of ExecFmt. It is 1 only if key, name, note, amount and flag all hold in the same
  // row.
  EXPECT_EQ(s->FieldAsInteger("n"), 1);
  EXPECT_EQ(Row(t, kBaseKey + 1), otherBefore);
}

TEST_P(Orders, OfTwoConnectionsMarkingTheSameRowExactlyOneSucceeds) {
  std::string t = OrdersTable("race");
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (7, 'a', 'b', 1, FALSE)");
  auto other = Connect();
  ASSERT_TRUE(other);
  TODBCStatement *mine = db_->NewStatement(false);
  TODBCStatement *theirs = other->NewStatement(false);
  ASSERT_TRUE(mine && theirs);
  const char *query = "SELECT * FROM %1t WHERE %s = %l";
  // Both statements read the row while it is still unprocessed. The second mark therefore cannot
  // rely on the value it fetched; the row in the database has to decide, and the two results add
  // up to 1.
  ASSERT_TRUE(mine->ExecFmt(query, {"processed", false}, {Ref(t)}));
  ASSERT_TRUE(theirs->ExecFmt(query, {"processed", false}, {Ref(t)}));
  int marked = 0;
  marked += mine->MarkRowProcessed("processed", "id", Ref(t));
  marked += theirs->MarkRowProcessed("processed", "id", Ref(t));
  EXPECT_EQ(marked, 1);
  other.reset();
}

TEST_P(Orders, WithoutAKeyThePositionedUpdateWritesOnlyTheFlag) {
  std::string t = OrdersTable("pos");
  std::string note = IsPg() ? std::string(9000, 'q') : "short";
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (3, 'a', '" + note + "', 2.25, FALSE)");
  TODBCStatement *s = db_->NewStatement(false);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->ExecFmt("SELECT * FROM %1t", {}, {Ref(t)}));
  bool marked = s->MarkRowProcessed("processed", "", Ref(t));
  // With an empty key name there is no WHERE condition to find the row by, so the mark depends on
  // the cursor: it works only outside BoundMode and where CanUpdate is set. Elsewhere the answer
  // must be false, and the test ends there.
  EXPECT_EQ(marked, !s->BoundMode && s->CanUpdate);
  if (!marked) return;
  ASSERT_TRUE(s->ExecFmt("SELECT COUNT(*) AS n FROM %1t WHERE %s = %*s AND %s = %*s AND %s = %f AND %s",
                         {"name", "a", "note", note, "amount", 2.25, "processed"}, {Ref(t)}));
  EXPECT_EQ(s->FieldAsInteger("n"), 1);
}

TEST_P(Orders, TheFlagBoundToTheCallersBufferIsWrittenByUpdateRow) {
  // The engine's own way where the cursor allows positioned updates.
  std::string t = OrdersTable("bound");
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (1, 'a', 'b', 1, FALSE)");
  TODBCStatement *s = db_->NewStatement(false);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->ExecFmt("SELECT * FROM %1t", {}, {Ref(t)}));
  // Without a positioned update UpdateRow must answer false, and nothing is left to write.
  if (!s->CanUpdate) {
    EXPECT_FALSE(s->UpdateRow());
    GTEST_SKIP() << "this driver's cursor offers no positioned update";
  }
  char flag[256] = {1};
  ASSERT_TRUE(s->BindColumn("processed", flag));
  // The buffer must match the kind the driver reports: the byte 1 for a boolean column, the text
  // "1" where booleans come as characters.
  if (s->ColumnKindByName("processed") != kColBoolean) std::snprintf(flag, sizeof flag, "1");
  EXPECT_TRUE(s->UpdateRow());
  // A bound column keeps the address of its buffer, so it is released while the local array still
  // exists.
  EXPECT_TRUE(s->BindColumn("processed", nullptr));
  EXPECT_EQ(Row(t, 1)["processed"], "1");
}

INSTANTIATE_TEST_SUITE_P(Drivers, Orders, ::testing::Values(Driver::SQLite, Driver::PostgreSQL), DriverName);

}  // namespace
}  // namespace odbctest
