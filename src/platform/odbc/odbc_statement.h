#pragma once
// One statement of a connection with the description of its current result.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dates.h"
#include "platform/odbc/odbc_api.h"
#include "platform/odbc/odbc_format.h"
#include "platform/odbc/odbc_values.h"

class TODBC;

struct TColInfo {
  std::string Name;  // upper-cased, at most 128 characters
  std::string DriverName;  // as the driver spells it, for statements built on it
  uint8_t Kind = kColOther;
  int32_t Size = 0;      // display size
  SQLLEN Indicator = 0;  // length/indicator of a binding
};
using TColInfoList = std::vector<std::unique_ptr<TColInfo>>;

// Fetch directions.
enum : int { kFetchNext = 0, kFetchFirst = 1, kFetchLast = 2, kFetchPrior = 3, kFetchAbsolute = 4, kFetchRelative = 5 };

class TODBCStatement {
public:
  // Made by TODBC::NewStatement only; freed with delete or TODBC::FreeStatement.
  TODBCStatement(TODBC *owner, bool readOnly, bool boundMode);
  virtual ~TODBCStatement();
  TODBCStatement(const TODBCStatement &) = delete;
  TODBCStatement &operator=(const TODBCStatement &) = delete;

  TODBC *Owner;
  SQLHSTMT StmtHandle = nullptr;
  bool HasHandle = false;
  TColInfoList Columns;
  bool BoundMode;
  std::vector<std::vector<char>> Buffers;  // one per column in bound mode
  bool ForwardOnly = true;
  bool CanRefresh = false;
  bool CanUpdate = false;
  bool CanAbsolute = false;
  bool CanRelative = false;
  std::string LastSQL;
  SQLULEN CursorType = SQL_CURSOR_FORWARD_ONLY;  // as the driver gave it
  SQLULEN Concurrency = SQL_CONCUR_READ_ONLY;

  // Builds the statement from format, args and tables, appends appended
  // unchanged (condition text, whose '%' is no specifier) and executes it.
  bool ExecFmt(std::string_view format, const std::vector<TFmtArg> &args = {},
               const std::vector<std::string> &tables = {}, std::string_view appended = {});
  // A SELECT answers whether it gave a row (that row is then current).
  bool Execute(const std::string &sql);
  bool Fetch(int direction, SQLLEN offset = 0);

  int ColumnCount() const { return static_cast<int>(Columns.size()); }
  uint8_t ColumnKind(int index) const;
  int32_t ColumnSize(int index) const;
  // SQLGetData on column index (0-based); the length, or SQL_NULL_DATA.
  SQLLEN GetData(int index, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN length);
  SQLLEN DataLength(int index, uint8_t kind);
  std::string FieldAsStringByIndex(int index);

  int ColumnIndex(std::string_view name) const;
  uint8_t ColumnKindByName(std::string_view name) const;
  std::string FieldAsString(std::string_view name);
  int64_t FieldAsInteger(std::string_view name);
  double FieldAsFloat(std::string_view name);
  bool FieldAsBoolean(std::string_view name);
  TDateTime FieldAsDateTime(std::string_view name);

  // Binds a column to the caller's buffer by its kind (null removes the
  // binding); a char kind needs 256 bytes, an integer 4, a float 8, a bool 1.
  bool BindColumn(std::string_view name, void *buffer);
  // Positioned update of the current row from every bound buffer.
  bool UpdateRow();
  // Sets flagColumn of the current row to true, changing no other column,
  // and answers whether exactly one row changed. With keyColumn: an UPDATE
  // of table ("catalog,schema,table") for the row whose key has the current
  // row's value (bound as a parameter) and whose flag is still false. With an
  // empty keyColumn: a positioned update with only the flag bound, where the
  // cursor offers one outside bound mode.
  bool MarkRowProcessed(std::string_view flagColumn, std::string_view keyColumn, const std::string &table);

  void CloseHandle();
  void CheckResult(SQLRETURN rc);
  bool DiagText(int n, std::string &text);

private:
  void AllocHandle(bool readOnly);
  void ReadCapabilities();
  void DescribeColumns();
  void ReleaseBuffers();
  void ForgetRow();
  std::string ReadColumnText(int index, bool &isNull);
  std::string ColumnText(int index, bool *isNull = nullptr);
  bool RefreshRow();
  bool MarkByPosition(int flagIndex);
  bool MarkByKey(int flagIndex, int keyIndex, const std::string &table);
  // Executes on hstmt through the worker; nullopt when this statement was
  // freed or closed while it ran.
  std::optional<int32_t> RunThreaded(SQLHSTMT hstmt, const std::string &sql,
                                     const std::function<void(int32_t)> &finish = {});

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool busy_ = false;
  SQLHSTMT running_ = nullptr;  // the handle a worker executes on
  bool firstKept_ = false;    // the row Execute fetched, not yet asked for
  bool firstResult_ = false;
  std::vector<std::optional<std::string>> rowText_;  // column text read from the current row
  std::vector<bool> rowNull_;
};
