// The table-access calls over the engine's table handle. Every call accepts a
// null handle and then does nothing harmful.
#include "platform/xbase/table_access.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/thread_scope.h"
#include "platform/ui_seam.h"
#include "platform/xbase/cdx_journal.h"
#include "platform/xbase/data4.h"
#include "platform/xbase/field_value.h"
#include "platform/xbase/xb_date.h"
#include "platform/xbase/xb_text.h"
#include "platform/xbase/xbase_admin.h"

using xbase::Data4;
using xbase::Field4;

namespace {

// The field for a read or write; a missing one is reported when reporting is on.
const Field4 *FieldFor(DATA4 t, std::string_view name) {
  // The handle must not be null here. A missing field is recorded as the last error in any case;
  // the setting governs only the log.
  const Field4 *f = t->Dbf().FindField(name);
  if (f == nullptr) {
    const std::string msg = t->Dbf().Path() + ": no field named " + std::string(name);
    t->SetError(msg);
    if (t->Settings().reportFieldNames) xbase::LogEngineError(msg);
  }
  return f;
}

// The field of the current record, or null (no table, field or record).
const Field4 *ReadableField(DATA4 t, std::string_view name) {
  if (t == nullptr) return nullptr;
  const Field4 *f = FieldFor(t, name);
  // Having no current record is not an error: the fetch calls then return their empty value
  // without a message.
  return f != nullptr && t->Recno() != 0 ? f : nullptr;
}

// Common path of the replace calls: finds the field and runs edit on the record's bytes inside
// Modify. When edit or Modify fails, the message gains the table path and field name, is recorded
// and logged, and the result is false.
template <class Edit>
bool Write(DATA4 t, std::string_view name, Edit edit) {
  if (t == nullptr) return false;
  const Field4 *f = FieldFor(t, name);
  if (f == nullptr) return false;
  std::string err;
  if (!t->Modify([&](std::string &rec, std::string &e) { return edit(*f, rec, e); }, err)) {
    err = t->Dbf().Path() + ": field " + f->name + ": " + err;
    t->SetError(err);
    xbase::LogEngineError(err);
    return false;
  }
  return true;
}

// The tables a hold keeps open, on this thread: each by the path it was
// opened with and the settings of its database handle.
struct HeldTable {
  std::string path;
  const xbase::EngineSettings *settings;
  Data4 *table;
};

// The list is emptied before the first table is deleted, so a call that comes back here during a
// delete finds nothing to close twice.
void CloseHeld(std::vector<HeldTable> &tables) {
  std::vector<HeldTable> held;
  held.swap(tables);
  for (const HeldTable &h : held) delete h.table;
}

// Made by the outermost hold, and its tables closed with it.
struct Holds {
  Holds() { platform::SetBeforeWaiting(&ReleaseHeldTables); }  // no box waits with a table of ours open
  ~Holds() { CloseHeld(tables); }
  std::vector<HeldTable> tables;
};

using HoldState = platform::ScopeState<Holds>;

// Hands a kept table over to the caller and drops its entry, so one open table is never given out
// twice. The path must match character for character, and the settings pointer stands for the
// database handle.
Data4 *TakeHeld(Holds &holds, CODE4 db, std::string_view path) {
  auto &held = holds.tables;
  for (auto it = held.begin(); it != held.end(); ++it)
    if (it->settings == db->settings.get() && it->path == path) {
      Data4 *t = it->table;
      held.erase(it);
      return t;
    }
  return nullptr;
}

}  // namespace

// ---- one order's tables ----------------------------------------------------------

TableHold::TableHold() { HoldState::Enter(); }

TableHold::~TableHold() { HoldState::Leave(); }

void ReleaseHeldTables() {
  // Closes the kept tables but leaves the hold in force, so a later d4close may keep tables again.
  if (Holds *holds = HoldState::Current()) CloseHeld(holds->tables);
}

// ---- database handle and opening ------------------------------------------------

CODE4 OpenData() { return new xbase::Code4; }

void CloseData(CODE4 db) { delete db; }

std::string code4lastError(CODE4 db) { return db ? db->settings->lastError : std::string(); }

DATA4 mOpen(CODE4 db, std::string_view path, const char *tag) {
  if (db == nullptr) return nullptr;
  std::string err;
  Holds *holds = HoldState::Current();
  // Owns the table until the final release, whether it came from the hold or is opened below.
  std::unique_ptr<Data4> t(holds ? TakeHeld(*holds, db, path) : nullptr);
  const bool held = t != nullptr;
  if (!held) t = Data4::Open(std::string(path), db->settings, err);
  if (t && tag != nullptr && *tag != '\0') {
    int i = t->FindTag(tag);
    if (i < 0 || !t->SelectTag(i)) {
      err = t->Dbf().Path() + ": no tag named " + tag;
      // A bad tag name is no fault of the table: one taken from the hold goes back to it, while a
      // newly opened one is closed by the reset.
      if (held) holds->tables.push_back({std::string(path), db->settings.get(), t.release()});
      t.reset();
    }
  }
  if (!t) {
    db->settings->lastError = err;
    xbase::LogEngineError(err);
    return nullptr;
  }
  db->settings->lastError.clear();
  // This mark lets d4close keep the table. One opened outside a hold has none and is really
  // closed, even if a hold has begun since. A table taken from the hold already carries its mark.
  if (holds && !held) t->SetOpenedAs(path);
  t->TopWhenAsked();
  return t.release();
}

int d4close(DATA4 t) {
  if (t == nullptr) return 0;
  std::string err;
  // Pending changes are written before the decision to keep or close. If that fails, the table is
  // closed all the same and the caller gets -1.
  const bool ok = t->FlushRecord(err);
  if (!ok) {
    t->SetError(err);
    xbase::LogEngineError(err);
  }
  Holds *holds = HoldState::Current();
  // The hold takes ownership here; the caller's handle is finished with either way.
  if (ok && holds && !t->OpenedAs().empty() && t->ReadyToKeep()) {
    holds->tables.push_back({t->OpenedAs(), &t->Settings(), t});
    return 0;
  }
  delete t;
  return ok ? 0 : -1;
}

// ---- fields of the current record -----------------------------------------------

std::string fetch(DATA4 t, std::string_view field) {
  const Field4 *f = ReadableField(t, field);
  if (f == nullptr) return "";
  // Memo text lives in the memo file, so it is read through the record's reference to it, and a
  // failed read gives an empty string after logging.
  if (xbase::IsMemoType(f->type)) {
    std::string text, err;
    if (!t->Dbf().ReadMemo(*f, t->Record(), text, err)) {
      t->SetError(err);
      xbase::LogEngineError(t->Dbf().Path() + ": " + err);
      return "";
    }
    return xbase::FileToUtf8(text, t->Dbf().CodePage());
  }
  std::string text = xbase::FieldText(*f, t->Record());
  // Only character fields need converting from the table's code page; the text of other types is
  // returned as it is.
  return f->type == 'C' ? xbase::FileToUtf8(std::move(text), t->Dbf().CodePage()) : text;
}

int32_t ifetch(DATA4 t, std::string_view field) {
  const Field4 *f = ReadableField(t, field);
  return f ? xbase::TruncateToInt32(xbase::FieldNumber(*f, t->Record())) : 0;
}

int32_t lfetch(DATA4 t, std::string_view field) { return ifetch(t, field); }

double dfetch(DATA4 t, std::string_view field) {
  const Field4 *f = ReadableField(t, field);
  return f ? xbase::FieldNumber(*f, t->Record()) : 0;
}

bool tfetch(DATA4 t, std::string_view field) {
  const Field4 *f = ReadableField(t, field);
  return f ? xbase::FieldLogical(*f, t->Record()) : false;
}

TDateTime dtfetch(DATA4 t, std::string_view field) {
  const Field4 *f = ReadableField(t, field);
  if (f == nullptr) return 0;
  int64_t jdn = xbase::FieldJdn(*f, t->Record());
  // Day number 0 marks a blank date and must not go through the subtraction, which would give a
  // large negative date.
  return jdn == 0 ? 0 : static_cast<TDateTime>(jdn - xbase::kJdnOfDayZero);
}

bool replace(DATA4 t, std::string_view field, std::string_view value) {
  if (t == nullptr) return false;
  // The code page comes from the table, which is why null is tested here and not left to Write.
  const std::string bytes = xbase::Utf8ToFile(value, t->Dbf().CodePage());
  return Write(t, field, [&](const Field4 &f, std::string &rec, std::string &err) {
    if (xbase::IsMemoType(f.type)) return t->Dbf().WriteMemo(f, rec, bytes, err);
    return xbase::StoreText(f, rec, bytes, err);
  });
}

bool ireplace(DATA4 t, std::string_view field, int64_t value) {
  return Write(t, field, [&](const Field4 &f, std::string &rec, std::string &err) {
    // The value passes through a double, which is exact for whole numbers up to 2^53.
    return xbase::StoreNumber(f, rec, static_cast<double>(value), err);
  });
}

bool dreplace(DATA4 t, std::string_view field, double value) {
  return Write(t, field, [&](const Field4 &f, std::string &rec, std::string &err) {
    return xbase::StoreNumber(f, rec, value, err);
  });
}

bool treplace(DATA4 t, std::string_view field, bool value) {
  return Write(t, field, [&](const Field4 &f, std::string &rec, std::string &err) {
    return xbase::StoreLogical(f, rec, value, err);
  });
}

bool dtreplace(DATA4 t, std::string_view field, TDateTime value) {
  // The whole part is the date; day 0 is "no date".
  const double day = std::floor(value);
  int64_t jdn = 0;
  // The negated comparison also catches NaN, and the range test comes before the cast, which is
  // undefined for a double too large for the integer. For 45351.75 the day is 45351.
  if (!(std::fabs(day) < 3e6)) jdn = -1;  // no calendar date; refused below
  else if (day != 0) jdn = static_cast<int64_t>(day) + xbase::kJdnOfDayZero;
  return Write(t, field, [&](const Field4 &f, std::string &rec, std::string &err) {
    // Refused inside the edit so that Write reports it like any other failure, with the table and
    // field named.
    if (jdn < 0) {
      err = "date out of range";
      return false;
    }
    return xbase::StoreJdn(f, rec, jdn, err);
  });
}

std::string GetField(DATA4 t, std::string_view key, std::string_view field) {
  // Only an exact hit counts: r4after, which leaves the table on the next greater key, also gives
  // "".
  if (d4seek(t, key) != r4success) return "";
  return fetch(t, field);
}

// ---- positioning ------------------------------------------------------------------

int d4seek(DATA4 t, std::string_view key) {
  if (t == nullptr) return r4eof;
  std::string k;
  bool longer = false;
  // When the text yields no key for the selected tag, Seek is still called, with an empty key, and
  // its result is the answer. The flag longer is passed on so that Seek knows the text exceeded
  // the key length.
  if (!t->SeekKeyOfText(key, k, longer)) return t->Seek(std::string(), false);
  return t->Seek(k, longer);
}

int d4seekDouble(DATA4 t, double key) {
  if (t == nullptr) return r4eof;
  std::string k;
  if (!t->SeekKeyOfNumber(key, k)) return t->Seek(std::string(), false);
  return t->Seek(k, false);
}

int d4seekNext(DATA4 t, std::string_view key) {
  if (t == nullptr) return r4eof;
  std::string k;
  bool longer = false;
  // Only a usable key reaches SeekNext; without one this ends in the same empty Seek as d4seek.
  if (!t->SeekKeyOfText(key, k, longer)) return t->Seek(std::string(), false);
  return t->SeekNext(k, longer);
}

int d4seekNextDouble(DATA4 t, double key) {
  if (t == nullptr) return r4eof;
  std::string k;
  if (!t->SeekKeyOfNumber(key, k)) return t->Seek(std::string(), false);
  return t->SeekNext(k, false);
}

int d4top(DATA4 t) { return t ? t->Top() : r4eof; }
int d4bottom(DATA4 t) { return t ? t->Bottom() : r4eof; }
int d4skip(DATA4 t, long count) { return t ? t->Skip(count) : r4eof; }

int d4go(DATA4 t, long recno) {
  // The upper bound keeps the cast from wrapping: 0x100000001 would otherwise become record 1.
  if (t == nullptr || recno < 1 || recno > 0xFFFFFFFFL) return r4eof;
  return t->Go(static_cast<uint32_t>(recno));
}

long d4recNo(DATA4 t) { return t ? static_cast<long>(t->Recno()) : 0; }
long d4recCountDo(DATA4 t) { return t ? static_cast<long>(t->Dbf().RecordCount()) : 0; }
int d4eof(DATA4 t) { return t == nullptr || t->Recno() == 0 ? 1 : 0; }

int d4tagSelect(DATA4 t, const char *tag) {
  if (t == nullptr) return -1;
  // -1 stands for no tag, which is record order.
  if (tag == nullptr || *tag == '\0') return t->SelectTag(-1) ? 0 : -1;
  int i = t->FindTag(tag);
  return i >= 0 && t->SelectTag(i) ? 0 : -1;
}

// ---- records -------------------------------------------------------------------------

int d4lock(DATA4 t, long recno) {
  // Unlike d4go, this lets 0 through to Lock. A null table or a number out of range is answered as
  // r4locked, so the caller sees a lock it did not get.
  if (t == nullptr || recno < 0 || recno > 0x7FFFFFFEL) return r4locked;
  return t->Lock(static_cast<uint32_t>(recno));
}

int d4unlock(DATA4 t) {
  if (t == nullptr) return 0;
  return t->UnlockAll() ? 0 : -1;
}

int d4appendBlank(DATA4 t) {
  if (t == nullptr) return -1;
  std::string err;
  // Separates a lock held elsewhere, which is worth another try, from the other failures.
  bool busy = false;
  if (t->AppendBlank(err, &busy)) return r4success;
  t->SetError(err);
  xbase::LogEngineError(err);
  return busy ? r4locked : -1;
}

// The first byte of a record is its deletion flag, '*' for deleted and a blank otherwise.
int d4deleted(DATA4 t) { return t && t->Recno() != 0 && !t->Record().empty() && t->Record()[0] == '*' ? 1 : 0; }

namespace {
// Changes only the flag byte. The record keeps its place and contents, which is why d4recall can
// undo d4delete.
int MarkDeleted(DATA4 t, char flag) {
  if (t == nullptr) return -1;
  std::string err;
  if (t->Modify(
          [flag](std::string &rec, std::string &) {
            rec[0] = flag;
            return true;
          },
          err))
    return 0;
  t->SetError(err);
  xbase::LogEngineError(t->Dbf().Path() + ": " + err);
  return -1;
}
}  // namespace

int d4delete(DATA4 t) { return MarkDeleted(t, '*'); }
int d4recall(DATA4 t) { return MarkDeleted(t, ' '); }

FIELD4 d4field(DATA4 t, std::string_view name) { return t ? t->Dbf().FindField(name) : nullptr; }
int f4len(FIELD4 f) { return f ? f->length : 0; }

int code4errFieldName(CODE4 db, int flag) {
  if (db == nullptr) return 0;
  int previous = db->settings->reportFieldNames ? 1 : 0;
  // The settings are shared with the tables opened through this handle, so the change reaches
  // those already open. The returned value lets a caller restore the old state.
  db->settings->reportFieldNames = flag != 0;
  return previous;
}

// ---- expressions built from data ------------------------------------------------

std::string XbLiteral(std::string_view value) {
  static const char *kQuotes[3][2] = {{"\"", "\""}, {"'", "'"}, {"[", "]"}};
  // Takes the first pair of delimiters of which neither character occurs in the value: say "hi"
  // contains double quotes and so comes out between single quotes.
  for (auto &q : kQuotes)
    if (value.find(q[1][0]) == std::string_view::npos && value.find(q[0][0]) == std::string_view::npos)
      return std::string(q[0]) + std::string(value) + q[1];
  // Every quote character occurs: concatenate pieces that each lack '"'.
  std::string out;
  size_t start = 0;
  // Splits at each double quote and adds that quote back as '"'. For a"b'c] the result is
  // "a"+'"'+"b'c]". The <= lets a value that ends in a quote finish with an empty piece.
  while (start <= value.size()) {
    size_t q = value.find('"', start);
    std::string_view piece = value.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start);
    if (!out.empty()) out += "+";
    out += "\"" + std::string(piece) + "\"";
    if (q == std::string_view::npos) break;
    out += "+'\"'";
    start = q + 1;
  }
  return out;
}

// ---- engine administration --------------------------------------------------------

namespace xbase {

bool CreateTable(const std::string &path, const std::vector<FieldDef> &fields, uint8_t version,
                 uint8_t codePage, std::string &err) {
  return DbfFile::Create(path, fields, version, codePage, err);
}

bool CreateTag(DATA4 t, const std::string &name, const std::string &keyExpr, const std::string &forExpr,
               bool descending, bool unique, std::string &err) {
  if (t == nullptr) {
    err = "no table";
    return false;
  }
  CdxTagInfo info;
  info.name = name;
  // Expressions are kept in the table's code page, so that literals in them compare correctly with
  // the record bytes.
  info.keyExpr = Utf8ToFile(keyExpr, t->Dbf().CodePage());
  info.forExpr = Utf8ToFile(forExpr, t->Dbf().CodePage());
  info.descending = descending;
  info.unique = unique;
  return t->AddTag(info, err);
}

void SetIndexJournal(bool on) { cdx::SetJournalEnabled(on); }

long TableRecordCount(const std::string &path) {
  std::string err;
  const auto dbf = DbfFile::Open(ResolveTableFile(path), err);
  // The table is open only for this call. -1 means it could not be opened, as distinct from 0 for
  // an empty one.
  return dbf ? static_cast<long>(dbf->RecordCount()) : -1;
}

bool RelistRecord(DATA4 t, long recno, std::string &err) {
  // Record numbers start at 1, so 0 is refused along with negative ones.
  if (t == nullptr || recno < 1) {
    err = "no table or record";
    return false;
  }
  return t->Relist(static_cast<uint32_t>(recno), err);
}

std::string FieldName(DATA4 t, int i) {
  // Fields count from 0; an index past the last gives "", so a caller can loop until the name is
  // empty.
  if (t == nullptr || i < 0 || i >= static_cast<int>(t->Dbf().Fields().size())) return "";
  return t->Dbf().Fields()[static_cast<size_t>(i)].name;
}

std::vector<std::string> TagNames(DATA4 t) {
  std::vector<std::string> out;
  if (t != nullptr)
    for (auto &tag : t->Tags()) out.push_back(tag.info.name);
  return out;
}

}  // namespace xbase
