#pragma once
// A SQLite database file made by Python's sqlite3 module (an independent
// writer), and a file data source naming it through the SQLite ODBC driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

inline constexpr const char *kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

inline bool HaveSqliteOdbcDriver() { return static_cast<bool>(std::ifstream(kSqliteOdbcDriver)); }

// Runs script on the database at db (created when missing); answers the path
// of a file data source beside it.
inline std::string MakeSqliteSource(const std::string &db, const std::string &script) {
  const std::string py = db + ".py", sql = db + ".sql", dsn = db + ".dsn";
  std::ofstream(py) << "import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\nc.executescript(sys.stdin.read())\n"
                       "c.commit()\n";
  std::ofstream(sql) << script;
  EXPECT_EQ(std::system(("/usr/bin/python3 " + py + " " + db + " < " + sql).c_str()), 0);
  std::ofstream(dsn) << "[ODBC]\nDRIVER=" << kSqliteOdbcDriver << "\nDatabase=" << db << "\n";
  return dsn;
}
