#pragma once
// Helpers of the engine tests: a scratch folder and small tables.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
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
