#pragma once
// The ODBC driver manager, bound at run time so that the program starts
// without it. Types and constants come from unixODBC's headers; nothing links
// against the library.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

// Every entry point the load requires, in the order they are bound.
#define ODBC_ENTRY_POINTS(X)                                                                      \
  X(SQLAllocHandle) X(SQLGetEnvAttr) X(SQLSetEnvAttr) X(SQLDrivers) X(SQLDataSources)            \
  X(SQLGetConnectAttr) X(SQLSetConnectAttr) X(SQLConnect) X(SQLDriverConnect) X(SQLBrowseConnect) \
  X(SQLGetInfo) X(SQLGetStmtAttr) X(SQLSetStmtAttr) X(SQLTables) X(SQLStatistics)                 \
  X(SQLPrimaryKeys) X(SQLForeignKeys) X(SQLExecDirect) X(SQLPrepare) X(SQLExecute) X(SQLEndTran)  \
  X(SQLNumResultCols) X(SQLRowCount) X(SQLFetch) X(SQLFetchScroll) X(SQLGetData)                  \
  X(SQLDescribeCol) X(SQLColAttribute) X(SQLColumns) X(SQLSpecialColumns) X(SQLBindCol)           \
  X(SQLBindParameter) X(SQLSetPos) X(SQLPutData) X(SQLCloseCursor) X(SQLDisconnect)               \
  X(SQLFreeHandle) X(SQLFreeStmt) X(SQLGetDiagField) X(SQLGetDiagRec) X(SQLCancel)

// The bound entry points of one loaded driver manager.
struct OdbcApi {
#define ODBC_API_MEMBER(name) decltype(&::name) name = nullptr;
  ODBC_ENTRY_POINTS(ODBC_API_MEMBER)
#undef ODBC_API_MEMBER
};

// Number of entry points a load requires.
int OdbcEntryPointCount();

// Loads the driver manager (once per process; it is never unloaded) and
// answers whether all entry points resolved. After a failure the next call
// tries again.
bool LoadODBC();
// The entry points of the loaded driver manager; null before a successful LoadODBC.
const OdbcApi *ODBCApi();

// The library LoadODBC loads: "libodbc.so.2" unless changed (tests load a
// wrong library or one that lacks an entry point). A changed name takes
// effect at the next LoadODBC; a library loaded before stays loaded.
void SetODBCLibraryName(const std::string &name);
const std::string &ODBCLibraryName();

// Binds every entry point of the library at path into api. False (nothing
// kept loaded) when the library cannot be loaded or lacks an entry point;
// missing then names the entry points that did not resolve.
bool BindODBCLibrary(const std::string &path, OdbcApi &api, std::vector<std::string> *missing = nullptr);
