// After another program wrote an index over a killed change of ours (its
// journal found stale, cdx_journal.h): the journal is not applied; every tag
// of the table is checked against the records, and a tag that disagrees is
// built again from them, all under the table's file lock (so that no writer
// is between a record and its keys) and the index's write lock, as one
// change of the index. Each step is logged with the table's path. Until it
// is done the handle reads the index as it is and writes nothing to it.
#include "platform/xbase/data4.h"
#include "platform/xbase/xb_text.h"

namespace xbase {

std::vector<off_t> Data4::HeldLocks() const {
  std::vector<off_t> held;
  for (auto [recno, at] : locks_) held.push_back(at);
  if (appendLock_ != 0) held.push_back(appendLockOffset_);
  if (flushLock_ >= 0) held.push_back(flushLock_);
  if (writtenLock_ >= 0) held.push_back(writtenLock_);
  return held;
}

bool Data4::RepairIndex(std::string &err) {
  const std::string table = dbf_->Path();
  if (!repairNoted_) {
    LogEngineNote(table + ": the journal " + cdx_->JournalPath() +
                  " of a killed change is not applied: another program has written the index since");
    repairNoted_ = true;
  }
  const LockScheme scheme = Scheme();
  const int fd = dbf_->Fd();
  const std::vector<off_t> held = HeldLocks();
  if (!LockRange(fd, scheme.FileStart(), scheme.FileLength())) {
    err = table + ": its tags wait for a check against the records under the table's file lock, which a lock of "
                  "another program stops";
    LogEngineNote(err);
    return false;
  }
  LogEngineNote(table + ": checking every tag against the records under the table's file lock");
  bool ok = LockByte(cdx_->Fd(), kHeaderLockOffset, true);
  if (!ok) err = "the index is locked by another program";
  ok = ok && (RefreshIndex(err, true) || (cdx_->HotJournal() && cdx_->Recover(err) && RefreshIndex(err, true)));
  std::vector<std::string> recs, rebuilt, known;
  ok = ok && ReadAllRecords(recs, err);
  for (const TagState &t : tags_) {
    known.push_back(t.info.name);
    std::string problem;
    if (!ok || CheckTag(t, recs, problem)) continue;
    LogEngineNote(table + ": " + problem + "; the tag is built again from the records");
    rebuilt.push_back(t.info.name);
  }
  if (ok && !rebuilt.empty()) {
    const size_t asked = rebuilt.size();
    ok = cdx_->ResetTags(rebuilt, known, err);
    for (size_t i = asked; ok && i < rebuilt.size(); ++i)
      LogEngineNote(table + ": tag " + rebuilt[i] + " cannot be walked; the tag is built again from the records");
    std::string key;
    for (const std::string &name : rebuilt) {
      const TagState &t = tags_[static_cast<size_t>(FindTag(name))];
      for (uint32_t r = 1; ok && r < recs.size(); ++r)
        if (KeyFor(t, recs[r], r, key)) ok = cdx_->Insert(name, key, r, err);
    }
  }
  ok = ok && cdx_->FinishRepair(err);
  if (!ok) cdx_->Abandon();
  UnlockIndex();
  UnlockRangeKeeping(fd, scheme.FileStart(), scheme.FileLength(), held);
  if (!ok) {
    err = table + ": the check of its tags failed: " + err;
    LogEngineError(err);
    return false;
  }
  std::string names;
  for (const std::string &name : rebuilt) names += (names.empty() ? "" : ", ") + name;
  LogEngineNote(table + ": every tag checked against the records: " +
                (rebuilt.empty() ? std::string("all agree") : "built again: " + names));
  return true;
}

}  // namespace xbase
