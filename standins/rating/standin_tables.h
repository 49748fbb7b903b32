#pragma once
// The stand-ins' own rate tables: dBASE tables of the rating folder that the
// engine was given, read with a database handle of the stand-in's own.
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

namespace standin {

class RateTables {
 public:
  void Start();
  void Stop();
  void SetDir(const char *dir) { dir_ = dir ? dir : ""; }
  const std::string &Dir() const { return dir_; }
  // The table of the rating folder on a tag; null when it cannot be opened.
  DATA4 Open(std::string_view name, const char *tag) const;

 private:
  CODE4 db_ = nullptr;
  std::string dir_;
};

// An open table closed when it goes out of scope.
class OpenTable {
 public:
  OpenTable(const RateTables &tables, std::string_view name, const char *tag) : t_(tables.Open(name, tag)) {}
  ~OpenTable() { d4close(t_); }
  OpenTable(const OpenTable &) = delete;
  OpenTable &operator=(const OpenTable &) = delete;
  explicit operator bool() const { return t_ != nullptr; }
  operator DATA4() const { return t_; }

 private:
  DATA4 t_;
};

}  // namespace standin
