#pragma once
// Real drivers for the ODBC tests: SQLite through its driver's path on a
// fresh file per test, PostgreSQL through the server that scripts/test-services
// starts (ORDERS_PG_PORT; the PostgreSQL cases skip without it).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/ui_seam.h"
#include "support/recording_ui.h"

namespace odbctest {

enum class Driver { SQLite, PostgreSQL };
std::string DriverName(const ::testing::TestParamInfo<Driver> &info);

const std::string &SqliteDriverPath();
const std::string &PgDriverPath();
bool HavePostgres();
std::string PgPort();
std::string PgDatabase();
// Data source names registered for the tests (private odbc.ini unless the
// test services wrote one).
std::string SqliteDsn();
std::string PgDsn();
// A folder of this process for files the tests make.
const std::string &ScratchDir();
// Table name unique to this process (the normal and sanitizer runs share a server).
std::string UniqueName(const std::string &base);

// The shared recording interface, sleeping for real: the worker tests wait
// while a statement runs on the server.
class RecordingUI : public ::RecordingUI {
 public:
  RecordingUI() { sleepsForReal = true; }
};

// A connected database of one driver, with helpers for the test tables.
class DriverTest : public ::testing::TestWithParam<Driver> {
protected:
  void SetUp() override;
  void TearDown() override;

  bool IsPg() const { return GetParam() == Driver::PostgreSQL; }
  // A new connection to the same database (null when it fails).
  std::unique_ptr<TODBC> Connect();
  // Runs a statement on a scratch statement of db_; fails the test when it fails.
  void Sql(const std::string &sql);
  // Creates a test table (dropped at the end): name is the base, columns the SQL column list.
  std::string Table(const std::string &base, const std::string &columns);
  // "catalog,,table" for ExecFmt.
  std::string Ref(const std::string &table) const { return Catalog() + ",," + table; }
  std::string Catalog() const { return IsPg() ? "public" : "main"; }

  std::string sqliteFile_;
  std::unique_ptr<TODBC> db_;
  std::vector<std::string> tables_;
};

}  // namespace odbctest
