// Record, header and table locks against other processes and other handles.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "engine_test_support.h"

namespace {

using xbtest::ScratchDir;

// Each test starts from its own scratch folder with COUNTER.DBF, five records long and closed
// again, so no handle or lock of the fixture is in the way of those the test takes. The lock wait
// is a setting of the whole process: 200 ms here keeps refused locks quick, and TearDown puts 2000
// back for the tests that follow.
class Locks : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = OpenData();
    DATA4 t = xbtest::MakeTable(db_, dir_ / "COUNTER.DBF", {{"CNT", 'N', 10, 0}});
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(d4appendBlank(t), 0);
    // The last append leaves record 5 current, so this zeroes the counter that the four processes
    // increment.
    ASSERT_TRUE(ireplace(t, "CNT", 0));
    d4close(t);
    xbase::SetLockWaitMs(200);
  }
  void TearDown() override {
    xbase::SetLockWaitMs(2000);
    CloseData(db_);
  }
  ScratchDir dir_;
  CODE4 db_ = nullptr;
};

TEST_F(Locks, FourProcessesCountUnderTheRecordLock) {
  // Four processes queue for one record, and a lock that times out counts as a failure, so they
  // need a longer wait than the fixture's 200 ms.
  xbase::SetLockWaitMs(5000);
  const std::string path = dir_ / "COUNTER";
  std::vector<pid_t> kids;
  for (int k = 0; k < 4; ++k) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, path, nullptr);
      int failures = t == nullptr ? 1 : 0;
      for (int i = 0; t && i < 1000; ++i) {
        if (d4lock(t, 5) != 0) {
          ++failures;
          continue;
        }
        // The record is read only once its lock is held. A count read earlier could be stale, and
        // writing it back plus one would lose another process's increment.
        d4go(t, 5);
        if (!ireplace(t, "CNT", lfetch(t, "CNT") + 1)) ++failures;
        d4unlock(t);
      }
      d4close(t);
      CloseData(db);
      // A failed expectation in the child would not reach the parent, so the exit status carries
      // the result. _exit also keeps the child from running the parent's destructors and the
      // remaining tests.
      _exit(failures == 0 ? 0 : 1);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  DATA4 t = mOpen(db_, path, nullptr);
  ASSERT_EQ(d4go(t, 5), 0);
  // Four processes times 1000 increments on a count of 0; a lower number means that updates were
  // lost.
  EXPECT_EQ(lfetch(t, "CNT"), 4000);
  d4close(t);
}

TEST_F(Locks, AHeldLockMakesAnotherProcessFailAfterItsWait) {
  DATA4 holder = mOpen(db_, dir_ / "COUNTER", nullptr);
  ASSERT_EQ(d4lock(holder, 2), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    CODE4 db = OpenData();
    DATA4 t = mOpen(db, dir_ / "COUNTER", nullptr);
    const auto start = std::chrono::steady_clock::now();
    int locked = d4lock(t, 2);
    const auto waited = std::chrono::steady_clock::now() - start;
    int other = d4lock(t, 3);  // another record is free
    // The bound of 150 ms lies under the 200 ms wait to allow for coarse timing, yet a lock
    // refused at once would still fail it.
    _exit(locked == r4locked && waited >= std::chrono::milliseconds(150) && other == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  d4close(holder);
}

TEST_F(Locks, TwoHandlesOfOneProcessExcludeEachOther) {
  DATA4 a = mOpen(db_, dir_ / "COUNTER", nullptr);
  DATA4 b = mOpen(db_, dir_ / "COUNTER", nullptr);
  ASSERT_EQ(d4lock(a, 1), 0);
  EXPECT_EQ(d4lock(a, 1), 0);  // again by its holder
  // Process-owned fcntl locks would let this through, since they do not conflict within one
  // process; the lock has to belong to the handle.
  EXPECT_EQ(d4lock(b, 1), r4locked);
  EXPECT_EQ(d4unlock(a), 0);
  EXPECT_EQ(d4lock(b, 1), 0);
  d4close(b);  // closing frees its locks
  EXPECT_EQ(d4lock(a, 1), 0);
  d4close(a);
}

TEST_F(Locks, AnOpenTableHoldsASharedFlock) {
  const std::string file = dir_ / "COUNTER.DBF";
  DATA4 t = mOpen(db_, file, nullptr);
  // Nobody opens it exclusively meanwhile.
  int other = open(file.c_str(), O_RDONLY);
  // flock belongs to the open file, so this separate descriptor conflicts even inside the same
  // process, and LOCK_NB makes it fail instead of waiting for ever.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  d4close(t);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST_F(Locks, ATableOpensWhileAnotherProcessAppends) {
  const std::string path = dir_ / "COUNTER";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    CODE4 db = OpenData();
    DATA4 t = mOpen(db, path, nullptr);
    int failures = t == nullptr ? 1 : 0;
    for (int i = 0; t && i < 3000; ++i)
      if (d4appendBlank(t) != 0 || !ireplace(t, "CNT", i)) ++failures;
    d4close(t);
    CloseData(db);
    _exit(failures == 0 ? 0 : 1);
  }
  int failedOpens = 0;
  std::string reason;
  int status = 0;
  // waitpid gives 0 while the child still runs, so tables are opened for as long as it appends;
  // the call that ends the loop has also filled in status.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    DATA4 t = mOpen(db_, path, nullptr);
    if (t == nullptr) {
      ++failedOpens;
      reason = code4lastError(db_);
    }
    d4close(t);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(failedOpens, 0) << reason;
}

}  // namespace
