// CdxFile: the public face of an open compound index.
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_stamp.h"
#include "platform/xbase/cdx_core.h"
#include "platform/xbase/cdx_index.h"
#include "platform/xbase/cdx_shelf.h"
#include "platform/xbase/xb_io.h"
#include "platform/xbase/xb_lock.h"

namespace xbase {
namespace {

using cdx::Core;
using cdx::TagState;
using cdx::Tree;
using cdx::Verdict;

// What is cached stands for the file while its change time stays the
// same: only when that time was already old when read (a time of this
// very tick could come again with a change, or with a file made anew under
// the same inode).
void Verify(Core &core, const ChangeTime &changed, const timespec &before) {
  core.verified = platform::StampSettled({static_cast<time_t>(changed.sec), static_cast<long>(changed.nsec)}, before);
  core.verifiedTime = changed;
}

class CdxFileImpl final : public CdxFile {
public:
  CdxFileImpl(std::shared_ptr<Core> core, const cdx::FileId &id) : core_(std::move(core)), id_(id) {}
  ~CdxFileImpl() override {
    std::string ignored;
    core_->Flush(ignored);  // callers flush under their lock; this only saves a forgotten batch
    // Kept for the next open of the file when nothing else holds it (a cursor).
    if (id_.ino != 0 && core_.use_count() == 1 && core_->Settled()) {
      core_->pager.CloseFile();
      cdx::Shelve(id_, std::move(core_));
    }
  }

  std::vector<CdxTagInfo> Tags() const override {
    std::vector<CdxTagInfo> out;
    for (auto &t : core_->tags)
      if (!t->gone) out.push_back(t->info);
    return out;
  }

  bool AddTag(const CdxTagInfo &info, std::string &err) override { return core_->AddTag(info, err); }

  bool SetKeyType(std::string_view tag, char keyType, std::string &err) override {
    TagState *t = Lookup(tag, err);
    if (!t) return false;
    char pad = keyType == 'C' ? ' ' : '\0';
    t->info.keyType = keyType;
    if (t->tree.shape.pad == pad) return true;
    // Cached nodes were unpacked with the other pad: write them, then forget them.
    if (core_->pager.HasDirty() && !core_->pager.WriteBack(err)) return false;
    core_->pager.Drop(t);
    t->tree.shape.pad = pad;
    ++t->generation;
    return true;
  }

  bool Insert(std::string_view tag, std::string_view key, uint32_t recno, std::string &err) override {
    TagState *t = Writable(tag, key, err);
    if (!t) return false;
    bool changed = false;
    bool ok = Tree(core_->pager, t->tree).Insert(key, recno, t->info.unique, changed, err);
    Changed(t, changed || !ok);
    return ok;
  }

  bool Remove(std::string_view tag, std::string_view key, uint32_t recno, std::string &err) override {
    TagState *t = Writable(tag, key, err);
    if (!t) return false;
    bool found = false;
    bool ok = Tree(core_->pager, t->tree).Remove(key, recno, found, err);
    Changed(t, found || !ok);
    if (ok && !found && !t->info.unique) {
      err = "index " + core_->pager.Path() + ": tag " + t->info.name + " has no entry for record " +
            std::to_string(recno);
      return false;
    }
    return ok;
  }

  std::unique_ptr<CdxCursor> Cursor(std::string_view tag) override {
    TagState *t = core_->Find(tag);
    return t ? cdx::MakeCursor(core_, t) : nullptr;
  }

  bool Flush(std::string &err) override {
    if (!core_->Flush(err)) return false;
    // Under the write lock (the caller's) the file is now as cached: its
    // change time says so at the next open.
    cdx::FileId id;
    uint64_t length = 0;
    ChangeTime changed;
    const timespec before = platform::CoarseNow();
    if (!core_->verified && FileIdentity(core_->pager.Fd(), id.dev, id.ino, length, &changed) &&
        length == core_->pager.FileSize())
      Verify(*core_, changed, before);
    return true;
  }
  void Abandon() override { core_->Abandon(); }
  bool PrepareChange(std::string &err) override { return core_->pager.PrepareChange(err); }
  bool StaleJournal() const override { return core_->pager.Stale(); }
  bool ResetTags(std::vector<std::string> &tags, const std::vector<std::string> &buildable,
                 std::string &err) override {
    return core_->ResetTags(tags, buildable, err);
  }
  bool FinishRepair(std::string &err) override {
    if (core_->changed || core_->pager.HasDirty()) return core_->Flush(err, true);
    return core_->pager.ClearStale(true, err);
  }
  const std::string &JournalPath() const override { return core_->pager.JournalPath(); }
  bool ReadOnly() const override { return core_->pager.ReadOnly(); }
  bool Refresh(std::string &err) override { return core_->Refresh(false, err); }
  bool RefreshForWrite(std::string &err) override { return core_->Refresh(true, err); }
  bool HotJournal() const override { return core_->hot; }
  bool Recover(std::string &err) override { return core_->Recover(err); }
  int Fd() const override { return core_->pager.Fd(); }
  bool WritePacked(const std::string &path, std::string &err) override {
    return (!core_->pager.HasDirty() || core_->Flush(err)) && cdx::WritePacked(*core_, path, err);
  }

private:
  TagState *Lookup(std::string_view tag, std::string &err) {
    TagState *t = core_->Find(tag);
    if (!t) err = "index " + core_->pager.Path() + ": no tag " + std::string(tag);
    return t;
  }

  TagState *Writable(std::string_view tag, std::string_view key, std::string &err) {
    TagState *t = Lookup(tag, err);
    if (!t) return nullptr;
    if (core_->pager.ReadOnly()) {
      err = "index " + core_->pager.Path() + " is open read-only";
      return nullptr;
    }
    if (key.size() != t->info.keyLen) {
      err = "index " + core_->pager.Path() + ": tag " + t->info.name + " takes keys of " +
            std::to_string(t->info.keyLen) + " bytes, not " + std::to_string(key.size());
      return nullptr;
    }
    return t;
  }

  void Changed(TagState *t, bool changed) {
    if (!changed) return;
    ++t->generation;
    core_->changed = true;
  }

  std::shared_ptr<Core> core_;
  cdx::FileId id_;  // of the file opened; none for a file made here
};

// At open the file is read under the index's shared lock when that is free
// at once, after a look at the journal: a change a killed writer left is
// rolled back first (or its journal found stale), and no change is under way
// while the file is read. With the lock held elsewhere (a change under way)
// the file is read without it, and the first Refresh under a lock looks at
// the journal again.
bool LoadAtOpen(Core &core, std::string &err) {
  const int fd = core.pager.Fd();
  const bool shared = TryLockByte(fd, kHeaderLockOffset, false);
  bool ok = true;
  if (core.pager.HotJournal()) {
    if (LockByte(fd, kHeaderLockOffset, true)) {
      Verdict verdict = Verdict::None;
      ok = core.pager.RecoverHot(verdict, err);
      if (shared) {
        LockByte(fd, kHeaderLockOffset, false);  // back to shared: never waits
      } else {
        UnlockByte(fd, kHeaderLockOffset);
      }
    } else {
      core.reload = true;
    }
  }
  ok = ok && core.Load(err);
  core.unchecked = !shared;
  if (shared) UnlockByte(fd, kHeaderLockOffset);
  return ok;
}

}  // namespace

// A core kept from an earlier open of the file goes on with its cache while
// the file's header says nobody wrote it since (cdx_shelf.h); else it is
// read afresh.
std::unique_ptr<CdxFile> CdxFile::Open(const std::string &path, bool readOnly, std::string &err) {
  int fd = -1;
  if (!cdx::OpenIndexFile(path, readOnly, false, fd, err)) return nullptr;
  cdx::FileId id;
  uint64_t length = 0;
  ChangeTime changed;
  const timespec before = platform::CoarseNow();
  if (!FileIdentity(fd, id.dev, id.ino, length, &changed)) {
    err = "cannot read the status of index " + path + ": " + SystemReason(errno);
    ::close(fd);
    return nullptr;
  }
  std::shared_ptr<Core> core = cdx::Unshelve(id);
  if (core) {
    core->pager.AttachFile(fd, path, readOnly, length);
    if (core->StillCurrent(changed)) return std::make_unique<CdxFileImpl>(std::move(core), id);
    // Nothing of a core that no longer stands for the file is taken on.
    fd = core->pager.DetachFile();
  }
  core = std::make_shared<Core>();
  core->pager.AttachFile(fd, path, readOnly, length);
  if (!LoadAtOpen(*core, err)) return nullptr;
  // Read after the time was taken: what is cached is at least as new.
  Verify(*core, changed, before);
  return std::make_unique<CdxFileImpl>(std::move(core), id);
}

std::unique_ptr<CdxFile> CdxFile::Create(const std::string &path, std::string &err) {
  auto core = std::make_shared<Core>();
  if (!core->pager.OpenFile(path, false, true, err) || !core->Format(err)) return nullptr;
  return std::make_unique<CdxFileImpl>(std::move(core), cdx::FileId{});
}

}  // namespace xbase
