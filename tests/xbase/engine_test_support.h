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

// The ROWS table of the crash tests: ID and NAME (of nameWidth), each with
// its tag, and a FILL field without one when fillWidth is given.
inline void MakeRowsTable(CODE4 db, const std::string &path, int nameWidth, int fillWidth = 0) {
  std::vector<xbase::FieldDef> fields{{"ID", 'N', 10, 0}, {"NAME", 'C', nameWidth, 0}};
  if (fillWidth > 0) fields.push_back({"FILL", 'C', fillWidth, 0});
  DATA4 t = MakeTable(db, path, fields);
  ASSERT_NE(t, nullptr);
  std::string err;
  ASSERT_TRUE(xbase::CreateTag(t, "ID", "ID", "", false, false, err)) << err;
  ASSERT_TRUE(xbase::CreateTag(t, "NAME", "NAME", "", false, false, err)) << err;
  d4close(t);
}

// width letters from the row number: keys that neither share nor compress,
// so that a leaf holds few of them and the tree splits often.
inline std::string ScatteredName(int row, size_t width) {
  std::string s(width, 'A');
  uint32_t x = static_cast<uint32_t>(row) * 2654435761u + 12345u;
  for (char &c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>('A' + (x >> 16) % 26);
  }
  return s;
}

// Appends rows first..last of the ROWS table (ID = row, NAME scattered).
inline void AppendRows(DATA4 t, int first, int last, size_t nameWidth) {
  for (int row = first; t && row <= last; ++row) {
    d4appendBlank(t);
    ireplace(t, "ID", row);
    replace(t, "NAME", ScatteredName(row, nameWidth));
  }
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

// Runs child in a forked process and gives back the text it answered (its
// findings, "" when all was well); "child died" when it did not end normally.
inline std::string InChild(const std::function<std::string()> &child) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string said = child();
    (void)!write(fds[1], said.data(), said.size());
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "child died: " + said;
}

// In a child process: gives up the right to write the files made so far
// (root becomes nobody; others meet the read-only modes the test set).
inline bool DropWriteRights() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

// Runs work in a forked process, as another program would; true when it
// answered true.
inline bool InOtherProcess(const std::function<bool()> &work) {
  return InChild([&] { return work() ? std::string() : std::string("failed"); }).empty();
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
