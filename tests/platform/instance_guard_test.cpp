/*
 * Checks two kinds of exclusive hold: a guard that lets one process per name run, and a file that
 * one holder at a time can open. Competing processes are made with fork and report back through
 * their exit code or a pipe. The guard tests point XDG_RUNTIME_DIR at a temporary folder, so they
 * do not meet guards of real programs.
 */
#include "platform/instance_guard.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host_path.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// A second process (a fork of this one) tries the guard and exits with the result.
GuardResult TryInChild(const std::string &name) {
  const pid_t child = ::fork();
  if (child == 0) {
    SingleInstanceGuard guard;
    ::_exit(static_cast<int>(guard.Acquire(name)));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that ended by a signal has no exit code and counts as Failed.
  return WIFEXITED(status) ? static_cast<GuardResult>(WEXITSTATUS(status)) : GuardResult::Failed;
}

class GuardTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char *old = std::getenv("XDG_RUNTIME_DIR");
    saved_ = old ? old : "";
    // Tells an unset variable from an empty one, so that TearDown can restore either state
    // exactly.
    hadOld_ = old != nullptr;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }
  TempDir runtime_;
  std::string saved_;
  bool hadOld_ = false;
};

TEST_F(GuardTest, SecondProcessWithTheSameNameFindsItTaken) {
  const std::string name = "$Zelt_" + ExecutableFileName();
  SingleInstanceGuard guard;
  ASSERT_EQ(guard.Acquire(name), GuardResult::Acquired);
  EXPECT_TRUE(std::filesystem::exists(runtime_ / name));
  EXPECT_EQ(TryInChild(name), GuardResult::AlreadyRunning);
  EXPECT_EQ(TryInChild(name + "2"), GuardResult::Acquired);  // another file name runs beside it
  guard.Release();
  EXPECT_EQ(TryInChild(name), GuardResult::Acquired);
}

TEST_F(GuardTest, WithoutRuntimeFolderTheTemporaryFolderServes) {
  ::unsetenv("XDG_RUNTIME_DIR");
  // /tmp is shared by the whole machine, so the process id keeps parallel test runs apart.
  const std::string name = "$Zelt_platform-test-" + std::to_string(::getpid());
  SingleInstanceGuard guard;
  ASSERT_EQ(guard.Acquire(name), GuardResult::Acquired);
  EXPECT_TRUE(std::filesystem::exists("/tmp/" + name));
  EXPECT_EQ(TryInChild(name), GuardResult::AlreadyRunning);
  guard.Release();
  std::filesystem::remove("/tmp/" + name);
}

TEST_F(GuardTest, KilledHolderReleasesIt) {
  // The child reports through this pipe once it has tried the guard, so the parent does not test
  // too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    SingleInstanceGuard guard;
    const char ok = guard.Acquire("$Zelt_held") == GuardResult::Acquired ? '1' : '0';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    // Keeps the guard held until the signal arrives, so no release code gets to run.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  // Blocks until the child has reported. The parent has closed its own write end, so a child that
  // dies early gives end of file instead of an endless wait.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, '1');
  SingleInstanceGuard mine;
  EXPECT_EQ(mine.Acquire("$Zelt_held"), GuardResult::AlreadyRunning);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // The holder has been waited for and is gone. The same guard object can try again after a
  // refusal.
  EXPECT_EQ(mine.Acquire("$Zelt_held"), GuardResult::Acquired);
}

TEST_F(GuardTest, NameIsNeverAPath) {
  SingleInstanceGuard guard;
  EXPECT_EQ(guard.Acquire("../escape"), GuardResult::Acquired);
  // The slash became an underscore, so the file stays inside the runtime folder.
  EXPECT_TRUE(std::filesystem::exists(runtime_ / ".._escape"));
  SingleInstanceGuard empty;
  EXPECT_EQ(empty.Acquire(""), GuardResult::Failed);
}

TEST(ExclusiveFile, OneHolderAtATime) {
  TempDir dir;
  dir.Write("Lock.DAT", "x");
  ExclusiveFile first, second;
  ASSERT_TRUE(first.Open(dir.path() + "\\lock.dat"));
  EXPECT_EQ(first.Path(), dir / "Lock.DAT");
  // Exclusion also holds between two objects in one process, and across different spellings of the
  // same path.
  EXPECT_FALSE(second.Open(dir.path() + "\\LOCK.DAT"));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(::write(first.Fd(), "y", 1), 1);  // opened for writing
  first.Close();
  EXPECT_TRUE(second.Open(dir.path() + "\\LOCK.DAT"));
  ExclusiveFile missing;
  EXPECT_FALSE(missing.Open(dir / "none.dat"));
  // Opening does not create a missing file.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.dat"));
}

}  // namespace
