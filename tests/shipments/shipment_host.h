#pragma once
// A fresh host installation from tests/fixtures/shipments, with the program's
// database handle and settings object pointed at it for one test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"

class ShipmentHostTest : public ::testing::Test {
 protected:
  // Builds the installation, writes the given TOLVARIN.INI values, then opens
  // the database handle and the settings object over it.
  // Starting again first stops the installation of the previous start.
  void StartHost(const std::vector<IniSetting> &values = {}) {
    Stop();
    host_ = BuildHost("shipments");
    ASSERT_TRUE(PointFoldersAtHost(host_));
    ASSERT_TRUE(WriteIniSettings(Path("TOLVARIN.INI"), values));
    db_ = std::make_unique<ScopedDatabase>();
    settings_ = std::make_unique<ScopedSettings>(Path("TOLVARIN.INI"), false);
  }

  void TearDown() override { Stop(); }

  void Stop() {
    settings_.reset();
    db_.reset();
  }

  // A table or file of the installation, as the host writes paths.
  std::string Path(const std::string &name) const { return host_ + "\\" + name; }

  std::string host_;

 private:
  std::unique_ptr<ScopedDatabase> db_;
  std::unique_ptr<ScopedSettings> settings_;
};

// Opens a table for a test and closes it at the end of the scope.
class TestTable {
 public:
  TestTable(const std::string &path, const char *tag) : t_(mOpen(CodeBaseHandle, path, tag)) {}
  ~TestTable() {
    if (t_) d4close(t_);
  }
  TestTable(const TestTable &) = delete;
  TestTable &operator=(const TestTable &) = delete;
  DATA4 get() const { return t_; }

 private:
  DATA4 t_;
};
