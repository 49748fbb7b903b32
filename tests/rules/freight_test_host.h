#pragma once
// The installation the PRO-number and cross-border tests run on: the
// freight/host fixture built afresh, its folders pointed at itself, and a
// settings object over its TOLVARIN.INI.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/table_access.h"
#include "platform/xbase/xbase_admin.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/recording_ui.h"

namespace freight_test {

inline constexpr const char *kTruckFields[] = {"TRUCK_NO", "SHIPPER_ID", "CUR_CODE", "B_CODE", "ONE_SOLDTO", "LTL_NO"};

// The fields of a row written "A|B|...", empty ones kept.
inline std::vector<std::string> RowFields(const std::string &row) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t bar; (bar = row.find('|', from)) != std::string::npos; from = bar + 1)
    fields.push_back(row.substr(from, bar - from));
  fields.push_back(row.substr(from));
  return fields;
}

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
  void SetBolCounter(int32_t value) const {
    DATA4 t = mOpen(CodeBaseHandle, Table("SHIPPER"), "MAIN");
    EXPECT_TRUE(d4seek(t, "T") == r4success && ireplace(t, "BOL_NUM", value));
    d4close(t);
  }
  // The text field of the row of key on tag := value.
  void SetField(const std::string &table, const char *tag, const char *key, const char *field,
                const std::string &value) const {
    DATA4 t = mOpen(CodeBaseHandle, Table(table), tag);
    EXPECT_TRUE(d4seek(t, key) == r4success && replace(t, field, value)) << table << " " << key;
    d4close(t);
  }
  // TRUCK made anew and empty, with the fixture's columns or the given ones.
  void ReplaceTruckTable(const std::vector<xbase::FieldDef> &columns = {
                             {"TRUCK_NO", 'C', 20, 0}, {"SHIPPER_ID", 'C', 10, 0}, {"CUR_CODE", 'C', 3, 0},
                             {"B_CODE", 'C', 20, 0}, {"ONE_SOLDTO", 'N', 1, 0}, {"LTL_NO", 'C', 20, 0}}) const {
    std::string err;
    ASSERT_EQ(std::remove((dir + "/TRUCK.DBF").c_str()), 0);
    ASSERT_TRUE(xbase::CreateTable(dir + "/TRUCK.DBF", columns, 0x03, 0x03, err)) << err;
  }
  // These rows after TRUCK's own, given as TruckRows gives them (the first columns only, when fewer).
  void AddTruckRows(const std::vector<std::string> &rows) const {
    DATA4 t = mOpen(CodeBaseHandle, Table("TRUCK"), nullptr);
    for (const std::string &row : rows) {
      const std::vector<std::string> f = RowFields(row);
      bool ok = d4appendBlank(t) == r4success && f.size() <= std::size(kTruckFields);
      for (size_t i = 0; ok && i < f.size(); ++i) ok = replace(t, kTruckFields[i], f[i]);
      EXPECT_TRUE(ok) << row;
    }
    d4close(t);
  }
  // Every TRUCK row as "TRUCK_NO|SHIPPER_ID|CUR_CODE|B_CODE|ONE_SOLDTO|LTL_NO", in record order.
  std::vector<std::string> TruckRows() const {
    std::vector<std::string> rows;
    DATA4 t = mOpen(CodeBaseHandle, Table("TRUCK"), nullptr);
    for (int rc = d4top(t); rc == r4success; rc = d4skip(t, 1)) {
      std::string row;
      for (const char *field : kTruckFields)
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
