/*
 * Prepares the ODBC drivers for a whole test run and gives each test a connected database. Before
 * the first test, an environment object loads the driver libraries, makes the scratch folder and
 * registers a private SQLite data source unless the environment already names one.
 * DriverTest::SetUp then opens one connection in db_, on which Sql and Table run their statements.
 * Table notes each name in tables_, and TearDown drops those tables while the connection is still
 * open. Environment variables decide whether the PostgreSQL cases run.
 */
#include "odbc_test_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace odbctest {
namespace {

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  // A null pointer cannot become a std::string, so an unset variable reads as an empty one.
  return v ? v : "";
}

// Without the test services the tests register their own SQLite data source.
class OdbcEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // The driver manager unloads a driver when its last connection closes; held
    // here, the drivers stay loaded, so leak reports can name them.
    for (const std::string *driver : {&SqliteDriverPath(), &PgDriverPath()}) dlopen(driver->c_str(), RTLD_NOW);
    std::filesystem::create_directories(ScratchDir());
    if (!Env("ODBCINI").empty() && !Env("ORDERS_SQLITE_DSN").empty()) return;
    std::ofstream(ScratchDir() + "/odbcinst.ini") << "[SQLite3]\nDriver=" << SqliteDriverPath() << "\n";
    std::ofstream(ScratchDir() + "/odbc.ini")
        << "[orders_sqlite]\nDescription=Orders test database on SQLite\nDriver=SQLite3\nDatabase=" << ScratchDir()
        << "/dsn.sqlite\n";
    // ODBCSYSINI names the folder in which the driver manager looks for odbcinst.ini, while
    // ODBCINI names the file itself.
    setenv("ODBCSYSINI", ScratchDir().c_str(), 1);
    setenv("ODBCINI", (ScratchDir() + "/odbc.ini").c_str(), 1);
    setenv("ORDERS_SQLITE_DSN", "orders_sqlite", 1);
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the run.
    std::filesystem::remove_all(ScratchDir(), ec);
  }
};

// Registered during static initialization, before the tests start. GoogleTest takes ownership of
// the object and deletes it.
[[maybe_unused]] auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

}  // namespace

std::string DriverName(const ::testing::TestParamInfo<Driver> &info) {
  return info.param == Driver::SQLite ? "SQLite" : "PostgreSQL";
}

const std::string &SqliteDriverPath() {
  static const std::string path = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  return path;
}
const std::string &PgDriverPath() {
  static const std::string path = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
  return path;
}
bool HavePostgres() { return !Env("ORDERS_PG_PORT").empty(); }
std::string PgPort() { return Env("ORDERS_PG_PORT"); }
std::string PgDatabase() { return Env("ORDERS_PG_DB").empty() ? "postgres" : Env("ORDERS_PG_DB"); }
std::string SqliteDsn() { return Env("ORDERS_SQLITE_DSN"); }
std::string PgDsn() { return Env("ORDERS_PG_DSN"); }

const std::string &ScratchDir() {
  static const std::string dir = std::filesystem::temp_directory_path().string() + "/odbc-tests-" +
                                 std::to_string(::getpid());
  return dir;
}

std::string UniqueName(const std::string &base) { return base + "_" + std::to_string(::getpid()); }

void DriverTest::SetUp() {
  if (IsPg() && !HavePostgres())
    GTEST_SKIP() << "PostgreSQL not started: run scripts/test (ORDERS_PG_PORT is unset)";
  if (!IsPg()) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test contains a slash before its parameter, which would be read
    // as a folder in the file's path.
    for (char &c : name)
      if (c == '/') c = '_';
    sqliteFile_ = ScratchDir() + "/" + name + ".sqlite";
    std::filesystem::remove(sqliteFile_);
  }
  db_ = Connect();
  ASSERT_TRUE(db_ && db_->Connected);
}

void DriverTest::TearDown() {
  // TearDown also runs after SetUp has skipped or failed, when db_ may still be null.
  if (db_ && db_->Connected)
    for (const auto &t : tables_) {
      TODBCStatement *s = db_->NewStatement(false);
      if (s) s->Execute("DROP TABLE " + QuoteSQLName(t));
    }
  // The connection closes before its file is removed.
  db_.reset();
  if (!sqliteFile_.empty()) std::filesystem::remove(sqliteFile_);
}

std::unique_ptr<TODBC> DriverTest::Connect() {
  auto db = CreateODBC();
  if (!db) return nullptr;
  // PostgreSQL is reached through its data source name, SQLite through the driver's path and this
  // test's own file, so a second call opens the same database again.
  bool ok = IsPg() ? db->Connect(PgDsn(), "postgres", "", "")
                   : db->Connect("", "", "", sqliteFile_, false, SqliteDriverPath());
  return ok ? std::move(db) : nullptr;
}

void DriverTest::Sql(const std::string &sql) {
  TODBCStatement *s = db_->NewStatement(false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Execute(sql)) << sql;
  db_->FreeStatement(s);
}

std::string DriverTest::Table(const std::string &base, const std::string &columns) {
  std::string name = UniqueName(base);
  TODBCStatement *s = db_->NewStatement(false);
  // Clears a table of the same name left by an earlier process; the result is not checked.
  if (s) s->Execute("DROP TABLE IF EXISTS " + QuoteSQLName(name));
  db_->FreeStatement(s);
  Sql("CREATE TABLE " + QuoteSQLName(name) + " (" + columns + ")");
  tables_.push_back(name);
  return name;
}

}  // namespace odbctest
