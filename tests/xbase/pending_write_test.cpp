// A written record reaches the table and its tags when it is left: this handle
// and this process's other handles see it at once, other processes once the
// record is left.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine_test_support.h"

namespace {

using xbtest::ScratchDir;

class PendingWrite : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = OpenData();
    DATA4 t = xbtest::MakeTable(db_, path_ + ".DBF", {{"KEY", 'C', 10, 0}, {"NUM", 'N', 10, 0}, {"DAY", 'D', 0, 0}});
    ASSERT_NE(t, nullptr);
    std::string err;
    for (const char *tag : {"KEY", "NUM", "DAY"}) ASSERT_TRUE(xbase::CreateTag(t, tag, tag, "", false, false, err)) << err;
    ASSERT_EQ(d4appendBlank(t), 0);
    ASSERT_TRUE(replace(t, "KEY", "FIRST"));
    ASSERT_TRUE(ireplace(t, "NUM", 1));
    d4close(t);
  }
  void TearDown() override { CloseData(db_); }

  // Appends a record with the key, then writes its fields.
  static void AppendWritten(DATA4 t, const std::string &key, int num) {
    ASSERT_EQ(d4appendBlank(t), 0);
    ASSERT_TRUE(replace(t, "KEY", key));
    ASSERT_TRUE(ireplace(t, "NUM", num));
    ASSERT_TRUE(replace(t, "DAY", "20240301"));
  }

  // Whether a separate process finds the key on every tag with the fields written.
  bool OtherProcessSees(const std::string &key, int num) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, path_, "KEY");
      bool ok = t != nullptr && d4seek(t, key) == r4success && lfetch(t, "NUM") == num && fetch(t, "DAY") == "20240301";
      const long recno = d4recNo(t);
      ok = ok && d4tagSelect(t, "NUM") == 0 && d4seekDouble(t, num) == r4success && d4recNo(t) == recno;
      ok = ok && d4tagSelect(t, "DAY") == 0 && d4seek(t, "20240301") == r4success;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Whether a separate process finds the key on the KEY tag at the record, whose field holds it.
  bool OtherProcessSeesKeyOfRecord(const std::string &key, long recno) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, path_, "KEY");
      const bool ok = t != nullptr && d4seek(t, key) == r4success && d4recNo(t) == recno && fetch(t, "KEY") == key;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  ScratchDir dir_;
  std::string path_ = dir_ / "PENDING";
  CODE4 db_ = nullptr;
};

TEST_F(PendingWrite, AnotherProcessSeesTheRecordOnceItIsLeft) {
  struct Case {
    const char *how;
    std::function<void(DATA4)> leave;
  } cases[] = {
      {"seek", [](DATA4 t) { d4seek(t, "FIRST"); }},
      {"seek of its own key", [](DATA4 t) { d4seek(t, "SEEK2"); }},
      {"go", [](DATA4 t) { d4go(t, 1); }},
      {"skip", [](DATA4 t) { d4skip(t, -1); }},
      {"skip 0", [](DATA4 t) { d4skip(t, 0); }},
      {"top", [](DATA4 t) { d4top(t); }},
      {"bottom", [](DATA4 t) { d4bottom(t); }},
      {"append", [](DATA4 t) { d4appendBlank(t); }},
      {"lock", [](DATA4 t) { d4lock(t, 1); }},
      {"unlock", [](DATA4 t) { d4unlock(t); }},
      {"tag select and seek", [](DATA4 t) {
         d4tagSelect(t, "NUM");
         d4seekDouble(t, 1);
       }},
      {"relation", [](DATA4 t) {
         RELATE4 r = relate4init(t);
         relate4querySet(r, "KEY = \"FIRST\"");
         relate4top(r);
         relate4free(r, 0);
       }},
  };
  int num = 100;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    DATA4 t = mOpen(db_, path_, "KEY");
    ASSERT_NE(t, nullptr);
    const std::string key = c.how == std::string("seek of its own key") ? "SEEK2" : "K" + std::to_string(num);
    AppendWritten(t, key, num);
    c.leave(t);
    EXPECT_TRUE(OtherProcessSees(key, num));
    d4close(t);
    ++num;
  }
  // Closing the table writes the record it was on.
  DATA4 t = mOpen(db_, path_, "KEY");
  AppendWritten(t, "CLOSED", 7);
  EXPECT_EQ(d4close(t), 0);
  EXPECT_TRUE(OtherProcessSees("CLOSED", 7));
}

TEST_F(PendingWrite, TheWritingHandleAndItsProcessSeeThePendingWrite) {
  DATA4 t = mOpen(db_, path_, "KEY");
  DATA4 other = mOpen(db_, path_, "NUM");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(other, nullptr);
  AppendWritten(t, "MINE", 42);
  EXPECT_EQ(fetch(t, "KEY"), "MINE");  // the record buffer holds the write
  EXPECT_EQ(d4seek(t, "MINE"), r4success);
  EXPECT_EQ(d4recNo(t), 2);
  EXPECT_EQ(lfetch(t, "NUM"), 42);

  // A rewrite of a key on the current record, then a seek of the old and new key.
  ASSERT_TRUE(replace(t, "KEY", "RENAMED"));
  EXPECT_EQ(d4seek(t, "MINE"), r4after);
  EXPECT_EQ(d4seek(t, "RENAMED"), r4success);
  EXPECT_EQ(d4recNo(t), 2);

  // Another handle of this process reads past the pending change of the first.
  ASSERT_TRUE(ireplace(t, "NUM", 43));
  EXPECT_EQ(d4seekDouble(other, 43), r4success);
  EXPECT_EQ(d4recNo(other), 2);
  EXPECT_EQ(fetch(other, "KEY"), "RENAMED");
  ASSERT_TRUE(ireplace(t, "NUM", 44));
  EXPECT_EQ(d4go(other, 2), r4success);
  EXPECT_EQ(lfetch(other, "NUM"), 44);
  EXPECT_EQ(d4recCountDo(other), 2);
  d4close(other);
  d4close(t);
}

TEST_F(PendingWrite, AWriteRefusedWhenTheRecordIsLeftIsReported) {
  const std::string log = dir_ / "log.txt";
  ::setenv("ORDERS_LOG", log.c_str(), 1);
  xbase::SetLockWaitMs(100);
  const std::string cdx = path_ + ".CDX";
  struct Case {
    const char *how;
    std::function<int(DATA4)> leave;  // its result when the write is refused
    int refused;
  } cases[] = {
      {"unlock", [](DATA4 t) { return d4unlock(t); }, -1},
      {"close", [](DATA4 t) { return d4close(t); }, -1},
      {"go", [](DATA4 t) { return d4go(t, 1); }, r4success},  // the move itself is made
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    DATA4 t = mOpen(db_, path_, "KEY");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(d4lock(t, 1), 0);
    ASSERT_TRUE(replace(t, "KEY", "CHANGED"));
    const int fd = open(cdx.c_str(), O_RDWR);  // another program holds the index
    ASSERT_TRUE(xbtest::RawLock(fd, 0x7FFFFFFE));
    EXPECT_EQ(c.leave(t), c.refused);
    close(fd);
    EXPECT_NE(code4lastError(db_).find("not written"), std::string::npos);
    if (std::string(c.how) != "close") {
      EXPECT_EQ(fetch(t, "KEY"), "FIRST");  // the buffer shows what the file holds
      d4close(t);
    }
    // Neither the record nor its keys changed: the table and its index agree.
    EXPECT_TRUE(OtherProcessSeesKeyOfRecord("FIRST", 1));
    EXPECT_FALSE(OtherProcessSeesKeyOfRecord("CHANGED", 1));
  }
  xbase::SetLockWaitMs(2000);
  ::unsetenv("ORDERS_LOG");
  EXPECT_NE(xbtest::ReadAll(log).find("record 1 not written"), std::string::npos);
}

TEST_F(PendingWrite, AnAppendLeftUnwrittenEntersEveryTagBlank) {
  DATA4 t = mOpen(db_, path_, "KEY");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(d4appendBlank(t), 0);
  ASSERT_EQ(d4appendBlank(t), 0);
  std::vector<long> blanks;
  for (int r = d4seek(t, ""); r == r4success; r = d4seekNext(t, "")) blanks.push_back(d4recNo(t));
  EXPECT_EQ(blanks, (std::vector<long>{2, 3}));
  ASSERT_EQ(d4tagSelect(t, "DAY"), 0);
  EXPECT_EQ(d4seek(t, ""), r4success);
  ASSERT_EQ(d4tagSelect(t, "NUM"), 0);
  EXPECT_EQ(d4seekDouble(t, 0), r4success);
  d4close(t);
}

}  // namespace
