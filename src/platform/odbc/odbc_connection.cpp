/*
 * Opens, describes and closes one database connection over the ODBC function table. CreateODBC
 * makes the environment; Connect adds a connection handle, sets its attributes, logs in by data
 * source name or else by connection string, and then reads what the driver can do. NewStatement
 * passes the resulting NeedsBinding on to the statements. Failed calls that go through CheckResult
 * reach ReportDiagnostics, which logs masked records and may set ConnectionLost. Teardown runs
 * from statements to connection to environment, with the last two handles released through the
 * shared lifeline.
 */
#include "platform/odbc/odbc_connection.h"

#include <algorithm>
#include <filesystem>

#include "platform/log.h"
#include "platform/odbc/odbc_diag.h"
#include "platform/odbc/odbc_lifeline.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/ui_seam.h"

namespace {

// ODBC declares its input strings as non-const, hence the cast; the pointer is good only while s
// lives unchanged.
SQLCHAR *Text(const std::string &s) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s.c_str())); }

SQLPOINTER IntAttr(uintptr_t value) { return reinterpret_cast<SQLPOINTER>(value); }

}  // namespace

std::unique_ptr<TODBC> CreateODBC() {
  if (!LoadODBC()) return nullptr;
  const OdbcApi *api = ODBCApi();
  SQLHENV env = nullptr;
  if (!Succeeded(api->SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return nullptr;
  // The version has to be declared before a connection handle can be allocated from the
  // environment. Until TODBC takes env over, this function must free it.
  if (!Succeeded(api->SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, IntAttr(SQL_OV_ODBC3), 0))) {
    api->SQLFreeHandle(SQL_HANDLE_ENV, env);
    return nullptr;
  }
  return std::make_unique<TODBC>(*api, env);
}

void ReportDiagnostics(TODBC &owner, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view prefix) {
  if (!handle) return;
  // The cap of 64 ends the loop even for a driver that keeps returning records.
  for (int n = 1; n <= 64; ++n) {
    TDiagRecord rec;
    if (!ReadDiagRecord(owner.Api(), handleType, handle, n, rec)) break;
    owner.CheckConnectionLost(rec.State, rec.Message);
    if (rec.State == "IM001") break;
    // Drivers may quote the connection string, password and all.
    std::string text = platform::MaskSecrets(std::string(prefix) + rec.Text());
    platform::LogWarning(text);
    if (owner.ShowErrors) platform::UI().MessageBox(text, "Error", platform::MsgIcon::Error, platform::MsgButtons::Ok);
  }
}

TODBC::TODBC(const OdbcApi &api, SQLHENV env)
    : EnvHandle(env), api_(&api), life_(std::make_shared<TODBCLifeline>(api)) {}

TODBC::~TODBC() {
  Disconnect();
  if (EnvHandle) {
    const OdbcApi *api = api_;
    SQLHENV env = EnvHandle;
    life_->Release([api, env] { api->SQLFreeHandle(SQL_HANDLE_ENV, env); });
    EnvHandle = nullptr;
  }
  // The driver manager stays loaded: it is loaded once per process.
}

void TODBC::SetConnectAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length) {
  CheckResult(api_->SQLSetConnectAttr(DbcHandle, attr, value, length));
}

bool TODBC::Connect(const std::string &dsn, const std::string &uid, const std::string &pwd,
                    const std::string &database, bool autoCommitOff, const std::string &driver,
                    const std::string &extra) {
  if (Connected) return true;
  if (!Succeeded(api_->SQLAllocHandle(SQL_HANDLE_DBC, EnvHandle, &DbcHandle))) {
    DbcHandle = nullptr;
    return false;
  }
  // Set before login because the timeout, 5 seconds, applies to the connecting itself; a failure
  // of these attribute calls is reported but does not stop Connect.
  SetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT, IntAttr(5), 0);
  DetectKind(driver);
  if (!database.empty() && DatabaseKind != kDbCodeBase)
    SetConnectAttr(SQL_ATTR_CURRENT_CATALOG, Text(database), SQL_NTS);
  SetConnectAttr(SQL_ATTR_METADATA_ID, IntAttr(SQL_FALSE), 0);
  if (autoCommitOff) SetConnectAttr(SQL_ATTR_AUTOCOMMIT, IntAttr(SQL_AUTOCOMMIT_OFF), 0);
  SetConnectAttr(SQL_ATTR_ODBC_CURSORS, IntAttr(SQL_CUR_USE_IF_NEEDED), 0);

  // Starting from an error value sends an empty dsn straight to the connection string branch,
  // where a failed SQLConnect ends up too.
  SQLRETURN rc = SQL_ERROR;
  if (!dsn.empty())
    rc = api_->SQLConnect(DbcHandle, Text(dsn), SQL_NTS, Text(uid), SQL_NTS, Text(pwd), SQL_NTS);
  if (Succeeded(rc)) {
    std::string description = dsn;
    ListDataSources(false, nullptr, &description);
    ConnectionString = description;
  } else {
    std::string connStr;
    std::error_code ec;
    if (!dsn.empty() && std::filesystem::is_regular_file(dsn, ec)) connStr = ReadFileDSN(dsn);
    // A string read from a file data source is used in place of the driver and database arguments.
    // Without one, driver "MySQL ODBC", database "shop" and uid "ann" give DRIVER={MySQL
    // ODBC};Database=shop;UID=ann.
    if (connStr.empty()) {
      AddConnPair(connStr, "DSN", dsn);
      if (!connStr.empty()) connStr += ';';
      connStr += "DRIVER=" + QuoteConnValue(driver, true);
      const char *key = DatabaseKind == kDbOracle || DatabaseKind == kDbCodeBase ? "DBQ"
                        : DatabaseKind == kDbFoxPro                               ? "SourceDB"
                                                                                  : "Database";
      AddConnPair(connStr, key, database);
    }
    AddConnPair(connStr, "UID", uid);
    AddConnPair(connStr, "PWD", pwd);
    if (!extra.empty()) {
      if (!connStr.empty()) connStr += ';';
      connStr += extra;
    }
    SQLCHAR completed[1024] = {0};
    SQLSMALLINT completedLength = 0;
    rc = api_->SQLDriverConnect(DbcHandle, nullptr, Text(connStr), SQL_NTS, completed, 1023, &completedLength,
                                SQL_DRIVER_NOPROMPT);
    std::fill(connStr.begin(), connStr.end(), '\0');
    // The driver echoes the password: only the masked form is kept.
    if (Succeeded(rc)) ConnectionString = platform::MaskSecrets(reinterpret_cast<const char *>(completed));
    std::fill(std::begin(completed), std::end(completed), 0);
  }
  if (!Succeeded(rc)) {
    DatabaseKind = kDbNone;
    // Diagnostics belong to the handle, so they are read before it is freed.
    CheckResult(rc);
    api_->SQLFreeHandle(SQL_HANDLE_DBC, DbcHandle);
    DbcHandle = nullptr;
    return false;
  }
  // The connected source's own text may correct the kind guessed from driver; without a known word
  // in it the guess stays. ReadCapabilities depends on the result, so it comes after.
  DetectKind(ConnectionString);
  ReadCapabilities();
  Connected = true;
  ConnectionLost = false;
  return true;
}

void TODBC::ReadCapabilities() {
  SQLUSMALLINT location = 0;
  CheckResult(api_->SQLGetInfo(DbcHandle, SQL_CATALOG_LOCATION, &location, sizeof location, nullptr));
  CatalogAtStart = location != SQL_CL_END;
  char separator[32] = {0};
  CheckResult(api_->SQLGetInfo(DbcHandle, SQL_CATALOG_NAME_SEPARATOR, separator, sizeof separator, nullptr));
  CatalogSeparator = separator;
  SQLUINTEGER getData = 0;
  CheckResult(api_->SQLGetInfo(DbcHandle, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr));
  GetDataExtensions = getData;
  // Both flags are needed: a driver offering any column but not any order gets true here, and the
  // cursor query is skipped. A failed query leaves zero, which also leads to binding.
  NeedsBinding = !((getData & SQL_GD_ANY_COLUMN) && (getData & SQL_GD_ANY_ORDER));
  if (NeedsBinding) return;
  SQLUINTEGER scroll = 0;
  CheckResult(api_->SQLGetInfo(DbcHandle, SQL_SCROLL_OPTIONS, &scroll, sizeof scroll, nullptr));
  // Picks the cursor type to ask about from what the driver offers: dynamic first, then keyset
  // except for Oracle and MySQL, else forward-only.
  SQLUSMALLINT which = SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1;
  if (scroll & SQL_SO_DYNAMIC) which = SQL_DYNAMIC_CURSOR_ATTRIBUTES1;
  else if ((scroll & SQL_SO_KEYSET_DRIVEN) && DatabaseKind != kDbOracle && DatabaseKind != kDbMySQL)
    which = SQL_KEYSET_CURSOR_ATTRIBUTES1;
  SQLUINTEGER attrs = 0;
  CheckResult(api_->SQLGetInfo(DbcHandle, which, &attrs, sizeof attrs, nullptr));
  NeedsBinding = !(attrs & SQL_CA1_POS_REFRESH);
}

void TODBC::Disconnect() {
  // Walks a copy, so changes to Statements while a statement is being freed cannot disturb the
  // loop.
  for (TODBCStatement *statement : std::vector<TODBCStatement *>(Statements))
    if (statement) FreeStatement(statement);
  Statements.clear();
  if (DbcHandle) {
    const OdbcApi *api = api_;
    SQLHDBC dbc = DbcHandle;
    bool connected = Connected;
    // The closure holds copies, not this, because the members are cleared right after Release. The
    // commit comes first since ODBC refuses to disconnect while a transaction is open.
    life_->Release([api, dbc, connected] {
      if (connected) {
        api->SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
        api->SQLDisconnect(dbc);
      }
      api->SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    });
    DbcHandle = nullptr;
  }
  Connected = false;
  ConnectionLost = false;
}

bool TODBC::EndTran(bool commit) {
  if (!Connected) return true;
  SQLRETURN rc = api_->SQLEndTran(SQL_HANDLE_DBC, DbcHandle, commit ? SQL_COMMIT : SQL_ROLLBACK);
  CheckResult(rc);
  return Succeeded(rc);
}

TODBCStatement *TODBC::NewStatement(bool readOnly) {
  if (!DbcHandle) return nullptr;
  auto *statement = new TODBCStatement(this, readOnly, NeedsBinding);
  if (!statement->HasHandle) {
    delete statement;
    return nullptr;
  }
  // Null slots are filled before the list grows: {A, null, C} takes the new statement at index 1.
  auto slot = std::find(Statements.begin(), Statements.end(), nullptr);
  if (slot != Statements.end()) *slot = statement;
  else Statements.push_back(statement);
  return statement;
}

void TODBC::FreeStatement(TODBCStatement *statement) { delete statement; }

void TODBC::ForgetStatement(TODBCStatement *statement) {
  auto slot = std::find(Statements.begin(), Statements.end(), statement);
  if (slot != Statements.end()) *slot = nullptr;
}

void TODBC::ListDataSources(bool names, std::vector<std::string> *target, std::string *dsn) {
  if (!dsn && target) target->clear();
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {0};
    SQLCHAR description[1024] = {0};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLRETURN rc = api_->SQLDataSources(EnvHandle, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength);
    // End of list and error both stop the walk here; with dsn and no exact match its text stays as
    // given, so Connect keeps the name as its description.
    if (!Succeeded(rc)) break;
    direction = SQL_FETCH_NEXT;
    std::string n = reinterpret_cast<const char *>(name);
    std::string d = reinterpret_cast<const char *>(description);
    if (dsn) {
      if (n == *dsn) {
        *dsn = d;
        return;
      }
    } else if (target) {
      target->push_back(names ? n : d);
    }
  }
}

void TODBC::DetectKind(std::string_view text) {
  uint8_t kind = DatabaseKindOf(text);
  if (kind != kDbNone) DatabaseKind = kind;
}

std::string TODBC::ReadFileDSN(const std::string &path) { return ReadFileDSNString(path); }

void TODBC::CheckResult(SQLRETURN rc) {
  if (Succeeded(rc)) return;
  ReportDiagnostics(*this, SQL_HANDLE_DBC, DbcHandle, "ODBC Error: ");
}

bool TODBC::DiagText(int n, std::string &text) {
  TDiagRecord rec;
  if (!ReadDiagRecord(*api_, SQL_HANDLE_DBC, DbcHandle, n, rec)) return false;
  CheckConnectionLost(rec.State, rec.Message);
  if (rec.State == "IM001") return false;
  text = platform::MaskSecrets(rec.Text());
  return true;
}

void TODBC::CheckConnectionLost(std::string_view state, std::string_view message) {
  // The flag stays set until Disconnect or a successful Connect clears it.
  if (ConnectionLost) return;
  if (ReportsLostConnection(state, message)) ConnectionLost = true;
}
