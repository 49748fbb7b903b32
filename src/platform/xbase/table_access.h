#pragma once
// The data engine's public face: the table operations every other folder uses.
// Tables are dBASE files with a FoxPro compound index (NAME.CDX) beside them.
//
// Every operation on a null handle (a table that failed to open) is harmless:
// seeks answer 3 (past the end), moves 3, fetches give ""/0/false, writes do
// nothing and answer false, close is a no-op.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dates.h"

namespace xbase {
class Code4;    // the database handle
class Data4;    // one open table
class Relate4;  // a filtered relation over one table
struct Field4;  // a field descriptor of an open table
}  // namespace xbase

using CODE4 = xbase::Code4 *;
using DATA4 = xbase::Data4 *;
using RELATE4 = xbase::Relate4 *;
using FIELD4 = const xbase::Field4 *;

// Seek and move results.
constexpr int r4success = 0;
constexpr int r4after = 2;  // not found; positioned on the next greater key
constexpr int r4eof = 3;    // past the end; no record current
constexpr int r4locked = 50;

// ---- database handle and opening ------------------------------------------------
CODE4 OpenData();
void CloseData(CODE4 db);
// path: directory + "\" + name, as a rule without extension (".DBF" is added);
// tag: a tag of the production index, or null/"" for natural record order.
// A failed open (missing or damaged file, unknown tag) gives null; code4lastError says why.
DATA4 mOpen(CODE4 db, std::string_view path, const char *tag);
int d4close(DATA4 t);
// The reason the last failed operation through db (or a table opened with it)
// failed, e.g. why mOpen gave null. Cleared by a successful mOpen.
std::string code4lastError(CODE4 db);

// ---- one order's tables ----------------------------------------------------------
// While a TableHold lives on a thread, d4close keeps a table's files open
// (with their shared flock, and no record or index lock) for the next mOpen
// of the same path through the same database handle: a routine that opens a
// table for each lookup then pays for the open once within the hold. The end
// of the outermost hold closes them all, as does ReleaseHeldTables, so that
// nothing of them stays open between two holds (between two orders, and
// while other programs are called upon); so does every box of platform::UI()
// before it waits. Holds nest.
class TableHold {
public:
  TableHold();
  ~TableHold();
  TableHold(const TableHold &) = delete;
  TableHold &operator=(const TableHold &) = delete;
};
void ReleaseHeldTables();

// ---- fields of the current record -----------------------------------------------
std::string fetch(DATA4 t, std::string_view field);  // C: without trailing blanks; N/F: trimmed
int32_t ifetch(DATA4 t, std::string_view field);
int32_t lfetch(DATA4 t, std::string_view field);
double dfetch(DATA4 t, std::string_view field);
bool tfetch(DATA4 t, std::string_view field);
TDateTime dtfetch(DATA4 t, std::string_view field);  // blank gives 0
// False when the field is missing, the value does not fit, or the write failed.
// A write changes the current record at once for this handle (and for the
// process's other handles of the table, which write it before they read);
// the record and its index keys reach the files when the record is left: a
// move or seek, an append, a lock or unlock, or the close. A failure then is
// logged and kept for code4lastError, and d4unlock / d4close answer -1.
bool replace(DATA4 t, std::string_view field, std::string_view value);
bool ireplace(DATA4 t, std::string_view field, int64_t value);
bool dreplace(DATA4 t, std::string_view field, double value);
bool treplace(DATA4 t, std::string_view field, bool value);
bool dtreplace(DATA4 t, std::string_view field, TDateTime value);
// The field of the record whose key equals key exactly on the selected tag; "" when none.
std::string GetField(DATA4 t, std::string_view key, std::string_view field);

// ---- positioning ------------------------------------------------------------------
// Seeks on the selected tag. Character keys are padded with blanks to the key
// length and compared whole (a longer key finds nothing unless the excess is
// blanks); logical tags take "T"/"t"/"Y" for true; numeric tags take the
// number's text; date tags take "yyyymmdd" (d4seek) or a Julian day number
// (d4seekDouble, e.g. 2460370 for 2024-02-29). Equal keys come in record order
// (in reverse on a descending tag). Without a selected tag a seek answers 3.
int d4seek(DATA4 t, std::string_view key);
int d4seekDouble(DATA4 t, double key);
int d4seekNext(DATA4 t, std::string_view key);
int d4seekNextDouble(DATA4 t, double key);
int d4top(DATA4 t);
int d4bottom(DATA4 t);
int d4skip(DATA4 t, long count);
int d4go(DATA4 t, long recno);
long d4recNo(DATA4 t);       // 0 when no record is current
long d4recCountDo(DATA4 t);  // 0 for an empty table
int d4eof(DATA4 t);
int d4tagSelect(DATA4 t, const char *tag);  // null/"" selects record order; 0 when done

// ---- records -------------------------------------------------------------------------
// 0 locked; r4locked after the bounded wait for a lock held elsewhere; -1
// when the table is read-only (code4lastError says so).
int d4lock(DATA4 t, long recno);
int d4unlock(DATA4 t);
// 0 with the new blank record current; r4locked when a lock held elsewhere
// stopped it; -1 for any other failure (read-only, a full disk ...: nothing
// is appended, and code4lastError gives the reason).
int d4appendBlank(DATA4 t);
int d4deleted(DATA4 t);
int d4delete(DATA4 t);  // marks the current record deleted
int d4recall(DATA4 t);
FIELD4 d4field(DATA4 t, std::string_view name);  // null when the table has no such field
int f4len(FIELD4 f);                            // the field's width in bytes; 0 for null
int code4errFieldName(CODE4 db, int flag);      // returns the previous setting

// ---- relations ---------------------------------------------------------------------
RELATE4 relate4init(DATA4 t);
int relate4querySet(RELATE4 r, std::string_view expr);
int relate4top(RELATE4 r);
int relate4skip(RELATE4 r, long count);
int relate4free(RELATE4 r, int closeFiles);

// ---- expressions built from data ------------------------------------------------
// A value written as a dBASE character literal that no value can break out of.
std::string XbLiteral(std::string_view value);
