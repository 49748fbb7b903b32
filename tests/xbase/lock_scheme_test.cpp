// Where our locks sit, as the kernel shows them, for both kinds of table, and
// locks held by another process on those bytes (taken as other programs take
// them: process locks) stopping our lock, append and write within the wait.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "engine_test_support.h"
#include "platform/xbase/xb_lock.h"

namespace {

using xbtest::ScratchDir;

constexpr int kWaitMs = 300;

// A range locked by a second process until the object goes.
class HeldElsewhere {
public:
  HeldElsewhere(const std::string &file, off_t start, off_t length) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(file.c_str(), O_RDWR);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = start;
      fl.l_len = length;
      const char ok = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 'L' : 'F';
      (void)!write(ready[1], &ok, 1);
      char c;
      (void)!read(release_[0], &c, 1);
      _exit(0);
    }
    char state = 0;
    held_ = read(ready[0], &state, 1) == 1 && state == 'L';
    close(ready[0]);
    close(ready[1]);
  }
  ~HeldElsewhere() {
    if (pid_ > 0) {
      (void)!write(release_[1], "x", 1);
      waitpid(pid_, nullptr, 0);
    }
    close(release_[0]);
    close(release_[1]);
  }
  bool held() const { return held_; }

private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool held_ = false;
};

// Our write locks on a file, as /proc/locks lists them: "start-end".
std::set<std::string> KernelLocks(const std::string &file) {
  struct stat st {};
  stat(file.c_str(), &st);
  std::ifstream in("/proc/locks");
  std::set<std::string> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string n, kind, mode, rw, pid, dev, start, end;
    s >> n >> kind >> mode >> rw >> pid >> dev >> start >> end;
    if (kind == "OFDLCK" && rw == "WRITE" && dev.substr(dev.rfind(':') + 1) == std::to_string(st.st_ino))
      out.insert(start + "-" + end);
  }
  return out;
}

struct Table {
  const char *name;
  bool tagged;  // a structural index: the other scheme
};

class LockScheme : public ::testing::TestWithParam<Table> {
protected:
  void SetUp() override {
    db_ = OpenData();
    xbase::SetLockWaitMs(kWaitMs);
  }
  void TearDown() override {
    xbase::SetLockWaitMs(2000);
    CloseData(db_);
  }
  // A fresh table of five records.
  std::string MakeFile(int n) {
    const std::string file = dir_ / (std::string(GetParam().name) + std::to_string(n) + ".DBF");
    DATA4 t = xbtest::MakeTable(db_, file, {{"CNT", 'N', 10, 0}, {"NAME", 'C', 12, 0}});
    for (int i = 0; t && i < 5; ++i) {
      EXPECT_EQ(d4appendBlank(t), 0);
      EXPECT_TRUE(ireplace(t, "CNT", i));
    }
    std::string err;
    if (GetParam().tagged) {
      EXPECT_TRUE(xbase::CreateTag(t, "NAME", "NAME", "", false, false, err)) << err;
    }
    d4close(t);
    return file;
  }
  // The scheme the other programs use for this table (header of 97 bytes: two fields).
  xbase::LockScheme Expected() const { return xbase::LockScheme(GetParam().tagged, 32 + 2 * 32 + 1, 23); }

  ScratchDir dir_;
  CODE4 db_ = nullptr;
};

TEST_P(LockScheme, RecordLocksSitWhereTheKernelShowsThem) {
  const std::string file_ = MakeFile(0);
  DATA4 t = mOpen(db_, file_, nullptr);
  ASSERT_EQ(d4lock(t, 1), 0);
  ASSERT_EQ(d4lock(t, 3), 0);
  std::set<std::string> expected;
  for (uint32_t r : {1u, 3u}) {
    const std::string at = std::to_string(Expected().Record(r));
    expected.insert(at + "-" + at);
  }
  EXPECT_EQ(KernelLocks(file_), expected);
  EXPECT_EQ(Expected().Record(1), GetParam().tagged ? 0x7FFFFFFE - 1 : 0x40000000 + 97);  // 97: its file offset
  EXPECT_EQ(d4unlock(t), 0);
  EXPECT_TRUE(KernelLocks(file_).empty());
  d4close(t);
}

// What a lock held elsewhere stops: each of our three operations, with the
// time it took (the bounded wait when stopped).
TEST_P(LockScheme, LocksHeldElsewhereStopOurOperations) {
  const xbase::LockScheme s = Expected();
  struct Case {
    const char *held;
    off_t start, length;
    bool stopsLock, stopsAppend, stopsWrite;  // of record 3
  } cases[] = {
      {"record 3", s.Record(3), 1, true, false, true},
      {"record 2", s.Record(2), 1, false, false, false},
      {"header", s.Header(), 1, false, true, false},
      {"the record an append adds", s.Record(6), 1, false, true, false},
      {"whole file", s.FileStart(), s.FileLength(), true, true, true},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.held);
    const std::string file_ = MakeFile(++n);
    HeldElsewhere other(file_, c.start, c.length);
    ASSERT_TRUE(other.held());
    DATA4 t = mOpen(db_, file_, GetParam().tagged ? "NAME" : nullptr);
    ASSERT_NE(t, nullptr);
    auto timed = [](auto op, bool &done) {
      const auto start = std::chrono::steady_clock::now();
      done = op();
      return std::chrono::steady_clock::now() - start;
    };
    bool locked = false, appended = false, written = false;
    auto waited = timed([&] { return d4lock(t, 3) == 0; }, locked);
    EXPECT_EQ(locked, !c.stopsLock);
    if (c.stopsLock) {
      EXPECT_GE(waited, std::chrono::milliseconds(kWaitMs));
    }
    EXPECT_LT(waited, std::chrono::milliseconds(kWaitMs + 1500));
    d4unlock(t);
    waited = timed([&] { return d4appendBlank(t) == 0 && d4unlock(t) == 0; }, appended);
    EXPECT_EQ(appended, !c.stopsAppend);
    EXPECT_EQ(d4recCountDo(t), appended ? 6 : 5);
    EXPECT_LT(waited, std::chrono::milliseconds(2 * kWaitMs + 1500));
    ASSERT_EQ(d4go(t, 3), 0);
    ASSERT_TRUE(replace(t, "NAME", "CHANGED"));
    waited = timed([&] { return d4go(t, 1) == 0 && code4lastError(db_).find("not written") == std::string::npos; },
                   written);
    EXPECT_LT(waited, std::chrono::milliseconds(kWaitMs + 1500));
    ASSERT_EQ(d4go(t, 3), 0);
    EXPECT_EQ(fetch(t, "NAME"), written ? "CHANGED" : "");
    EXPECT_EQ(written, !c.stopsWrite);
    if (c.stopsWrite) {
      EXPECT_NE(code4lastError(db_).find("locked by another program"), std::string::npos);
    }
    std::string problem;  // the table and its tags still agree
    EXPECT_TRUE(xbase::CheckTags(t, problem)) << problem;
    d4close(t);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, LockScheme,
                         ::testing::Values(Table{"SHIPNO", false}, Table{"SHIPMENT", true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
