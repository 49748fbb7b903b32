// The waiting loop of a running statement: events go through, and what they
// close or free goes only once the worker has ended.
#include "odbc_test_support.h"

namespace odbctest {
namespace {

class Worker : public DriverTest {
protected:
  void SetUp() override {
    if (!IsPg()) GTEST_SKIP() << "needs a statement that runs for a while (pg_sleep)";
    DriverTest::SetUp();
  }
};

TEST_P(Worker, ASlowStatementLetsEventsThroughAndAStopCanBeRequested) {
  TODBCStatement *s = db_->NewStatement(true);
  ASSERT_NE(s, nullptr);
  RecordingUI ui;
  int stopRequested = 0;
  int stopSeenAt = -1;
  ui.onEvents = [&] {
    if (ui.events == 3) {
      stopRequested = 1;  // the order form's stop button
      stopSeenAt = ui.events;
    }
  };
  EXPECT_TRUE(s->Execute("SELECT pg_sleep(1)"));
  EXPECT_GE(ui.events, 5);
  EXPECT_EQ(stopRequested, 1);
  EXPECT_EQ(stopSeenAt, 3);
  ASSERT_FALSE(ui.sleeps.empty());
  for (int ms : ui.sleeps) EXPECT_EQ(ms, 20);
}

TEST_P(Worker, ClosingTheStatementWhileItRunsWaitsForTheWorker) {
  TODBCStatement *slow = db_->NewStatement(true);
  ASSERT_NE(slow, nullptr);
  RecordingUI ui;
  ui.onEvents = [&] {
    if (ui.events == 2) db_->FreeStatement(slow);
  };
  EXPECT_FALSE(slow->Execute("SELECT pg_sleep(1)"));
  EXPECT_EQ(db_->Statements.size(), 1u);
  EXPECT_EQ(db_->Statements[0], nullptr);
  // The connection goes on serving.
  TODBCStatement *next = db_->NewStatement(true);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(db_->Statements, std::vector<TODBCStatement *>{next});  // the freed slot is reused
  EXPECT_TRUE(next->Execute("SELECT 5 AS five"));
  EXPECT_EQ(next->FieldAsInteger("five"), 5);
  EXPECT_FALSE(db_->ConnectionLost);
}

TEST_P(Worker, FreeingTheConnectionWhileAStatementRunsIsDeferred) {
  TODBCStatement *slow = db_->NewStatement(true);
  ASSERT_NE(slow, nullptr);
  RecordingUI ui;
  ui.onEvents = [&] {
    if (ui.events == 2) db_.reset();  // closing the window frees the engine and its connection
  };
  EXPECT_FALSE(slow->Execute("SELECT pg_sleep(1)"));
  EXPECT_EQ(db_, nullptr);
}

// A mark that waits for a row another connection holds.
TEST_P(Worker, AMarkWaitingForALockedRowLetsEventsThroughAndCanBeAbandoned) {
  std::string t = Table("slowmark", "id integer, processed boolean");
  Sql("INSERT INTO " + QuoteSQLName(t) + " VALUES (1, FALSE), (2, FALSE)");
  auto locker = CreateODBC();
  ASSERT_TRUE(locker && locker->Connect(PgDsn(), "postgres", "", "", true));
  TODBCStatement *lock = locker->NewStatement(false);
  ASSERT_NE(lock, nullptr);
  TODBCStatement *s = db_->NewStatement(false);
  ASSERT_TRUE(s && s->ExecFmt("SELECT * FROM %1t ORDER BY %s", {"id"}, {Ref(t)}));

  RecordingUI ui;
  ASSERT_TRUE(lock->ExecFmt("UPDATE %1t SET %s = %l", {"processed", false}, {Ref(t)}));
  ui.onEvents = [&] {
    if (ui.events == 3) locker->EndTran(false);  // the other side lets go
  };
  EXPECT_TRUE(s->MarkRowProcessed("processed", "id", Ref(t)));
  EXPECT_GE(ui.events, 3);

  // Freeing the connection meanwhile cancels the update and answers false.
  ASSERT_TRUE(s->Fetch(kFetchNext));
  ASSERT_TRUE(lock->ExecFmt("UPDATE %1t SET %s = %l", {"processed", false}, {Ref(t)}));
  ui.events = 0;
  ui.onEvents = [&] {
    if (ui.events == 3) db_.reset();
  };
  EXPECT_FALSE(s->MarkRowProcessed("processed", "id", Ref(t)));
  EXPECT_EQ(db_, nullptr);
  locker->EndTran(false);
  db_ = Connect();  // for the table's removal
}

TEST_P(Worker, WhatAnEventHandlerThrowsComesOnceTheWorkerHasEnded) {
  TODBCStatement *s = db_->NewStatement(true);
  ASSERT_NE(s, nullptr);
  {
    RecordingUI ui;
    ui.onEvents = [] { throw std::runtime_error("from a handler"); };
    EXPECT_THROW(s->Execute("SELECT pg_sleep(0.2)"), std::runtime_error);
    EXPECT_EQ(ui.events, 1);
  }
  EXPECT_TRUE(s->Execute("SELECT 3 AS three"));  // still usable
  EXPECT_EQ(s->FieldAsInteger("three"), 3);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Worker, ::testing::Values(Driver::PostgreSQL), DriverName);

}  // namespace
}  // namespace odbctest
