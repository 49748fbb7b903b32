// Reading columns of the current row, and writing a row back.
#include <cstring>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diag.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/utility.h"

// An index out of range, such as the -1 of ColumnIndex for an unknown name, answers kColOther.
uint8_t TODBCStatement::ColumnKind(int index) const {
  return index >= 0 && index < ColumnCount() ? Columns[index]->Kind : static_cast<uint8_t>(kColOther);
}

int32_t TODBCStatement::ColumnSize(int index) const {
  return index >= 0 && index < ColumnCount() ? Columns[index]->Size : -1;
}

int TODBCStatement::ColumnIndex(std::string_view name) const {
  // Stored names are already upper-cased, so the comparison ignores ASCII case. Of several columns
  // with one name the first wins.
  std::string upper = util::UpperAscii(name);
  for (int i = 0; i < ColumnCount(); ++i)
    if (Columns[i]->Name == upper) return i;
  return -1;
}

uint8_t TODBCStatement::ColumnKindByName(std::string_view name) const { return ColumnKind(ColumnIndex(name)); }

bool TODBCStatement::RefreshRow() {
  if (!CanRefresh) return false;
  return Owner->Api().SQLSetPos(StmtHandle, 1, SQL_REFRESH, SQL_LOCK_NO_CHANGE) != SQL_ERROR;
}

SQLLEN TODBCStatement::GetData(int index, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN length) {
  if (!HasHandle || index < 0 || index >= ColumnCount()) return SQL_NULL_DATA;
  const OdbcApi &api = Owner->Api();
  SQLLEN indicator = SQL_NULL_DATA;
  SQLUSMALLINT col = static_cast<SQLUSMALLINT>(index + 1);
  SQLRETURN rc = api.SQLGetData(StmtHandle, col, cType, buffer, length, &indicator);
  // SQL_NO_DATA means that the column was already delivered in full; refreshing the row makes it
  // readable again. Without refresh the answer is SQL_NULL_DATA, the same as for a null value.
  if (rc == SQL_NO_DATA && RefreshRow()) rc = api.SQLGetData(StmtHandle, col, cType, buffer, length, &indicator);
  if (!Succeeded(rc)) {
    CheckResult(rc);
    return SQL_NULL_DATA;
  }
  return indicator;
}

SQLLEN TODBCStatement::DataLength(int index, uint8_t kind) {
  if (kind != kColMemo) return ColumnSize(index);
  char probe[1];
  // With a buffer length of 0 the driver copies nothing but still reports the length, which may be
  // SQL_NO_TOTAL when it does not know it.
  return GetData(index, SQL_C_CHAR, probe, 0);
}

// The whole text of a column, piece by piece, so that long text and text
// longer in bytes than its display size come in full.
std::string TODBCStatement::ReadColumnText(int index, bool &isNull) {
  isNull = false;
  std::string out;
  if (!HasHandle || index < 0 || index >= ColumnCount()) return out;
  const OdbcApi &api = Owner->Api();
  SQLUSMALLINT col = static_cast<SQLUSMALLINT>(index + 1);
  char chunk[4096];
  bool first = true;
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = api.SQLGetData(StmtHandle, col, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
    if (rc == SQL_NO_DATA) {
      // On the first call this means that the value was read before, later that the text has
      // ended. Clearing first limits the refresh to one try, so the loop cannot spin.
      if (first && RefreshRow()) {
        first = false;
        continue;
      }
      break;
    }
    first = false;
    if (!Succeeded(rc)) {
      CheckResult(rc);
      break;
    }
    if (indicator == SQL_NULL_DATA) {
      isNull = true;
      break;
    }
    // The indicator gives the bytes left before this call. A text of 10000 bytes reports 10000,
    // 5905 and 1810: two pieces of 4095 are appended, then the last 1810. Each full chunk loses
    // one byte to the terminator.
    bool more = rc == SQL_SUCCESS_WITH_INFO &&
                (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk));
    if (more) {
      out.append(chunk, sizeof chunk - 1);
      continue;
    }
    // A negative indicator becomes a huge size_t here, so the cap of 4095 keeps the scan inside
    // the chunk.
    out.append(chunk, strnlen(chunk, std::min<size_t>(static_cast<size_t>(indicator), sizeof chunk - 1)));
    break;
  }
  return out;
}

std::string TODBCStatement::ColumnText(int index, bool *isNull) {
  if (index < 0 || index >= ColumnCount()) {
    if (isNull) *isNull = true;
    return "";
  }
  if (BoundMode && Columns[index]->Kind != kColMemo && index < static_cast<int>(Buffers.size())) {
    const auto &buffer = Buffers[index];
    SQLLEN indicator = Columns[index]->Indicator;
    // The buffer is two bytes larger than the text it can hold: with 33 bytes, an indicator of 31
    // still fits and 32 means cut text.
    bool truncated = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(buffer.size()) - 2;
    // Text longer than its declared size (SQLite keeps it) comes in full
    // where the driver reads bound columns too.
    if (!truncated || !(Owner->GetDataExtensions & SQL_GD_BOUND)) {
      bool null = indicator == SQL_NULL_DATA;
      if (isNull) *isNull = null;
      return null ? std::string() : std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
  }
  if (rowText_.size() != Columns.size()) ForgetRow();
  // SQLGetData hands out a column once per row, so the text is kept for repeated reads until
  // ForgetRow drops it.
  if (!rowText_[index]) {
    bool null = false;
    rowText_[index] = ReadColumnText(index, null);
    rowNull_[index] = null;
  }
  if (isNull) *isNull = rowNull_[index];
  return *rowText_[index];
}

std::string TODBCStatement::FieldAsStringByIndex(int index) { return util::Trim(ColumnText(index)); }

std::string TODBCStatement::FieldAsString(std::string_view name) { return FieldAsStringByIndex(ColumnIndex(name)); }

int64_t TODBCStatement::FieldAsInteger(std::string_view name) {
  int index = ColumnIndex(name);
  if (index < 0) return 0;
  int64_t value = 0;
  // Null, empty or unreadable text cannot be told from a real 0 by the caller.
  return TextToInteger(ColumnText(index), value) ? value : 0;
}

double TODBCStatement::FieldAsFloat(std::string_view name) {
  int index = ColumnIndex(name);
  if (index < 0) return 0;
  double value = 0;
  return TextToFloat(ColumnText(index), value) ? value : 0;
}

bool TODBCStatement::FieldAsBoolean(std::string_view name) { return FieldAsInteger(name) != 0; }

TDateTime TODBCStatement::FieldAsDateTime(std::string_view name) {
  int index = ColumnIndex(name);
  // An unknown column and one that is neither date, time nor timestamp both answer today's date.
  if (index < 0) return platform::Today();
  switch (ColumnKind(index)) {
    case kColDate: return ParseDate(util::Trim(ColumnText(index)));
    case kColTime: return ParseTime(util::Trim(ColumnText(index)));
    case kColTimestamp: return ParseTimestamp(util::Trim(ColumnText(index)));
    default: return platform::Today();
  }
}

// The driver keeps the address of buffer, so the caller must keep it alive until the column is
// unbound or the statement is closed. Kinds outside the switch answer true with nothing bound.
bool TODBCStatement::BindColumn(std::string_view name, void *buffer) {
  int index = ColumnIndex(name);
  if (index < 0 || !HasHandle) return false;
  TColInfo &info = *Columns[index];
  SQLSMALLINT cType = 0;
  SQLLEN length = 0;
  switch (info.Kind) {
    case kColString:
    case kColDate:
    case kColTime:
    case kColTimestamp: cType = SQL_C_CHAR, length = 255; break;
    case kColInteger: cType = SQL_C_LONG, length = 4; break;
    case kColFloat: cType = SQL_C_DOUBLE, length = 8; break;
    case kColBoolean: cType = SQL_C_BIT, length = 1; break;
    default: return true;
  }
  SQLRETURN rc = Owner->Api().SQLBindCol(StmtHandle, static_cast<SQLUSMALLINT>(index + 1), cType, buffer,
                                         buffer ? length : 0, buffer ? &info.Indicator : nullptr);
  CheckResult(rc);
  // Preset so that UpdateRow can write the buffer: SQL_NTS lets the driver find the end of the
  // text by its terminator, other kinds give their fixed size. A later fetch overwrites the value.
  if (buffer && cType == SQL_C_CHAR) info.Indicator = SQL_NTS;
  else if (buffer) info.Indicator = length;
  return Succeeded(rc);
}

bool TODBCStatement::UpdateRow() {
  if (!CanUpdate || !HasHandle) return false;
  // Sends the contents of the bound buffers, so the caller fills them first; unbound columns keep
  // their values.
  SQLRETURN rc = Owner->Api().SQLSetPos(StmtHandle, 1, SQL_UPDATE, SQL_LOCK_NO_CHANGE);
  CheckResult(rc);
  return Succeeded(rc);
}
