// Loading the driver manager and connecting through the real drivers.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "odbc_test_support.h"
#include "platform/odbc/odbc_api.h"
#include "support/temp_dir.h"

namespace odbctest {
namespace {

// Runs a shell command and returns its standard output without trailing newlines and blanks.
// Standard error is included only if the command redirects it. The exit status is dropped and a
// failed popen gives an empty string, so callers have to judge the text itself.
std::string RunCapture(const std::string &command) {
  std::string out;
  if (FILE *p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A port nothing listens on.
std::string ClosedPort() {
  // Binding port 0 makes the system choose an unused port, and the socket closes when python
  // exits, so a connection to the printed number finds no listener.
  return RunCapture("/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); "
                    "print(s.getsockname()[1])'");
}

TEST(LoadODBC, AllEntryPointsOfTheDriverManagerResolve) {
  EXPECT_EQ(OdbcEntryPointCount(), 41);
  ASSERT_TRUE(LoadODBC());
  auto db = CreateODBC();
  ASSERT_NE(db, nullptr);
  // Creating the object only needs the loaded library; no connection is made until Connect.
  EXPECT_FALSE(db->Connected);
  EXPECT_EQ(db->DatabaseKind, kDbNone);
}

TEST(LoadODBC, AWrongOrIncompleteLibraryGivesNoODBC) {
  // The library name is shared by later tests, so it is put back after the loop.
  const std::string saved = ODBCLibraryName();
  // Four ways to fail: a bare name the loader cannot find, a path that does not exist, a file that
  // is no library, and a library that lacks a function.
  for (const std::string &name : std::vector<std::string>{"libodbc-not-there.so.2", "/nonexistent/libodbc.so.2", "/etc/hostname",
                                 std::string(ODBC_INCOMPLETE_MANAGER)}) {
    SetODBCLibraryName(name);
    EXPECT_FALSE(LoadODBC()) << name;
    EXPECT_EQ(CreateODBC(), nullptr) << name;
  }
  SetODBCLibraryName(saved);
  OdbcApi api;
  std::vector<std::string> missing;
  EXPECT_FALSE(BindODBCLibrary(ODBC_INCOMPLETE_MANAGER, api, &missing));
  EXPECT_EQ(missing, std::vector<std::string>{"SQLCancel"});
  // Binding is all or nothing: only SQLCancel is missing, yet the other pointers are left null
  // too, so a caller cannot end up with a half-filled table.
  EXPECT_EQ(api.SQLAllocHandle, nullptr);
  // An earlier failure is not remembered: with the right name back, loading succeeds in the same
  // process.
  EXPECT_TRUE(LoadODBC());
  EXPECT_NE(CreateODBC(), nullptr);
}

// Each test below runs once for each driver, and IsPg() picks the arguments that fit it.
class Connecting : public DriverTest {};

TEST_P(Connecting, ThroughADataSourceName) {
  auto db = CreateODBC();
  ASSERT_NE(db, nullptr);
  std::string dsn = IsPg() ? PgDsn() : SqliteDsn();
  ASSERT_TRUE(db->Connect(dsn, IsPg() ? "postgres" : "", "", ""));
  EXPECT_TRUE(db->Connected);
  EXPECT_FALSE(db->ConnectionLost);
  EXPECT_NE(db->ConnectionString.find(IsPg() ? "PostgreSQL" : "SQLite"), std::string::npos) << db->ConnectionString;
  std::vector<std::string> names;
  db->ListDataSources(true, &names, nullptr);
  EXPECT_NE(std::find(names.begin(), names.end(), dsn), names.end());
  // A second Connect on an open connection answers true and keeps the handle, even with other
  // login values, so statements made on it stay usable.
  SQLHDBC first = db->DbcHandle;
  EXPECT_TRUE(db->Connect(dsn, "", "", ""));  // already connected
  EXPECT_EQ(db->DbcHandle, first);
  TODBCStatement *s = db->NewStatement(true);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Execute("SELECT 1 AS one"));
  EXPECT_EQ(s->FieldAsInteger("one"), 1);
  db->Disconnect();
  EXPECT_FALSE(db->Connected);
  EXPECT_EQ(db->DbcHandle, nullptr);
  // Disconnect empties the statement list along with the handle, so s is not used past this point.
  EXPECT_TRUE(db->Statements.empty());
}

TEST_P(Connecting, ThroughAFileDataSourceWithoutShowingItsPassword) {
  // The semicolon would end the value in a connection string, hence the braces in the file. The
  // searches below look for the part before it, so a password cut short there would be noticed as
  // well.
  const std::string secret = "s3cret;pw";
  std::string file = ScratchDir() + "/" + (IsPg() ? "pg" : "lite") + ".dsn";
  {
    // The block closes the stream, so the whole file is on disk before it is read.
    std::ofstream out(file);
    out << "[ODBC]\n";
    if (IsPg())
      out << "DRIVER=" << PgDriverPath() << "\nServername=127.0.0.1\nPort=" << PgPort() << "\nDatabase="
          << PgDatabase() << "\nUID=postgres\nPWD={" << secret << "}\n";
    else
      out << "DRIVER=" << SqliteDriverPath() << "\nDatabase=" << sqliteFile_ << "\nPWD={" << secret << "}\n";
  }
  // The section header is left out of the result, which starts at the first key.
  EXPECT_EQ(TODBC::ReadFileDSN(file).substr(0, 7), "DRIVER=");
  std::string log = ScratchDir() + "/connect.log";
  setenv("ORDERS_LOG", log.c_str(), 1);
  auto db = CreateODBC();
  ASSERT_NE(db, nullptr);
  db->ShowErrors = true;
  RecordingUI ui;
  bool ok = db->Connect(file, "", "", "");
  // Unset before the assertion, which returns on failure and would leave the variable to later
  // tests.
  unsetenv("ORDERS_LOG");
  ASSERT_TRUE(ok);
  EXPECT_EQ(db->ConnectionString.find("s3cret"), std::string::npos) << db->ConnectionString;
  EXPECT_EQ(ReadFile(log).find("s3cret"), std::string::npos);
  for (const auto &box : ui.boxes) EXPECT_EQ(box.find("s3cret"), std::string::npos) << box;
  TODBCStatement *s = db->NewStatement(true);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Execute("SELECT 2 AS two"));
  // The column is named in lower case and asked for in upper case: field lookup ignores case.
  EXPECT_EQ(s->FieldAsInteger("TWO"), 2);
}

TEST_P(Connecting, ARefusedConnectionReportsItsDiagnostics) {
  auto db = CreateODBC();
  ASSERT_NE(db, nullptr);
  db->ShowErrors = true;
  RecordingUI ui;
  // PostgreSQL is refused by a port without a listener, SQLite by a file in a folder that does not
  // exist.
  bool ok = IsPg() ? db->Connect("", "postgres", "pw", PgDatabase(), false, PgDriverPath(),
                                 "Servername=127.0.0.1;Port=" + ClosedPort())
                   : db->Connect("", "", "", "/nonexistent/folder/orders.sqlite", false, SqliteDriverPath(),
                                 "NoCreat=1");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(db->Connected);
  // A failed attempt leaves the object as it was before: no handle and no database kind.
  EXPECT_EQ(db->DbcHandle, nullptr);
  EXPECT_EQ(db->DatabaseKind, kDbNone);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].rfind("ODBC Error: ", 0), 0u) << ui.boxes[0];
  // 08001 is the standard SQLSTATE for a client that cannot establish a connection. For SQLite
  // only the presence of a state is checked.
  if (IsPg()) EXPECT_NE(ui.boxes[0].find(". State:  08001"), std::string::npos) << ui.boxes[0];
  else EXPECT_NE(ui.boxes[0].find(". State:  "), std::string::npos) << ui.boxes[0];
}

TEST_P(Connecting, ALoginCannotAddKeysToTheConnectionString) {
  // Were the values not braced, the text after ';' would be keys of its own:
  // a login naming the real user, a database file that then gets created.
  auto db = CreateODBC();
  ASSERT_NE(db, nullptr);
  std::string other = ScratchDir() + "/injected.sqlite";
  // Braced, the whole text is one value: a user called "nobody;UID=postgres", or a file whose name
  // ends in ";X=1".
  bool ok = IsPg() ? db->Connect("", "nobody;UID=postgres", "", PgDatabase(), false, PgDriverPath(),
                                 "Servername=127.0.0.1;Port=" + PgPort())
                   : db->Connect("", "", "", other + ";X=1", false, SqliteDriverPath());
  if (IsPg()) {
    EXPECT_FALSE(ok);  // no such user
  }
  // For SQLite the outcome of Connect does not matter, only that no file appears under the shorter
  // name.
  EXPECT_FALSE(std::filesystem::exists(other));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Connecting, ::testing::Values(Driver::SQLite, Driver::PostgreSQL), DriverName);

// A server that goes away mid-session: a private throw-away server, killed.
TEST(ConnectionLost, AServerThatGoesAwayMarksTheConnectionLost) {
  if (!HavePostgres()) GTEST_SKIP() << "PostgreSQL not started: run scripts/test (ORDERS_PG_PORT is unset)";
  std::string helper = ORDERS_SOURCE_DIR "/scripts/test-services";
  // The process id keeps test processes running at the same time out of each other's folder.
  std::string dir = "/tmp/orders-pg-lost-" + std::to_string(::getpid());
  std::string port = RunCapture(helper + " instance " + dir + " 2>&1");
  ASSERT_FALSE(port.empty());
  // The helper answers with the port, and its error output is merged in, so anything but digits is
  // a failure message and is shown.
  ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << port;
  auto db = CreateODBC();
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(db->Connect("", "postgres", "", "postgres", false, PgDriverPath(), "Servername=127.0.0.1;Port=" + port));
  TODBCStatement *s = db->NewStatement(true);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Execute("SELECT 1 AS one"));
  EXPECT_FALSE(db->ConnectionLost);
  RunCapture(helper + " kill " + dir + " 2>&1");
  // The same statement that worked before the kill now fails, and that failure sets the flag; the
  // test makes no other call in between.
  EXPECT_FALSE(s->Execute("SELECT 1 AS one"));
  EXPECT_TRUE(db->ConnectionLost);
  db->Disconnect();
  // Disconnect clears the flag, so it describes the current connection and not an earlier one.
  EXPECT_FALSE(db->ConnectionLost);
}

}  // namespace
}  // namespace odbctest
