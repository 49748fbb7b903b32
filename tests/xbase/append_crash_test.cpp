// Appends against a second process: a table opened while another process
// appends opens every time, and a process killed right after an append leaves
// a deleted row that relisting puts back into every tag.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "engine_test_support.h"
#include "platform/crash_point.h"

namespace {

using xbtest::ScratchDir;

class Appends : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = OpenData();
    xbtest::MakeRowsTable(db_, dir_ / "ROWS.DBF", 20);
  }
  void TearDown() override { CloseData(db_); }
  std::string Path() const { return dir_ / "ROWS"; }
  // A child process appends a row (ID 7, NAME name), arms the point and does
  // last; true when the point killed it.
  bool KilledAfterOneRow(const char *name, const char *point, void (*last)(DATA4)) {
    return xbtest::KilledInChild([&] {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, Path(), "ID");
      d4appendBlank(t);
      ireplace(t, "ID", 7);
      replace(t, "NAME", name);
      platform::ArmCrashPoint(point);
      last(t);
    });
  }
  ScratchDir dir_;
  CODE4 db_ = nullptr;
};

TEST_F(Appends, OpenWhileAnotherProcessAppendsNeverFails) {
  // Without tags an append is two writes in a row: the race is at its widest.
  DATA4 plain = xbtest::MakeTable(db_, dir_ / "PLAIN.DBF", {{"ID", 'N', 10, 0}});
  ASSERT_NE(plain, nullptr);
  d4close(plain);
  const std::string path = dir_ / "PLAIN";
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    CODE4 db = OpenData();
    DATA4 t = mOpen(db, path, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (t && std::chrono::steady_clock::now() < end) d4appendBlank(t);
    d4close(t);
    _exit(t ? 0 : 1);
  }
  int opens = 0, failures = 0;
  std::string firstFailure;
  for (int status = 0; waitpid(writer, &status, WNOHANG) == 0; ++opens) {
    DATA4 t = mOpen(db_, path, nullptr);
    if (t == nullptr) {
      if (failures++ == 0) firstFailure = code4lastError(db_);
      continue;
    }
    d4close(t);
  }
  EXPECT_GT(opens, 100);
  EXPECT_EQ(failures, 0) << firstFailure;
}

TEST_F(Appends, KillRightAfterAnAppendLeavesADeletedRowThatRelistingMends) {
  // Killed before any value of the second row.
  ASSERT_TRUE(KilledAfterOneRow("FIRST", "append:reserved", [](DATA4 t) { d4appendBlank(t); }));

  DATA4 t = mOpen(db_, Path(), "NAME");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(d4recCountDo(t), 2);
  auto listed = [&] {
    std::vector<long> counts;
    for (const char *tag : {"ID", "NAME"}) {
      d4tagSelect(t, tag);
      long n = 0;
      for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) ++n;
      counts.push_back(n);
    }
    return counts;
  };
  // The first row was left, so it is whole; the second counts for nothing.
  EXPECT_EQ(listed(), (std::vector<long>{1, 1}));
  ASSERT_EQ(d4go(t, 1), r4success);
  EXPECT_EQ(fetch(t, "NAME"), "FIRST");
  EXPECT_EQ(d4deleted(t), 0);
  ASSERT_EQ(d4go(t, 2), r4success);
  EXPECT_NE(d4deleted(t), 0);
  std::string err;
  ASSERT_TRUE(xbase::RelistRecord(t, 2, err)) << err;
  ASSERT_TRUE(xbase::RelistRecord(t, 1, err)) << err;  // a listed record stays listed once
  EXPECT_EQ(listed(), (std::vector<long>{2, 2}));
  d4close(t);
}

TEST_F(Appends, KillBetweenARecordAndItsKeysIsMendedByRelisting) {
  // The record reaches the file, its keys do not.
  ASSERT_TRUE(KilledAfterOneRow("SEVEN", "flush:record-written", [](DATA4 t) { d4close(t); }));
  DATA4 t = mOpen(db_, Path(), "NAME");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(d4seek(t, "SEVEN"), r4success);
  std::string err;
  ASSERT_TRUE(xbase::RelistRecord(t, 1, err)) << err;
  ASSERT_EQ(d4seek(t, "SEVEN"), r4success);
  EXPECT_EQ(d4deleted(t), 0);
  ASSERT_EQ(d4tagSelect(t, "ID"), 0);
  EXPECT_EQ(d4seekDouble(t, 7), r4success);
  d4close(t);
}

}  // namespace
