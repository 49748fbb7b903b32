#include "platform/xbase/data4.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <mutex>

#include "platform/crash_point.h"
#include "platform/xbase/field_value.h"
#include "platform/xbase/table_access.h"
#include "platform/xbase/xb_date.h"
#include "platform/xbase/xb_io.h"
#include "platform/xbase/xb_lock.h"
#include "platform/xbase/xb_text.h"

namespace xbase {
namespace {

using platform::CrashPoint;

char KeyTypeOf(VType t) { return static_cast<char>(t); }

bool AllBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The handles of this process that hold a pending change. Handles are used by
// one thread at a time; the list itself may be touched from any.
std::mutex gPendingMutex;
std::vector<Data4 *> gPending;
std::atomic<size_t> gPendingCount{0};

void AddPending(Data4 *d, uint64_t dev, uint64_t ino) {
  NoteLocalChange(dev, ino);  // read-ahead windows of the file refill
  std::lock_guard<std::mutex> lock(gPendingMutex);
  gPending.push_back(d);
  gPendingCount = gPending.size();
}

void DropPending(Data4 *d) {
  std::lock_guard<std::mutex> lock(gPendingMutex);
  gPending.erase(std::remove(gPending.begin(), gPending.end(), d), gPending.end());
  gPendingCount = gPending.size();
}

// The table a host path names. A remembered path is opened as it is; when
// that finds no file, the path is looked for afresh and opened once more.
std::unique_ptr<DbfFile> OpenTableFile(const std::string &hostPath, std::string &err) {
  const platform::HostFile file = platform::FindTableFile(hostPath);
  int openErrno = 0;
  auto dbf = DbfFile::Open(file.path, err, &openErrno);
  if (dbf || !file.found || (openErrno != ENOENT && openErrno != ENOTDIR)) return dbf;
  err.clear();
  return DbfFile::Open(ResolveTableFile(hostPath), err);
}

}  // namespace

std::unique_ptr<Data4> Data4::Open(const std::string &hostPath, std::shared_ptr<EngineSettings> settings,
                                   std::string &err) {
  std::unique_ptr<Data4> d(new Data4);
  d->settings_ = std::move(settings);
  d->dbf_ = OpenTableFile(hostPath, err);
  if (!d->dbf_) return nullptr;
  const std::string &path = d->dbf_->Path();
  d->fileDev_ = d->dbf_->Dev();
  d->fileIno_ = d->dbf_->Ino();
  d->window_ = RecordWindow(d->fileDev_, d->fileIno_);
  const platform::HostFile cdx = SiblingFile(path, "CDX");
  const std::string &cdxPath = cdx.path;
  if (cdx.found) {
    d->cdx_ = CdxFile::Open(cdxPath, d->dbf_->ReadOnly(), err);
    if (!d->cdx_) {
      err = cdxPath + ": " + err;
      return nullptr;
    }
    if (!d->LoadTags(err)) {
      err = cdxPath + ": " + err;
      return nullptr;
    }
    // Reads go on over the index as it is when the check cannot be made now.
    std::string why;
    if (d->cdx_->StaleJournal() && !d->RepairIndex(why)) d->SetError(why);
  } else if (d->dbf_->HasIndexFlag()) {
    LogEngineError(path + ": the production index " + cdxPath + " is missing; the table has no tags");
  }
  return d;
}

Data4::~Data4() {
  std::string err;
  if (!FlushRecord(err)) {
    SetError(err);
    LogEngineError(err);
  }
  UnlockAll();
  cursor_.reset();
  cdx_.reset();
}

bool Data4::ReadyToKeep() {
  if (pending_ || !UnlockAll()) return false;
  cursor_.reset();
  selected_ = -1;
  NoRecord();
  window_.Drop();
  fromWindow_ = false;
  topAsked_ = false;
  return true;
}

bool Data4::LoadTags(std::string &err) {
  for (const CdxTagInfo &info : cdx_->Tags()) {
    TagState t;
    t.info = info;
    t.key = dbf_->Layout().Compiled(info.keyExpr, err);
    if (!t.key) {
      err = "tag " + info.name + ": " + err;
      return false;
    }
    t.info.keyType = KeyTypeOf(t.key->Type());
    if (!info.forExpr.empty()) {
      t.filter = dbf_->Layout().Compiled(info.forExpr, err);
      if (!t.filter || t.filter->Type() != VType::L) {
        err = "tag " + info.name + ": FOR " + (t.filter ? "is not a logical expression" : err);
        return false;
      }
    }
    tags_.push_back(std::move(t));
  }
  return SetKeyTypes(err);
}

int Data4::FindTag(std::string_view name) const {
  for (size_t i = 0; i < tags_.size(); ++i)
    if (tags_[i].info.name.size() == name.size() &&
        strncasecmp(tags_[i].info.name.data(), name.data(), name.size()) == 0)
      return static_cast<int>(i);
  return -1;
}

bool Data4::SelectTag(int index) {
  if (index < -1 || index >= static_cast<int>(tags_.size())) return false;
  Settle();
  selected_ = index;
  cursor_.reset();
  window_.Drop();
  if (index >= 0) {
    cursor_ = cdx_->Cursor(tags_[index].info.name);
    if (!cursor_) {
      selected_ = -1;
      return false;
    }
    keyStale_ = true;
  }
  return true;
}

void Data4::NoRecord() {
  recno_ = 0;
  curKey_.clear();
  keyStale_ = false;
}

bool Data4::Load(uint32_t recno) {
  std::string err;
  // An index entry may name a record the table does not have (a damaged index).
  if (recno > dbf_->CachedCount() && recno > dbf_->RecordCount()) {
    SetError(dbf_->Path() + ": the index names record " + std::to_string(recno) + " beyond the table's end");
    NoRecord();
    return false;
  }
  if (!dbf_->ReadRecord(recno, rec_, err)) {
    SetError(err);
    NoRecord();
    return false;
  }
  recno_ = recno;
  fromWindow_ = false;
  return true;
}

bool Data4::LoadInWalk(uint32_t recno, bool forward) {
  std::string err;
  if (!window_.Read(*dbf_, recno, forward, rec_, err)) {
    SetError(err);
    NoRecord();
    return false;
  }
  recno_ = recno;
  fromWindow_ = true;
  return true;
}

bool Data4::KeyFor(const TagState &tag, const std::string &rec, uint32_t recno, std::string &key,
                   bool ignoreFilter) const {
  RecordContext ctx{&rec, recno};
  key = KeyOfValue(tag.key->Eval(ctx), tag.info.keyType, tag.info.keyLen);
  return ignoreFilter || !tag.filter || tag.filter->IsTrue(ctx);
}

bool Data4::ReadLockIndex() {
  if (!cdx_) return true;
  std::string err;
  if (!LockIndex(false, err)) {
    SetError(err);
    return false;
  }
  return true;
}

// Takes the index lock and refreshes. A change that a killed writer left
// half-written is found there (its journal is valid, and only a dead writer
// leaves one to a lock holder) and rolled back under the write lock.
// A journal found stale stops a writer until the tags are checked, which
// takes the table's file lock before the index lock.
bool Data4::LockIndex(bool exclusive, std::string &err) {
  for (int attempt = 0;; ++attempt) {
    if (exclusive && cdx_->StaleJournal() && !RepairIndex(err)) return false;
    if (!LockByte(cdx_->Fd(), kHeaderLockOffset, exclusive)) {
      err = "the index is locked by another program";
      return false;
    }
    bool ok = RefreshIndex(err, exclusive);
    if (!ok && cdx_->HotJournal()) ok = RecoverIndex(exclusive, err);
    if (ok && exclusive && cdx_->StaleJournal() && attempt == 0) {
      UnlockIndex();
      continue;
    }
    if (!ok) UnlockIndex();
    return ok;
  }
}

bool Data4::RecoverIndex(bool exclusive, std::string &err) {
  const int fd = cdx_->Fd();
  if (!exclusive && !LockByte(fd, kHeaderLockOffset, true)) {
    err = "the index is locked by another program";
    return false;
  }
  const bool ok = cdx_->Recover(err);
  if (!exclusive) LockByte(fd, kHeaderLockOffset, false);  // back to shared: never waits
  return ok && RefreshIndex(err, exclusive);
}

bool Data4::RefreshIndex(std::string &err, bool forWrite) {
  if (!(forWrite ? cdx_->RefreshForWrite(err) : cdx_->Refresh(err))) return false;
  return SetKeyTypes(err);
}

// The index file does not store key types; the pad byte of its leaves depends on them.
bool Data4::SetKeyTypes(std::string &err) {
  for (const TagState &t : tags_)
    if (t.info.keyType != 'C' && !cdx_->SetKeyType(t.info.name, t.info.keyType, err)) return false;
  return true;
}

bool Data4::WriteLockIndex(std::string &err) { return LockIndex(true, err); }

void Data4::UnlockIndex() {
  if (cdx_) UnlockByte(cdx_->Fd(), kHeaderLockOffset);
}

int Data4::FromCursor(int r) {
  if (r < 0) {
    SetError(dbf_->Path() + ": index: " + cursor_->LastError());
    LogEngineError(settings_->lastError);
  }
  if (r < 0 || r == r4eof || !cursor_->Valid()) {
    NoRecord();
    return r4eof;
  }
  curKey_ = cursor_->Key();
  keyStale_ = false;
  if (!Load(cursor_->Recno())) return r4eof;
  return r;
}

int Data4::Top() {
  topAsked_ = false;
  Leave();
  window_.Drop();
  if (selected_ < 0) {
    if (dbf_->RecordCount() == 0 || !Load(1)) {
      NoRecord();
      return r4eof;
    }
    return r4success;
  }
  if (!ReadLockIndex()) return r4eof;
  int r = FromCursor(cursor_->First());
  UnlockIndex();
  return r;
}

int Data4::Bottom() {
  topAsked_ = false;
  Leave();
  window_.Drop();
  if (selected_ < 0) {
    uint32_t n = dbf_->RecordCount();
    if (n == 0 || !Load(n)) {
      NoRecord();
      return r4eof;
    }
    return r4success;
  }
  if (!ReadLockIndex()) return r4eof;
  int r = FromCursor(cursor_->Last());
  UnlockIndex();
  return r;
}

int Data4::Go(uint32_t recno) {
  topAsked_ = false;
  Leave();
  window_.Drop();
  if (recno < 1 || recno > dbf_->RecordCount() || !Load(recno)) {
    NoRecord();
    return r4eof;
  }
  keyStale_ = true;
  return r4success;
}

// Puts the cursor back on the current record's entry. 0 on it; 1 on the entry
// that follows where it was (it left the tag); 3 when none follows.
int Data4::Reposition() {
  const std::string &key = Key();
  if (cursor_->SeekEntry(key, recno_) == 0) return 0;
  int r = cursor_->Seek(key);
  while (r != r4eof && cursor_->Valid() && cursor_->Key() == key && cursor_->Recno() < recno_)
    r = cursor_->Next();
  return r == r4eof || !cursor_->Valid() ? 3 : 1;
}

int Data4::Skip(long count) {
  Settle();
  Leave();
  if (count == 0) return recno_ != 0 && Load(recno_) ? r4success : r4eof;
  if (selected_ < 0) {
    // A table only grows while it is open: the header is read again only for
    // a skip past the records known, where another process may have appended.
    const int64_t from = recno_ != 0 ? recno_ : int64_t{dbf_->RecordCount()} + 1;  // at the end: from past the last
    int64_t target = from + count;
    if (target < 1 || (target > dbf_->CachedCount() && target > dbf_->RecordCount()) ||
        !LoadInWalk(static_cast<uint32_t>(target), count > 0)) {
      NoRecord();
      return r4eof;
    }
    return r4success;
  }
  if (recno_ == 0 && count > 0) return r4eof;
  if (!ReadLockIndex()) return r4eof;
  int r = r4success;
  long steps = count > 0 ? count : -count;
  if (recno_ == 0) {
    r = cursor_->Last();
    --steps;
  } else {
    int pos = Reposition();
    if (count > 0) {
      if (pos == 1) --steps;
      if (pos == 3) r = r4eof;
    } else if (pos == 3) {
      r = cursor_->Last();
      --steps;
    }
  }
  for (; steps > 0 && r == r4success; --steps) r = count > 0 ? cursor_->Next() : cursor_->Prev();
  r = FromCursor(r);
  UnlockIndex();
  return r;
}

bool Data4::SeekKeyOfText(std::string_view utf8, std::string &key, bool &longer) const {
  longer = false;
  if (selected_ < 0) return false;
  const CdxTagInfo &info = tags_[selected_].info;
  switch (info.keyType) {
    case 'C': {
      std::string bytes = Utf8ToFile(utf8, dbf_->CodePage());
      if (bytes.size() > info.keyLen) {
        longer = !AllBlank(std::string_view(bytes).substr(info.keyLen));
        bytes.resize(info.keyLen);
      }
      key = EncodeCharKey(bytes, info.keyLen);
      return true;
    }
    case 'L': {
      size_t i = utf8.find_first_not_of(' ');
      char c = i == std::string_view::npos ? 'F' : utf8[i];
      key = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? "T" : "F";
      return true;
    }
    case 'N':
      key = EncodeNumericKey(ParseNumberPrefix(utf8));
      return true;
    case 'D': {
      std::string_view t = utf8;
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
      int64_t jdn = 0;
      if (!t.empty() && !ParseYmd(t, jdn)) jdn = 0;
      key = EncodeDateKey(jdn);
      return true;
    }
    default:
      return false;
  }
}

bool Data4::SeekKeyOfNumber(double value, std::string &key) const {
  if (selected_ < 0) return false;
  const CdxTagInfo &info = tags_[selected_].info;
  switch (info.keyType) {
    case 'N': key = EncodeNumericKey(value); return true;
    case 'D': key = EncodeDateKey(JdnOfDouble(std::round(value))); return true;
    case 'L': key = value != 0 ? "T" : "F"; return true;
    default: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, value);
      key = EncodeCharKey(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), info.keyLen);
      return true;
    }
  }
}

int Data4::Seek(const std::string &key, bool longer) {
  topAsked_ = false;
  Leave();
  if (selected_ < 0) {
    SetError("seek without a selected tag");
    NoRecord();
    return r4eof;
  }
  if (!ReadLockIndex()) {
    NoRecord();
    return r4eof;
  }
  int r = cursor_->Seek(key);
  if (longer && (r == r4success || r == r4after)) {
    // The search key sorts after every entry equal to its first keyLen bytes.
    if (tags_[selected_].info.descending) {
      r = r4after;
    } else {
      while (r == r4success && cursor_->Valid() && cursor_->Key() == key) r = cursor_->Next();
      if (r == r4success) r = r4after;
    }
  }
  r = FromCursor(r);
  UnlockIndex();
  return r;
}

int Data4::SeekNext(const std::string &key, bool longer) {
  Settle();
  Leave();
  if (selected_ < 0 || recno_ == 0 || longer || Key() != key) return Seek(key, longer);
  if (!ReadLockIndex()) {
    NoRecord();
    return r4eof;
  }
  int pos = Reposition();
  int r = pos == 0 ? cursor_->Next() : pos == 1 ? r4success : r4eof;
  r = FromCursor(r);
  UnlockIndex();
  if (r == r4eof) return r4eof;
  return Key() == key ? r4success : r4after;
}

bool Data4::StepInTag() {
  Settle();
  Leave();
  if (selected_ < 0 || recno_ == 0) return false;
  if (!ReadLockIndex()) return false;
  int pos = Reposition();
  int r = pos == 0 ? cursor_->Next() : pos == 1 ? r4success : r4eof;
  r = FromCursor(r);
  UnlockIndex();
  return r == r4success;
}

bool Data4::IndexEntry(const TagState &tag, const std::string &key, uint32_t recno, bool insert, std::string &err) {
  // A UNIQUE tag keeps the first record of a key; the index layer sees to it.
  if (insert) return cdx_->Insert(tag.info.name, key, recno, err);
  std::string ignored;
  if (!cdx_->Remove(tag.info.name, key, recno, ignored))
    LogEngineError(dbf_->Path() + ": tag " + tag.info.name + " lacked the entry of record " + std::to_string(recno));
  return true;
}

bool Data4::Writable(std::string &err) const {
  if (dbf_->ReadOnly()) {
    err = dbf_->Path() + " is read-only";
    return false;
  }
  if (cdx_ && cdx_->ReadOnly()) {
    err = dbf_->Path() + ": its index is read-only";
    return false;
  }
  return true;
}

bool Data4::Stage(std::string &err) {
  if (!Writable(err)) return false;
  if (!pending_) {
    stored_ = rec_;
    indexed_ = true;
    pending_ = true;
    AddPending(this, fileDev_, fileIno_);
  }
  return true;
}

const std::string &Data4::Key() {
  if (keyStale_) {
    keyStale_ = false;
    if (selected_ >= 0 && recno_ != 0) KeyFor(tags_[selected_], rec_, recno_, curKey_, true);
  }
  return curKey_;
}

// A record is written as the other programs write it: under its own lock
// (held already, or taken for the write, so that a lock on the record or on
// the whole table held elsewhere stops it) and, when the table has tags, under
// the index lock. Under both, the record as the file holds it is the one the
// tags hold; the old keys come from it, not from the copy read before, which
// another writer may have changed since.
// The keys change in memory first, then the record reaches the table, then
// the keys the index (one change, rolled back whole when it fails): a failure
// at any step leaves the table and the index as they were.
bool Data4::FlushRecord(std::string &err) {
  if (!pending_) return true;
  pending_ = false;
  DropPending(this);
  if (indexed_ && rec_ == stored_) {
    ReleaseAppendLock();
    return true;
  }
  const bool appended = !indexed_;  // the first values of an appended record
  // Unwritten, the buffer goes back to what the file holds, so that a later
  // write starts from the keys the index has; an appended record is taken back.
  auto unwritten = [&](const std::string &why) {
    err = dbf_->Path() + ": record " + std::to_string(recno_) + " not written: " + why;
    rec_ = stored_;
    if (appended) TakeBackAppend();
    keyStale_ = true;
    ReleaseAppendLock();
    return false;
  };
  const off_t recordLock = Scheme().Record(recno_);
  const bool autoLock = !HoldsRecord(recno_);
  if (autoLock && !LockByte(dbf_->Fd(), recordLock, true)) return unwritten("the record is locked by another program");
  if (autoLock) flushLock_ = recordLock;
  struct AutoUnlock {
    Data4 *self;
    bool on;
    ~AutoUnlock() {
      if (!on) return;
      UnlockByte(self->dbf_->Fd(), self->flushLock_);
      self->flushLock_ = -1;
    }
  } autoUnlock{this, autoLock};
  const bool indexed = cdx_ && !tags_.empty();
  if (indexed && !WriteLockIndex(err)) return unwritten(err);
  auto failed = [&](const std::string &why) {
    if (indexed) {
      cdx_->Abandon();
      UnlockIndex();
    }
    return unwritten(why);
  };
  if (indexed && indexed_) {
    std::string onFile;
    if (!dbf_->ReadRecord(recno_, onFile, err)) return failed(err);
    stored_ = std::move(onFile);
  }
  // Kept between writes, so that its memory and its keys' are reused.
  std::vector<KeyChange> &changes = changes_;
  changes.resize(tags_.size());
  size_t changed = 0;
  for (const TagState &t : tags_) {
    KeyChange &c = changes[changed];
    c.tag = &t;
    c.oldIn = indexed_ && KeyFor(t, stored_, recno_, c.oldKey);
    c.newIn = KeyFor(t, rec_, recno_, c.newKey);
    if (c.oldIn != c.newIn || c.oldKey != c.newKey) ++changed;
  }
  changes.resize(changed);
  if (indexed && !changes.empty() && !cdx_->PrepareChange(err)) return failed(err);
  for (const KeyChange &c : changes) {
    if (c.oldIn) IndexEntry(*c.tag, c.oldKey, recno_, false, err);
    if (c.newIn && !IndexEntry(*c.tag, c.newKey, recno_, true, err)) return failed(err);
  }
  if (rec_ != stored_ && !dbf_->WriteRecord(recno_, rec_, err)) {
    RestoreRecord();
    return failed(err);
  }
  CrashPoint("flush:record-written");
  if (indexed) {
    // A failed commit is taken back from the index's journal.
    if (!changes.empty() && !cdx_->Flush(err)) {
      RestoreRecord();
      UnlockIndex();
      return unwritten(err);
    }
    UnlockIndex();
  }
  if (appended) {
    KeepWrittenAppendLock();
  } else {
    ReleaseAppendLock();
  }
  return true;
}

// An appended record's first values are written: its lock may go now. It
// goes with the next append's header lock, by one call (an append after an
// append is the common case), or when the handle next leaves its record.
void Data4::KeepWrittenAppendLock() {
  if (appendLock_ != 0 && !locks_.count(appendLock_)) {
    writtenLock_ = appendLockOffset_;
    writtenRecno_ = appendLock_;
  }
  appendLock_ = 0;
}

void Data4::ReleaseWrittenLock() {
  if (writtenLock_ < 0) return;
  UnlockByte(dbf_->Fd(), writtenLock_);
  writtenLock_ = -1;
  writtenRecno_ = 0;
}

// Puts the record back as the file held it before this flush wrote it.
void Data4::RestoreRecord() {
  std::string err;
  if (!dbf_->WriteRecord(recno_, stored_, err))
    LogEngineError(dbf_->Path() + ": record " + std::to_string(recno_) + " could not be put back: " + err);
}

// An appended record whose first values did not reach the files is taken
// back when it is still the last record; otherwise it stays the deleted row
// the append wrote, which counts for nothing. Taken without the index lock,
// so that the header lock is never waited for under it.
void Data4::TakeBackAppend() {
  const off_t header = Scheme().Header();
  bool gone = false;
  std::string err;
  if (LockByte(dbf_->Fd(), header, true)) {
    gone = dbf_->TakeBackLast(recno_, err);
    UnlockByte(dbf_->Fd(), header);
  }
  if (!err.empty()) LogEngineError(err);
  if (gone) NoRecord();
}

void Data4::Leave(bool keepWrittenLock) {
  if (pending_) {
    std::string err;
    if (!FlushRecord(err)) {
      SetError(err);
      LogEngineError(err);
    }
  }
  if (!keepWrittenLock) ReleaseWrittenLock();
  FlushPeers();
}

// Another handle of the table in this process may hold a change this one is
// about to read past; it is written first, as if that handle had moved.
void Data4::FlushPeers() {
  if (gPendingCount.load(std::memory_order_relaxed) == 0) return;
  std::vector<Data4 *> peers;
  {
    std::lock_guard<std::mutex> lock(gPendingMutex);
    for (Data4 *d : gPending)
      if (d != this && d->fileDev_ == fileDev_ && d->fileIno_ == fileIno_) peers.push_back(d);
  }
  for (Data4 *d : peers) {
    std::string err;
    if (!d->FlushRecord(err)) {
      d->SetError(err);
      LogEngineError(err);
    }
  }
}

LockScheme Data4::Scheme() const {
  return LockScheme(dbf_->HasIndexFlag(), dbf_->HeaderLength(), dbf_->RecordLength());
}

void Data4::ReleaseAppendLock() {
  if (appendLock_ == 0) return;
  if (!locks_.count(appendLock_)) UnlockByte(dbf_->Fd(), appendLockOffset_);
  appendLock_ = 0;
}

bool Data4::AppendBlank(std::string &err, bool *busy) {
  if (busy) *busy = false;
  if (!Writable(err)) return false;
  Leave(true);
  // The record's keys will need the index: without its journal, or while its
  // tags wait for a check, nothing is appended.
  if (cdx_ && !tags_.empty()) {
    if (cdx_->StaleJournal() && !RepairIndex(err)) {
      ReleaseWrittenLock();
      return false;
    }
    if (!cdx_->PrepareChange(err)) {
      err = dbf_->Path() + ": " + err;
      ReleaseWrittenLock();
      return false;
    }
  }
  const LockScheme scheme = Scheme();
  if (!LockByte(dbf_->Fd(), scheme.Header(), true)) {
    err = dbf_->Path() + ": the table header is locked by another program";
    if (busy) *busy = true;
    ReleaseWrittenLock();
    return false;
  }
  // The header's lock and the last appended record's go by one call.
  auto unlockHeader = [&] {
    if (writtenLock_ < 0) return UnlockByte(dbf_->Fd(), scheme.Header());
    const off_t low = std::min(writtenLock_, scheme.Header()), high = std::max(writtenLock_, scheme.Header());
    std::vector<off_t> keep;
    for (auto [recno, at] : locks_) keep.push_back(at);
    if (appendLock_ != 0) keep.push_back(appendLockOffset_);
    UnlockRangeKeeping(dbf_->Fd(), low, high - low + 1, std::move(keep));
    writtenLock_ = -1;
    writtenRecno_ = 0;
  };
  // The new record is locked too, as the other programs lock it: a lock on
  // the whole table held elsewhere covers it and stops the append.
  uint64_t length = 0;
  const uint32_t count = dbf_->RecordCount(&length);
  const uint32_t next = count + 1;
  const off_t nextLock = scheme.Record(next);
  if (!locks_.count(next) && !LockByte(dbf_->Fd(), nextLock, true)) {
    unlockHeader();
    err = dbf_->Path() + ": the new record is locked by another program";
    if (busy) *busy = true;
    return false;
  }
  appendLock_ = next;
  appendLockOffset_ = nextLock;
  // The file holds the new record marked deleted until it is first left: a
  // process killed in between leaves a row that counts for nothing, never a
  // live blank one. Its keys go in then too, with its first values (listing
  // the blank record at once would double an append's index work); a kill in
  // that window leaves the deleted row unlisted, which RelistRecord mends.
  // The caller's record is blank and live; the record stays locked until then.
  const std::string blank = dbf_->BlankRecord();
  std::string reserved = blank;
  reserved[0] = '*';
  uint32_t n = 0;
  const bool ok = dbf_->AppendRecord(reserved, count, length, n, err);
  unlockHeader();
  if (!ok || n != next) ReleaseAppendLock();
  if (!ok) return false;
  CrashPoint("append:reserved");
  topAsked_ = false;  // the new record takes the place of the first
  recno_ = n;
  rec_ = blank;
  keyStale_ = true;
  stored_ = reserved;
  indexed_ = !cdx_ || tags_.empty();
  pending_ = true;
  AddPending(this, fileDev_, fileIno_);
  return true;
}

int Data4::Lock(uint32_t recno) {
  Settle();
  Leave();
  window_.Drop();  // what is read under a lock is read fresh
  if (locks_.count(recno)) return r4success;
  // A file open read-only takes no write lock: that is not somebody else's lock.
  std::string err;
  if (!Writable(err)) {
    SetError(err + " (record " + std::to_string(recno) + " cannot be written)");
    return -1;
  }
  const off_t at = Scheme().Record(recno);
  if (!LockByte(dbf_->Fd(), at, true)) {
    SetError(dbf_->Path() + ": record " + std::to_string(recno) + " is locked by another program");
    return r4locked;
  }
  locks_[recno] = at;
  if (recno == recno_ && recno_ != 0) {
    if (!Load(recno_)) return r4success;  // the lock holds; the move that follows reports the record
    keyStale_ = true;
  }
  return r4success;
}

bool Data4::UnlockAll() {
  if (!dbf_) return true;
  // A change made under the lock reaches the file before anybody else may take it.
  std::string err;
  const bool ok = FlushRecord(err);
  if (!ok) {
    SetError(err);
    LogEngineError(err);
  }
  ReleaseAppendLock();
  ReleaseWrittenLock();
  for (auto [recno, at] : locks_) UnlockByte(dbf_->Fd(), at);
  locks_.clear();
  return ok;
}

bool Data4::AddTag(const CdxTagInfo &def, std::string &err) {
  if (!FlushRecord(err)) return false;
  FlushPeers();  // the new tag is built from the records as the file has them
  if (FindTag(def.name) >= 0) {
    err = "tag " + def.name + " exists";
    return false;
  }
  if (def.name.empty() || def.name.size() > 10) {
    err = "bad tag name \"" + def.name + "\"";
    return false;
  }
  TagState t;
  t.info = def;
  for (char &c : t.info.name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  t.key = Expr::Compile(def.keyExpr, dbf_->Fields(), dbf_->CodePage(), err);
  if (!t.key) return false;
  t.info.keyType = KeyTypeOf(t.key->Type());
  t.info.keyLen = static_cast<uint16_t>(t.key->Width());
  if (t.info.keyLen < 1 || t.info.keyLen > 240) {
    err = "key of tag " + def.name + " is " + std::to_string(t.key->Width()) + " bytes long (1 to 240 allowed)";
    return false;
  }
  if (!def.forExpr.empty()) {
    t.filter = Expr::Compile(def.forExpr, dbf_->Fields(), dbf_->CodePage(), err);
    if (!t.filter) return false;
    if (t.filter->Type() != VType::L) {
      err = "FOR of tag " + def.name + " is not a logical expression";
      return false;
    }
  }
  if (!cdx_) {
    cdx_ = CdxFile::Create(SiblingPath(dbf_->Path(), "CDX"), err);
    if (!cdx_) return false;
  }
  if (!dbf_->SetIndexFlag(err)) return false;
  if (!WriteLockIndex(err)) return false;
  bool ok = cdx_->PrepareChange(err) && cdx_->AddTag(t.info, err);
  const uint32_t n = dbf_->RecordCount();
  std::string rec, key;
  for (uint32_t r = 1; ok && r <= n; ++r) {
    ok = dbf_->ReadRecord(r, rec, err);
    if (ok && KeyFor(t, rec, r, key)) ok = IndexEntry(t, key, r, true, err);
  }
  if (!ok) cdx_->Abandon();
  ok = ok && cdx_->Flush(err);
  UnlockIndex();
  if (ok) tags_.push_back(std::move(t));
  return ok;
}

// A kill may fall between a record's write and its keys' (an append, or a
// change of its keyed fields): the entries of the record are made again from
// the file, whatever the index held for it.
bool Data4::Relist(uint32_t recno, std::string &err) {
  Leave();
  if (!cdx_ || tags_.empty()) return true;
  std::string rec;
  if (recno > dbf_->RecordCount() || !dbf_->ReadRecord(recno, rec, err)) {
    if (err.empty()) err = "record " + std::to_string(recno) + " beyond the table's end";
    return false;
  }
  std::string blank = dbf_->BlankRecord();
  blank[0] = rec[0];
  if (!WriteLockIndex(err)) return false;
  bool ok = cdx_->PrepareChange(err);
  for (const TagState &t : tags_) {
    if (!ok) break;
    std::string key, blankKey, absent;
    const bool listed = KeyFor(t, rec, recno, key);
    if (KeyFor(t, blank, recno, blankKey) && blankKey != key) cdx_->Remove(t.info.name, blankKey, recno, absent);
    cdx_->Remove(t.info.name, key, recno, absent);
    if (listed && !cdx_->Insert(t.info.name, key, recno, err)) ok = false;
  }
  if (!ok) cdx_->Abandon();
  ok = ok && cdx_->Flush(err);
  UnlockIndex();
  if (recno_ == recno) Load(recno);
  return ok;
}

}  // namespace xbase
