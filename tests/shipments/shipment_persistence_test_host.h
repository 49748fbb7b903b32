#pragma once
// The installation the numbering, saving and consolidation tests run on: the
// persist/host fixture built afresh, a settings object over its TOLVARIN.INI,
// and a user interface that records message boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/recording_ui.h"

namespace persist_test {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    dir = BuildHost("persist/host");
    ASSERT_FALSE(dir.empty());
    Restart({});
  }
  void TearDown() override { settings_.reset(); }
  // Writes the values into TOLVARIN.INI and creates the settings object anew.
  void Restart(const std::vector<IniSetting> &values) {
    settings_.reset();
    WriteIniSettings(dir + "\\TOLVARIN.INI", values);
    settings_ = std::make_unique<ScopedSettings>(dir + "\\TOLVARIN.INI", true);
  }
  // The data directory as the engines pass it to the savers.
  std::string Data() const { return dir + "\\"; }
  std::string Table(const std::string &name) const { return dir + "\\" + name; }
  // A field of the main shipper record, which holds the counters.
  std::string MainShipperField(const char *field) const {
    DATA4 t = mOpen(CodeBaseHandle, Table("shipper"), "main");
    std::string v = d4seek(t, "t") == 0 ? fetch(t, field) : "<missing>";
    d4close(t);
    return v;
  }

  std::string dir;
  RecordingUI ui;

 private:
  std::unique_ptr<ScopedSettings> settings_;
};

// Reads one field of the record of a table found by a key on a tag (a number
// key for numeric tags).
inline std::string FieldByNumber(const std::string &path, const char *tag, double key, const char *field) {
  DATA4 t = mOpen(CodeBaseHandle, path, tag);
  std::string value = d4seekDouble(t, key) == r4success ? fetch(t, field) : "<missing>";
  d4close(t);
  return value;
}

}  // namespace persist_test
