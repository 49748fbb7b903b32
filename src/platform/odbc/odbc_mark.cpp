// Marking the current row processed without touching its other columns.
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diag.h"
#include "platform/odbc/odbc_lifeline.h"
#include "platform/odbc/odbc_statement.h"

bool TODBCStatement::MarkRowProcessed(std::string_view flagColumn, std::string_view keyColumn,
                                      const std::string &table) {
  int flagIndex = ColumnIndex(flagColumn);
  if (!HasHandle || busy_ || flagIndex < 0) return false;
  // The keyed update decides in the database whether the row was still
  // unprocessed, so that of two runs marking one row only one succeeds; a
  // positioned update cannot tell (a driver without row versioning writes
  // over a row another connection has just marked).
  int keyIndex = keyColumn.empty() ? -1 : ColumnIndex(keyColumn);
  if (keyIndex >= 0) return MarkByKey(flagIndex, keyIndex, table);
  if (!keyColumn.empty()) return false;
  // Without a key: a positioned update, with the flag as the only bound
  // column (in bound mode every buffer would be written back, truncated).
  return !BoundMode && CanUpdate && MarkByPosition(flagIndex);
}

bool TODBCStatement::MarkByPosition(int flagIndex) {
  const OdbcApi &api = Owner->Api();
  SQLUSMALLINT col = static_cast<SQLUSMALLINT>(flagIndex + 1);
  unsigned char flag = 1;
  SQLLEN indicator = sizeof flag;
  if (!Succeeded(api.SQLBindCol(StmtHandle, col, SQL_C_BIT, &flag, sizeof flag, &indicator))) return false;
  SQLRETURN rc = api.SQLSetPos(StmtHandle, 1, SQL_UPDATE, SQL_LOCK_NO_CHANGE);
  CheckResult(rc);
  SQLLEN changed = 0;
  if (Succeeded(rc)) api.SQLRowCount(StmtHandle, &changed);
  api.SQLBindCol(StmtHandle, col, SQL_C_BIT, nullptr, 0, nullptr);
  return Succeeded(rc) && changed == 1;
}

bool TODBCStatement::MarkByKey(int flagIndex, int keyIndex, const std::string &table) {
  const TColInfo &flagInfo = *Columns[flagIndex];
  const TColInfo &keyInfo = *Columns[keyIndex];
  TCatalogStyle style{Owner->CatalogAtStart, Owner->CatalogSeparator};
  std::string sql;
  if (!FormatSQL("UPDATE %1t SET %s = TRUE WHERE %s = ? AND %s = FALSE",
                 {flagInfo.DriverName, keyInfo.DriverName, flagInfo.DriverName}, {table}, style, sql))
    return false;

  // The key's value lives on this frame for as long as the worker may read it.
  bool keyNull = false;
  std::string keyText = ColumnText(keyIndex, &keyNull);
  if (keyNull) return false;
  int64_t keyInteger = 0;
  double keyFloat = 0;
  uint8_t kind = keyInfo.Kind;
  if (kind == kColInteger && !TextToInteger(keyText, keyInteger)) return false;
  if (kind == kColFloat && !TextToFloat(keyText, keyFloat)) return false;
  SQLLEN keyLength = static_cast<SQLLEN>(keyText.size());

  const OdbcApi &api = Owner->Api();
  SQLHSTMT update = nullptr;
  if (!Succeeded(api.SQLAllocHandle(SQL_HANDLE_STMT, Owner->DbcHandle, &update))) return false;
  SQLRETURN bound;
  if (kind == kColInteger)
    bound = api.SQLBindParameter(update, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &keyInteger, 0, nullptr);
  else if (kind == kColFloat)
    bound = api.SQLBindParameter(update, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &keyFloat, 0, nullptr);
  else
    bound = api.SQLBindParameter(update, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                 keyText.empty() ? 1 : keyText.size(), 0, keyText.data(), keyLength, &keyLength);
  if (!Succeeded(bound)) {
    ReportDiagnostics(*Owner, SQL_HANDLE_STMT, update, "Stmt Error: ");
    api.SQLFreeHandle(SQL_HANDLE_STMT, update);
    return false;
  }
  SQLLEN changed = 0;
  bool failed = false;
  // Runs before anything freed meanwhile, so the update's handle goes before its connection.
  auto finish = [&](int32_t rc) {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) api.SQLRowCount(update, &changed);
    else failed = rc != SQL_NO_DATA;
    if (failed) ReportDiagnostics(*Owner, SQL_HANDLE_STMT, update, "Stmt Error: ");
    api.SQLFreeHandle(SQL_HANDLE_STMT, update);
  };
  std::shared_ptr<bool> alive = alive_;
  std::optional<int32_t> rc = RunThreaded(update, sql, [&, alive](int32_t code) {
    if (*alive) return finish(code);
    api.SQLFreeHandle(SQL_HANDLE_STMT, update);  // this statement and its owner are gone
  });
  return rc && !failed && changed == 1;
}
