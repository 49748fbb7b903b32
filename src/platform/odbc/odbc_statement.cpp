/*
 * Carries a statement from handle allocation through execution, column description and fetching to
 * its release. Execute runs the text through RunThreaded, which serves events meanwhile, so this
 * object can be closed or deleted before the call returns; alive_, busy_ and the saved handle tell
 * the caller what is left. A successful run rebuilds Columns, and a SELECT fetches its first row
 * at once. The capabilities read at allocation decide which fetch directions are open later.
 */
#include "platform/odbc/odbc_statement.h"

#include <algorithm>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diag.h"
#include "platform/odbc/odbc_lifeline.h"
#include "platform/utility.h"

namespace {

SQLPOINTER IntAttr(uintptr_t value) { return reinterpret_cast<SQLPOINTER>(value); }

// Largest bound text buffer; wider columns are read to this length.
constexpr int32_t kMaxBoundSize = 65535;

}  // namespace

TODBCStatement::TODBCStatement(TODBC *owner, bool readOnly, bool boundMode) : Owner(owner), BoundMode(boundMode) {
  AllocHandle(readOnly);
}

// RunThreaded holds its own reference to the alive flag, so a wait still on the stack learns here
// that the members are gone.
TODBCStatement::~TODBCStatement() {
  *alive_ = false;
  Owner->ForgetStatement(this);
  CloseHandle();
  ReleaseBuffers();
  Columns.clear();
}

void TODBCStatement::AllocHandle(bool readOnly) {
  const OdbcApi &api = Owner->Api();
  if (!Succeeded(api.SQLAllocHandle(SQL_HANDLE_STMT, Owner->DbcHandle, &StmtHandle))) {
    StmtHandle = nullptr;
    return;
  }
  if (readOnly) {
    CheckResult(api.SQLSetStmtAttr(StmtHandle, SQL_ATTR_CONCURRENCY, IntAttr(SQL_CONCUR_READ_ONLY), 0));
  } else {
    // Tried in the order row versions, values, locks; the first setting the driver does not refuse
    // stays. A driver may also accept and substitute another one, which is why ReadCapabilities
    // asks back.
    for (SQLULEN concurrency : {SQL_CONCUR_ROWVER, SQL_CONCUR_VALUES, SQL_CONCUR_LOCK})
      if (api.SQLSetStmtAttr(StmtHandle, SQL_ATTR_CONCURRENCY, IntAttr(concurrency), 0) != SQL_ERROR) break;
  }
  CheckResult(api.SQLSetStmtAttr(StmtHandle, SQL_ATTR_METADATA_ID, IntAttr(SQL_FALSE), 0));
  CheckResult(api.SQLSetStmtAttr(StmtHandle, SQL_ATTR_CURSOR_TYPE, IntAttr(SQL_CURSOR_DYNAMIC), 0));
  ReadCapabilities();
  // These drivers give cursors that misbehave here; forward-only serves.
  uint8_t kind = Owner->DatabaseKind;
  if ((kind == kDbOracle && CursorType == SQL_CURSOR_KEYSET_DRIVEN) ||
      (kind == kDbMySQL && CursorType == SQL_CURSOR_STATIC)) {
    CheckResult(api.SQLSetStmtAttr(StmtHandle, SQL_ATTR_CURSOR_TYPE, IntAttr(SQL_CURSOR_FORWARD_ONLY), 0));
    ReadCapabilities();
  }
  CheckResult(api.SQLSetStmtAttr(StmtHandle, SQL_ATTR_QUERY_TIMEOUT, IntAttr(0), 0));
  HasHandle = true;
}

// Capabilities of the cursor type and concurrency the driver really gave.
void TODBCStatement::ReadCapabilities() {
  const OdbcApi &api = Owner->Api();
  SQLULEN type = SQL_CURSOR_FORWARD_ONLY;
  if (Succeeded(api.SQLGetStmtAttr(StmtHandle, SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr))) CursorType = type;
  else CursorType = SQL_CURSOR_FORWARD_ONLY;
  SQLULEN concurrency = SQL_CONCUR_READ_ONLY;
  if (Succeeded(api.SQLGetStmtAttr(StmtHandle, SQL_ATTR_CONCURRENCY, &concurrency, 0, nullptr)))
    Concurrency = concurrency;
  // ODBC reports the abilities of each cursor type under a separate information code. If the query
  // fails, attrs stays 0 and the cursor counts as forward-only.
  SQLUSMALLINT which = CursorType == SQL_CURSOR_KEYSET_DRIVEN ? SQL_KEYSET_CURSOR_ATTRIBUTES1
                       : CursorType == SQL_CURSOR_DYNAMIC     ? SQL_DYNAMIC_CURSOR_ATTRIBUTES1
                       : CursorType == SQL_CURSOR_STATIC      ? SQL_STATIC_CURSOR_ATTRIBUTES1
                                                              : SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1;
  SQLUINTEGER attrs = 0;
  Owner->CheckResult(api.SQLGetInfo(Owner->DbcHandle, which, &attrs, sizeof attrs, nullptr));
  bool isStatic = CursorType == SQL_CURSOR_STATIC;
  bool forward = CursorType == SQL_CURSOR_FORWARD_ONLY;
  CanRefresh = !isStatic && (attrs & SQL_CA1_POS_REFRESH);
  CanUpdate = !isStatic && (attrs & SQL_CA1_POS_UPDATE);
  CanAbsolute = !forward && (attrs & SQL_CA1_ABSOLUTE);
  CanRelative = !forward && (attrs & SQL_CA1_RELATIVE);
  ForwardOnly = !CanAbsolute && !CanRelative;
}

bool TODBCStatement::ExecFmt(std::string_view format, const std::vector<TFmtArg> &args,
                             const std::vector<std::string> &tables, std::string_view appended) {
  TCatalogStyle style{Owner->CatalogAtStart, Owner->CatalogSeparator};
  std::string sql;
  if (!FormatSQL(format, args, tables, style, sql)) return false;
  sql += appended;
  return Execute(sql);
}

std::optional<int32_t> TODBCStatement::RunThreaded(SQLHSTMT hstmt, const std::string &sql,
                                                   const std::function<void(int32_t)> &finish) {
  std::shared_ptr<bool> alive = alive_;
  // An event may close the statement without deleting it, which leaves StmtHandle null; comparing
  // with the handle saved here reveals that after the wait.
  SQLHSTMT own = StmtHandle;
  busy_ = true;
  running_ = hstmt;
  int32_t rc = -1;
  try {
    rc = TODBCLifeline::ExecDirectThreaded(Owner->Lifeline(), hstmt, sql, finish);
  } catch (...) {  // thrown by an event handler, once the worker had ended
    if (*alive) busy_ = false, running_ = nullptr;
    throw;
  }
  if (!*alive) return std::nullopt;  // freed while the events went through
  busy_ = false;
  running_ = nullptr;
  if (StmtHandle != own || !HasHandle) return std::nullopt;
  return rc;
}

bool TODBCStatement::Execute(const std::string &sql) {
  // busy_ turns away an event handler that tries to execute on this statement while its worker is
  // still running.
  if (!HasHandle || busy_) return false;
  const OdbcApi &api = Owner->Api();
  // The old bindings go before the new run, because DescribeColumns replaces the buffers they
  // point to.
  api.SQLFreeStmt(StmtHandle, SQL_UNBIND);
  api.SQLFreeStmt(StmtHandle, SQL_CLOSE);
  ForgetRow();
  firstKept_ = false;
  LastSQL = sql;
  std::optional<int32_t> ran = RunThreaded(StmtHandle, sql);
  if (!ran) return false;
  int32_t rc = *ran;
  std::string verb = util::UpperAscii(util::Trim(util::CopyLeft(sql, 6)));
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    DescribeColumns();
    if (verb != "SELECT") return true;
    // A SELECT whose third word is INTO, as in SELECT * INTO t, fills a table and gives no rows to
    // fetch.
    if (ThirdWordOf(sql) == "INTO") return true;
    // The row is fetched now to answer whether there is one. firstKept_ is set afterwards because
    // Fetch clears it.
    firstResult_ = Fetch(kFetchFirst);
    firstKept_ = true;
    return firstResult_;
  }
  // SQL_NO_DATA here means that a changing statement ran but touched no row, which counts as
  // success.
  if (rc == SQL_NO_DATA) return verb == "INSERT" || verb == "DELETE" || verb == "UPDATE";
  CheckResult(static_cast<SQLRETURN>(rc));
  return false;
}

void TODBCStatement::ReleaseBuffers() { Buffers.clear(); }

void TODBCStatement::ForgetRow() {
  rowText_.assign(Columns.size(), std::nullopt);
  rowNull_.assign(Columns.size(), false);
}

void TODBCStatement::DescribeColumns() {
  const OdbcApi &api = Owner->Api();
  Columns.clear();
  SQLSMALLINT count = 0;
  CheckResult(api.SQLNumResultCols(StmtHandle, &count));
  if (BoundMode) {
    ReleaseBuffers();
    Buffers.resize(count > 0 ? count : 0);
  }
  for (SQLUSMALLINT col = 1; col <= count; ++col) {
    // Held by pointer because the driver gets the address of Indicator, which must stay put while
    // Columns grows.
    auto info = std::make_unique<TColInfo>();
    char name[256] = {0};
    SQLSMALLINT nameLength = 0;
    CheckResult(api.SQLColAttribute(StmtHandle, col, SQL_DESC_NAME, name, 255, &nameLength, nullptr));
    info->DriverName = name;
    info->Name = util::UpperAscii(info->DriverName.substr(0, 128));
    SQLLEN size = 0;
    CheckResult(api.SQLColAttribute(StmtHandle, col, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &size));
    SQLLEN type = SQL_CHAR;
    if (!Succeeded(api.SQLColAttribute(StmtHandle, col, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type)))
      type = SQL_CHAR;
    if (size < 0) size = 0;
    if (size > INT32_MAX) size = INT32_MAX;
    // SQL Server reports size 0 for varchar(max), so the largest ordinary varchar length stands
    // in.
    if (Owner->DatabaseKind == kDbSQLServer && type == SQL_VARCHAR && size == 0) size = 8000;
    bool keepSize = true;
    info->Kind = ColumnKindOfSQLType(static_cast<int>(type), keepSize);
    info->Size = keepSize ? static_cast<int32_t>(size) : 0;
    if (BoundMode) {
      auto &buffer = Buffers[col - 1];
      if (info->Kind == kColMemo) {
        // Long text is not bound; the one byte keeps Buffers in step with Columns, and ColumnText
        // reads the value with SQLGetData.
        buffer.assign(1, 0);
      } else {
        int32_t bufSize = std::min(info->Size, kMaxBoundSize);
        // An integer column of display size 11 gets 11 + 20 = 31 characters: the buffer has 33
        // bytes and the driver is told 32, the terminator included. The last byte stays zero, and
        // ColumnText relies on the size being two more than the character count.
        if (bufSize < 1) bufSize = 10;
        if (info->Kind == kColInteger || info->Kind == kColFloat) bufSize += 20;
        buffer.assign(bufSize + 2, 0);
        info->Indicator = bufSize + 1;
        CheckResult(api.SQLBindCol(StmtHandle, col, SQL_C_CHAR, buffer.data(), bufSize + 1, &info->Indicator));
      }
    }
    Columns.push_back(std::move(info));
  }
  ForgetRow();
}

bool TODBCStatement::Fetch(int direction, SQLLEN offset) {
  if (!HasHandle || busy_) return false;
  // On a forward-only cursor the row Execute fetched cannot be fetched again, so the first request
  // for it gets the stored answer without moving the cursor.
  if (ForwardOnly && direction == kFetchFirst && firstKept_) {
    firstKept_ = false;
    return firstResult_;
  }
  firstKept_ = false;
  if (BoundMode)
    for (auto &buffer : Buffers)
      if (!buffer.empty()) buffer[0] = 0;
  ForgetRow();
  const OdbcApi &api = Owner->Api();
  SQLRETURN rc = SQL_ERROR;
  // A forward-only cursor steps to the next row whatever direction was asked for.
  if (ForwardOnly || direction == kFetchNext) {
    rc = api.SQLFetch(StmtHandle);
  } else {
    static const struct {
      int direction;
      SQLSMALLINT orientation;
      bool absolute;
    } kScroll[] = {{kFetchFirst, SQL_FETCH_FIRST, true},     {kFetchLast, SQL_FETCH_LAST, true},
                   {kFetchPrior, SQL_FETCH_PRIOR, false},    {kFetchAbsolute, SQL_FETCH_ABSOLUTE, true},
                   {kFetchRelative, SQL_FETCH_RELATIVE, false}};
    auto it = std::find_if(std::begin(kScroll), std::end(kScroll),
                           [direction](const auto &s) { return s.direction == direction; });
    // First, last and absolute need CanAbsolute; prior and relative need CanRelative. A refused
    // direction leaves the cursor in place, though the cached row text is already dropped.
    if (it == std::end(kScroll) || !(it->absolute ? CanAbsolute : CanRelative)) return false;
    rc = api.SQLFetchScroll(StmtHandle, it->orientation, offset);
  }
  if (rc != SQL_NO_DATA) CheckResult(rc);
  return Succeeded(rc);
}

void TODBCStatement::CloseHandle() {
  if (!HasHandle) return;
  const OdbcApi &api = Owner->Api();
  SQLHSTMT h = StmtHandle;
  // A running statement is cancelled at once; its handle goes once the worker has ended.
  api.SQLCancel(h);
  // MarkByKey executes on a handle of its own, so the running handle can differ from this
  // statement's.
  if (running_ && running_ != h) api.SQLCancel(running_);
  const OdbcApi *apiPtr = &api;
  // Captures the function table and the handle but not this, since the release may run after the
  // statement has been deleted.
  Owner->Lifeline()->Release([apiPtr, h] {
    apiPtr->SQLFreeStmt(h, SQL_CLOSE);
    apiPtr->SQLFreeStmt(h, SQL_UNBIND);
    apiPtr->SQLFreeStmt(h, SQL_RESET_PARAMS);
    apiPtr->SQLFreeHandle(SQL_HANDLE_STMT, h);
  });
  StmtHandle = nullptr;
  HasHandle = false;
}

void TODBCStatement::CheckResult(SQLRETURN rc) {
  if (Succeeded(rc) || rc == SQL_NO_DATA) return;
  ReportDiagnostics(*Owner, SQL_HANDLE_STMT, StmtHandle, "Stmt Error: ");
}

bool TODBCStatement::DiagText(int n, std::string &text) {
  TDiagRecord rec;
  if (!ReadDiagRecord(Owner->Api(), SQL_HANDLE_STMT, StmtHandle, n, rec)) return false;
  // The check for a lost connection comes before the filter, so it sees IM001 records too. IM001
  // means that the driver does not support the function, and such a record yields no text.
  Owner->CheckConnectionLost(rec.State, rec.Message);
  if (rec.State == "IM001") return false;
  text = rec.Text();
  return true;
}
