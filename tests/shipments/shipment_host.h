#pragma once
// A fresh host installation from tests/fixtures/shipments, with the program's
// database handle and settings object pointed at it for one test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/ini_file.h"
#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"

struct IniValue {
  std::string Section;
  std::string Key;
  std::string Value;
};

class ShipmentHostTest : public ::testing::Test {
 protected:
  // Builds the installation, writes the given TOLVARIN.INI values, then opens
  // the database handle and the settings object over it.
  // Starting again first stops the installation of the previous start.
  void StartHost(const std::vector<IniValue> &values = {}) {
    Stop();
    host_ = BuildHost("shipments");
    platform::TIniFile ini(Path("TOLVARIN.INI"));
    ASSERT_TRUE(ini.WriteString("System Directories", "Data", host_ + "/"));
    ASSERT_TRUE(ini.WriteString("System Directories", "Rating", host_ + "/ZNRT"));
    for (const IniValue &v : values) ASSERT_TRUE(ini.WriteString(v.Section, v.Key, v.Value));
    db_ = OpenData();
    savedDb_ = std::exchange(CodeBaseHandle, db_);
    settings_ = std::make_unique<TSystemSettings>(Path("TOLVARIN.INI"), false);
    savedSettings_ = std::exchange(SystemSettings, settings_.get());
  }

  void TearDown() override { Stop(); }

  void Stop() {
    if (!db_) return;
    SystemSettings = savedSettings_;
    settings_.reset();
    CodeBaseHandle = savedDb_;
    CloseData(std::exchange(db_, nullptr));
  }

  // A table or file of the installation, as the host writes paths.
  std::string Path(const std::string &name) const { return host_ + "\\" + name; }

  std::string host_;
  CODE4 db_ = nullptr;
  std::unique_ptr<TSystemSettings> settings_;

 private:
  CODE4 savedDb_ = nullptr;
  TSystemSettings *savedSettings_ = nullptr;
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
