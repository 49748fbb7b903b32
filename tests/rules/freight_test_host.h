#pragma once
// The installation the PRO-number and cross-border tests run on: the
// freight/host fixture built afresh, its folders pointed at itself, and a
// settings object over its TOLVARIN.INI.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/recording_ui.h"

namespace freight_test {

class FreightHost : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    dir = BuildHost("freight/host");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(PointFoldersAtHost(dir));
    Restart({});
  }
  void TearDown() override { settings_.reset(); }
  // Writes the values into TOLVARIN.INI and creates the settings object anew.
  void Restart(const std::vector<IniSetting> &values) {
    settings_.reset();
    ASSERT_TRUE(WriteIniSettings(dir + "\\TOLVARIN.INI", values));
    settings_ = std::make_unique<ScopedSettings>(dir + "\\TOLVARIN.INI", true);
  }
  std::string Table(const std::string &name) const { return dir + "\\" + name; }
  // The bill-of-lading counter of the main shipper record.
  int32_t BolCounter() const {
    DATA4 t = mOpen(CodeBaseHandle, Table("SHIPPER"), "MAIN");
    const int32_t value = d4seek(t, "T") == r4success ? lfetch(t, "BOL_NUM") : -1;
    d4close(t);
    return value;
  }
  // Every TRUCK row as "TRUCK_NO|SHIPPER_ID|CUR_CODE|B_CODE|ONE_SOLDTO|LTL_NO", in record order.
  std::vector<std::string> TruckRows() const {
    std::vector<std::string> rows;
    DATA4 t = mOpen(CodeBaseHandle, Table("TRUCK"), nullptr);
    for (int rc = d4top(t); rc == r4success; rc = d4skip(t, 1)) {
      std::string row;
      for (const char *field : {"TRUCK_NO", "SHIPPER_ID", "CUR_CODE", "B_CODE", "ONE_SOLDTO", "LTL_NO"})
        row += (row.empty() ? "" : "|") + (d4field(t, field) ? fetch(t, field) : std::string("-"));
      rows.push_back(row);
    }
    d4close(t);
    return rows;
  }

  std::string dir;
  RecordingUI ui;

 private:
  std::unique_ptr<ScopedSettings> settings_;
};

}  // namespace freight_test
