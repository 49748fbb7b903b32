// The real program, started headless on a small host folder.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

class Program : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orders_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    host = root / "host";
    fs::create_directories(host / "import");
    fs::create_directories(root / "run");
    // A name of its own, so that no other copy of the program shares the guard.
    exe = host / ("orderproc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_symlink(ORDERS_PROGRAM, exe);
    std::ofstream(host / "TOLVARIN.INI") << "[AutoImport]\r\nImportPath=" << (host / "import").string()
                                         << "\r\nTrackOut=0\r\n";
  }
  void TearDown() override {
    for (pid_t pid : started)
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    fs::remove_all(root);
  }

  pid_t Start(std::vector<std::string> args, const std::string &outName) {
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                    "ORDERS_LOG=" + (root / "log.txt").string(), "HOME=" + root.string()};
    if (const char *path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char *> envp, argv;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    args.insert(args.begin(), exe.string());
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string out = (root / outName).string();
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    started.push_back(pid);
    return pid;
  }
  // The exit status, or -1 while the program still runs after limitMs (a safety net, not a measure).
  static int WaitExit(pid_t pid, int limitMs) {
    for (int waited = 0; waited <= limitMs; waited += 20) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      usleep(20 * 1000);
    }
    return -1;
  }
  // Waits until the log holds one of texts; false when none comes.
  bool WaitForLog(const std::vector<std::string> &texts, int limitMs) {
    for (int waited = 0; waited <= limitMs; waited += 20) {
      const std::string log = ReadFile(root / "log.txt");
      for (const std::string &text : texts)
        if (log.find(text) != std::string::npos) return true;
      usleep(20 * 1000);
    }
    return false;
  }

  fs::path root, host, exe;
  std::vector<pid_t> started;
};

// An unattended run has begun once its engine started, or refused to.
const std::vector<std::string> kRunBegun = {"Order run started", "cannot process orders"};

TEST_F(Program, SecondCopyEndsAtOnceWithoutAWord) {
  pid_t first = Start({"/a", "/s", "/m"}, "first.txt");
  ASSERT_TRUE(WaitForLog(kRunBegun, 20000)) << ReadFile(root / "first.txt");
  pid_t second = Start({}, "second.txt");
  EXPECT_EQ(WaitExit(second, 10000), 0);
  EXPECT_EQ(ReadFile(root / "second.txt"), "");
  EXPECT_EQ(WaitExit(first, 0), -1) << "the first copy keeps running";
  kill(first, SIGTERM);
  EXPECT_EQ(WaitExit(first, 10000), 0);
}

TEST_F(Program, SignalsCloseTheProgramAfterTheRunWroteItsOptions) {
  for (int sig : {SIGTERM, SIGINT}) {
    pid_t pid = Start({"-A", "/M", "/S"}, "out.txt");
    ASSERT_TRUE(WaitForLog(kRunBegun, 20000)) << ReadFile(root / "out.txt");
    kill(pid, sig);
    EXPECT_EQ(WaitExit(pid, 10000), 0) << "signal " << sig;
    fs::remove(root / "log.txt");
  }
  const std::string ini = ReadFile(host / "TOLVARIN.INI");
  for (const char *line : {"TrackOut=0", "AutoPrint=1", "SaveErrors=1", "OverwriteOrder=0"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
}

// A data folder where TVSystem.ini cannot be written (a folder stands in its
// place, which even root cannot replace): start-up shows "Unable to write to
// ...TVSystem.ini" and waits for a click. A signal closes the box and ends
// the program, as early as the settings object.
TEST_F(Program, SignalsEndTheProgramWhileAStartUpBoxWaits) {
  fs::create_directories(root / "data" / "TVSystem.ini");
  std::ofstream(host / "TOLVARIN.INI", std::ios::app) << "[System Directories]\r\nData=" << (root / "data").string()
                                                      << "\r\n";
  for (int sig : {SIGTERM, SIGINT}) {
    pid_t pid = Start({"/a", "/s", "/m"}, "out.txt");
    ASSERT_TRUE(WaitForLog({"Unable to write to " + (root / "data").string()}, 20000)) << ReadFile(root / "out.txt");
    EXPECT_EQ(WaitExit(pid, 300), -1) << "the box waits for an answer";
    kill(pid, sig);
    EXPECT_EQ(WaitExit(pid, 10000), 0) << "signal " << sig << "\n" << ReadFile(root / "out.txt");
    EXPECT_EQ(ReadFile(root / "log.txt").find("Order run started"), std::string::npos) << "no run begins";
    fs::remove(root / "log.txt");
  }
}

}  // namespace
