#pragma once
// The engine's table handle: a .DBF file, its production index and the tags'
// compiled expressions, the current record and the record locks held.
//
// The index lock: shared to read, exclusive for a change. A change reaches
// the index all or nothing against a kill (its journal, cdx_journal.h); a
// valid journal is met only by a lock holder after its writer was killed,
// and is rolled back at once under the exclusive lock (a shared holder
// upgrades within the lock wait, or the operation fails as a lock failure)
// when the index is still as the killed change left it. Otherwise another
// program has written since: the tags are checked against the records and
// mended (RepairIndex) before this handle writes to the index again.
//
// Every change makes the index's journal ready before it writes anything to
// the table or the index, so that a folder that refuses the journal refuses
// the change whole.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/cdx_index.h"
#include "platform/xbase/dbf_file.h"
#include "platform/xbase/dbf_window.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/xb_lock.h"

namespace xbase {

// Settings shared by the database handle and every table opened through it;
// tables keep them alive after CloseData.
struct EngineSettings {
  bool reportFieldNames = true;
  std::string lastError;
};

class Code4 {
public:
  std::shared_ptr<EngineSettings> settings = std::make_shared<EngineSettings>();
};

struct TagState {
  CdxTagInfo info;
  std::shared_ptr<const Expr> key;  // compiled once per layout (TableLayout::Compiled)
  std::shared_ptr<const Expr> filter;  // null without FOR
};

class Data4 {
public:
  static std::unique_ptr<Data4> Open(const std::string &hostPath, std::shared_ptr<EngineSettings> settings,
                                     std::string &err);
  ~Data4();

  DbfFile &Dbf() { return *dbf_; }
  EngineSettings &Settings() { return *settings_; }
  const std::vector<TagState> &Tags() const { return tags_; }
  int FindTag(std::string_view name) const;  // -1 when none
  bool SelectTag(int index);                 // -1: record order
  int SelectedTag() const { return selected_; }

  // The path mOpen was given within a hold, by which the hold finds the
  // table again; empty otherwise.
  const std::string &OpenedAs() const { return openedAs_; }
  void SetOpenedAs(std::string_view path) { openedAs_.assign(path); }
  // Before a table is kept open for its next open (a hold, table_access.h):
  // its record locks freed and nothing current, as a table just opened with
  // no tag selected. False when it cannot be kept (a change not written).
  bool ReadyToKeep();

  // mOpen's first record. Found by the first call that needs a current
  // record; a seek, top, bottom, go or append made first takes its place.
  void TopWhenAsked() { topAsked_ = true; }

  uint32_t Recno() {
    Settle();
    return recno_;
  }
  const std::string &Record() {
    Settle();
    return rec_;
  }

  // Moves; the results of d4seek & co.
  int Top();
  int Bottom();
  int Skip(long count);
  int Go(uint32_t recno);
  int Seek(const std::string &key, bool longerThanKey);
  int SeekNext(const std::string &key, bool longerThanKey);
  // The selected tag's key of a caller's seek value (text or number).
  bool SeekKeyOfText(std::string_view utf8, std::string &key, bool &longer) const;
  bool SeekKeyOfNumber(double value, std::string &key) const;
  const std::string &CurrentKey() {
    Settle();
    return Key();
  }
  bool StepInTag();  // moves to the next entry of the selected tag; false at the end

  // Changes the current record through edit, which changes the record it is
  // given only when it answers true. The change stays in the record
  // buffer (this handle reads it at once) and reaches the table and every tag
  // when the record is left: any move or seek, an append, a lock or unlock,
  // a close, or FlushRecord. Before this process's handles read the table,
  // they write the pending change of any other handle of the same table.
  template <class F>
  bool Modify(F edit, std::string &err) {
    Settle();
    if (recno_ == 0) {
      err = "no record is current";
      return false;
    }
    // A record a walk read ahead is changed as the file holds it now.
    if (!pending_ && fromWindow_ && !Load(recno_)) {
      err = "the record cannot be read again";
      return false;
    }
    if (!Stage(err)) return false;
    if (!edit(rec_, err)) return false;
    keyStale_ = true;
    return true;
  }
  // busy: the failure was a lock held by another program.
  bool AppendBlank(std::string &err, bool *busy = nullptr);
  // Writes the current record's pending change and its keys; true when none.
  bool FlushRecord(std::string &err);
  // Locks a record (re-reading it when it is the current one, so that a
  // change made elsewhere before the lock is not written over): r4success,
  // r4locked when another program holds it past the wait, -1 when the table
  // or its index is read-only.
  int Lock(uint32_t recno);
  // Writes the pending change, then frees every record lock; false when the
  // write failed (the locks are freed all the same).
  bool UnlockAll();

  bool AddTag(const CdxTagInfo &def, std::string &err);
  // After a stale journal of the index (data4_repair.cpp): every tag checked
  // against the records and those that disagree built again, under the
  // table's file lock.
  bool RepairIndex(std::string &err);
  // Rewrites the index with every tree packed as other writers pack it.
  bool PackIndex(std::string &err);
  // Every tag against the records (reads the whole table); false with the first fault.
  bool CheckTags(std::string &problem);
  // Every tag lists recno under its stored record's key (see RelistRecord).
  bool Relist(uint32_t recno, std::string &err);
  void SetError(const std::string &err) { settings_->lastError = err; }

private:
  Data4() = default;
  void Settle() {
    if (topAsked_) Top();
  }
  bool LoadTags(std::string &err);
  bool ReadAllRecords(std::vector<std::string> &recs, std::string &err);
  bool CheckTag(const TagState &t, const std::vector<std::string> &recs, std::string &problem);
  // The one-byte locks this handle holds on the table.
  std::vector<off_t> HeldLocks() const;
  bool Load(uint32_t recno);
  // A record of a walk in record order, through the read-ahead window.
  bool LoadInWalk(uint32_t recno, bool forward);
  void NoRecord();
  // Before a change of the current record: the record as stored is kept.
  bool Stage(std::string &err);
  // The selected tag's key of the current record; computed again after a change.
  const std::string &Key();
  // Whether a change may be written at all (the table and its index writable).
  bool Writable(std::string &err) const;
  void RestoreRecord();
  void TakeBackAppend();
  // Before a move: writes this handle's pending change and those of the other
  // handles of the table in this process; a failure is reported and logged.
  void Leave(bool keepWrittenLock = false);
  void FlushPeers();
  // The tag's key of rec; false when the FOR filter leaves the record out.
  bool KeyFor(const TagState &tag, const std::string &rec, uint32_t recno, std::string &key,
              bool ignoreFilter = false) const;
  bool IndexEntry(const TagState &tag, const std::string &key, uint32_t recno, bool insert, std::string &err);
  bool ReadLockIndex();
  bool WriteLockIndex(std::string &err);
  bool LockIndex(bool exclusive, std::string &err);
  bool RecoverIndex(bool exclusive, std::string &err);
  bool RefreshIndex(std::string &err, bool forWrite = false);
  bool SetKeyTypes(std::string &err);
  void UnlockIndex();
  LockScheme Scheme() const;
  // The lock of the record being written: held already, or taken for the write.
  bool HoldsRecord(uint32_t recno) const {
    return locks_.count(recno) || appendLock_ == recno || (writtenRecno_ == recno && recno != 0);
  }
  void ReleaseAppendLock();
  void KeepWrittenAppendLock();
  void ReleaseWrittenLock();
  int FromCursor(int r);
  int Reposition();

  std::shared_ptr<EngineSettings> settings_;
  std::unique_ptr<DbfFile> dbf_;
  std::unique_ptr<CdxFile> cdx_;
  std::vector<TagState> tags_;
  int selected_ = -1;
  std::unique_ptr<CdxCursor> cursor_;
  uint32_t recno_ = 0;
  std::string rec_;
  std::string curKey_;
  bool keyStale_ = false;  // rec_ changed since curKey_ was made
  std::map<uint32_t, off_t> locks_;  // record -> the byte locked for it
  // The record an append added, locked until its first values are written.
  uint32_t appendLock_ = 0;
  off_t appendLockOffset_ = 0;
  // The pending change: rec_ differs from stored_, the record as the table
  // and (when indexed_) the tags hold it. indexed_ is false after an append,
  // whose keys are all still to be added.
  bool pending_ = false;
  bool indexed_ = true;
  std::string stored_;
  uint64_t fileDev_ = 0, fileIno_ = 0;  // which table, for this process's other handles
  bool topAsked_ = false;
  std::string openedAs_;
  off_t flushLock_ = -1;  // the record lock a write took for itself, while held
  off_t writtenLock_ = -1;  // the lock of an appended record already written, still held
  uint32_t writtenRecno_ = 0;
  struct KeyChange {
    const TagState *tag = nullptr;
    bool oldIn = false, newIn = false;
    std::string oldKey, newKey;
  };
  std::vector<KeyChange> changes_;
  bool repairNoted_ = false;
  RecordWindow window_{0, 0};
  bool fromWindow_ = false;  // rec_ came from the window
};

}  // namespace xbase
