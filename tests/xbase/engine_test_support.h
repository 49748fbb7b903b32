#pragma once
// Helpers of the engine tests: a scratch folder and small tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xbase/table_access.h"
#include "platform/xbase/xbase_admin.h"

namespace xbtest {

class ScratchDir {
public:
  ScratchDir() {
    const std::string root = std::string(ORDERS_BINARY_DIR) + "/test-xbase";
    mkdir(root.c_str(), 0755);
    path_ = root + "/t-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) path_.clear();
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

inline std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string &path, const std::string &data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Creates a table and returns it open (through db), or null after a test failure.
inline DATA4 MakeTable(CODE4 db, const std::string &path, const std::vector<xbase::FieldDef> &fields,
                       uint8_t version = 0x03, uint8_t codePage = 0x03) {
  std::string err;
  if (!xbase::CreateTable(path, fields, version, codePage, err)) {
    ADD_FAILURE() << err;
    return nullptr;
  }
  DATA4 t = mOpen(db, path, nullptr);
  if (t == nullptr) ADD_FAILURE() << code4lastError(db);
  return t;
}

// The ROWS table of the crash tests: ID and NAME (of nameWidth), each with its tag.
inline void MakeRowsTable(CODE4 db, const std::string &path, int nameWidth) {
  DATA4 t = MakeTable(db, path, {{"ID", 'N', 10, 0}, {"NAME", 'C', nameWidth, 0}});
  ASSERT_NE(t, nullptr);
  std::string err;
  ASSERT_TRUE(xbase::CreateTag(t, "ID", "ID", "", false, false, err)) << err;
  ASSERT_TRUE(xbase::CreateTag(t, "NAME", "NAME", "", false, false, err)) << err;
  d4close(t);
}

// Runs child in a forked process; true when a SIGKILL (an armed crash point) ended it.
inline bool KilledInChild(const std::function<void()> &child) {
  const pid_t pid = fork();
  if (pid == 0) {
    child();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Runs work in a forked process, as another program would; true when it
// answered true.
inline bool InOtherProcess(const std::function<bool()> &work) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A one-byte write lock taken outside the engine, as another program would.
inline bool RawLock(int fd, off_t offset) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Runs a command line and gives its standard output.
inline std::string RunCommand(const std::string &cmd, int *status = nullptr) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

}  // namespace xbtest
