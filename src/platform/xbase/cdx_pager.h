#pragma once
// The file under a compound index: positioned reads and writes, a bounded
// cache of decoded nodes written back on demand, page allocation and the
// free-page chain. Nodes in use are held by shared_ptr; the cache never
// evicts a node somebody still holds.
//
// What reaches the file (all under the index's write lock):
// - One change (a flush) reaches the file all or nothing against a kill of
//   the process: every page it touches is written once, whole, so that at
//   any instant a page holds its old bytes or its new ones; before the first
//   is written, the old bytes of every page, the checksums of the new ones
//   and the file's length go to the journal (cdx_journal.h), whose
//   invalidation is the commit point. The window: from the journal's write
//   to its invalidation the file may hold part of the change, and only then;
//   whoever takes the index lock next and finds the journal valid rolls it
//   back (RecoverHot), when the index is still as the change left it. The
//   header with its counter is the change's first write (the lowest page),
//   so a lock holder that finds the counter unchanged need not look at the
//   journal. A change of one page has no journal: a kill does not tear it.
//   Pages of a change that lie one after another go out by one pwritev (a
//   kill leaves each of them old or new, as a 512-byte page never straddles
//   the system's pages). Nothing is synced: a power cut is not covered.
// - A journal found stale (another program wrote the index since) is left
//   as it is and no change is written over it until the tags have been
//   checked (Stale, ClearStale).
// - Dirty nodes are never written on eviction, only in a change; the cache
//   may outgrow its bound for as long as one change lasts.
// - A page is never written over its 512 bytes. A node whose entries changed
//   is encoded in our sharing while that fits, else in the denser sharing
//   other writers use; the tree splits nodes that do not fit ours, so a page
//   that fits neither is refused with an error, never written. A node whose
//   entries did not change (only its links or root flag) keeps the rest of
//   its page as the file holds it: the entries keep their writer's encoding.
// - A freed page is written as other FoxPro-family writers write and read
//   it: zeros, with the next free page's offset in its first four bytes, 0
//   at the end of the chain; the header's free pointer (offset 4) names the
//   first. The chain is followed the same way, and abandoned (never followed
//   further) at a page that is outside the file, in use here, or met twice.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/xbase/cdx_cache.h"
#include "platform/xbase/cdx_journal.h"
#include "platform/xbase/cdx_node.h"

namespace xbase::cdx {

// Whole pages by offset, direct-mapped: a lookup is one slot, and a page
// that lost its slot is read again.
class PageImages {
public:
  bool Active() const { return slots_ != nullptr; }
  void Activate() {
    if (!slots_) slots_.reset(new Slot[kSlots]);  // (the bytes are not cleared: empty slots have no key)
  }
  const unsigned char *Find(uint32_t off) const {
    if (!slots_) return nullptr;
    const Slot &s = slots_[(off / kPageSize) % kSlots];
    return s.key == off / kPageSize + 1 ? s.bytes : nullptr;
  }
  void Put(uint32_t off, const unsigned char *bytes) {
    if (!slots_) return;
    Slot &s = slots_[(off / kPageSize) % kSlots];
    s.key = off / kPageSize + 1;
    std::memcpy(s.bytes, bytes, kPageSize);
  }
  void Forget(uint32_t off) {
    if (!slots_) return;
    Slot &s = slots_[(off / kPageSize) % kSlots];
    if (s.key == off / kPageSize + 1) s.key = 0;
  }
  void Clear() {
    if (slots_)
      for (size_t i = 0; i < kSlots; ++i) slots_[i].key = 0;
  }

private:
  static constexpr size_t kSlots = 512;
  struct Slot {
    uint32_t key = 0;  // page number + 1; 0 empty
    unsigned char bytes[kPageSize];
  };
  std::unique_ptr<Slot[]> slots_;
};

// Opens an index file for reading and writing, or for reading alone when
// readOnly or when writing is refused (readOnly then set). create: made empty.
bool OpenIndexFile(const std::string &path, bool &readOnly, bool create, int &fd, std::string &err);

class Pager {
public:
  Pager() = default;
  Pager(const Pager &) = delete;
  Pager &operator=(const Pager &) = delete;
  ~Pager();

  bool OpenFile(const std::string &path, bool readOnly, bool create, std::string &err);
  // Takes an index file opened by the caller (OpenIndexFile) whose length is
  // known, so that a core kept from an earlier open goes on with its cache.
  void AttachFile(int fd, const std::string &path, bool readOnly, uint64_t length);
  // Closes the file and its journal; the cache stays (nothing may be dirty).
  void CloseFile();
  // Hands the attached file back, still open, and forgets it.
  int DetachFile();
  size_t CachedBytes() const { return cache_.Bytes(); }
  int Fd() const { return fd_; }
  bool ReadOnly() const { return readOnly_; }
  const std::string &Path() const { return path_; }
  // Logical size: pages handed out but not yet written count.
  uint64_t FileSize() const { return size_; }
  // Re-reads the size from the file system (after another process grew it).
  bool StatSize(std::string &err);

  bool ReadAt(uint64_t off, void *buf, size_t len, std::string &err) const;
  bool WriteAt(uint64_t off, const void *buf, size_t len, std::string &err);

  std::shared_ptr<Node> Get(uint32_t off, const KeyShape &shape, std::string &err);
  // A fresh, empty, dirty node on a reused or new page.
  std::shared_ptr<Node> Allocate(const KeyShape &shape, bool leaf, std::string &err);
  // Puts the node's page on the free chain.
  void Release(const std::shared_ptr<Node> &node);
  // The cached node of a page, or null (never reads).
  std::shared_ptr<Node> Cached(uint32_t off) {
    NodeCache::Slot *s = cache_.Find(off);
    return s ? s->node : nullptr;
  }
  // The node moves to page to (taken by AllocateBlock); its page goes on the
  // free chain. The caller mends the pointers to it.
  void Move(const std::shared_ptr<Node> &node, uint32_t to);
  // Contiguous pages at the end of the file (tag headers).
  bool AllocateBlock(size_t pages, uint32_t &off, std::string &err);

  uint32_t FreeHead() const { return freeHead_; }
  void SetFreeHead(uint32_t head) { freeHead_ = head; }

  bool HasDirty() const { return !dirtyList_.empty() || !pendingFree_.empty(); }
  size_t DirtyCount() const { return dirtyList_.size(); }
  // No free page to take: a new page grows the file.
  bool NoFreePage() const { return (freeHead_ == 0 || freeHead_ == kNoPage) && pendingFree_.empty(); }
  // Makes the journal ready before a change writes anything (a folder that
  // refuses it refuses the change). Nothing when journals are off.
  bool PrepareChange(std::string &err);
  // A few bytes written with the change (header fields, tag roots).
  struct Patch {
    uint32_t offset = 0;
    uint32_t length = 0;
    unsigned char bytes[8] = {};
  };
  // Writes every dirty node and freed page, and patches first, as one
  // change. repair: the change is a check of the tags (cdx_journal.h).
  bool Commit(const std::vector<Patch> &patches, bool repair, std::string &err);
  bool WriteBack(std::string &err);
  // A valid journal other than one found stale: the last writer was killed
  // during a change.
  bool HotJournal();
  // Under the write lock: rolls a valid journal back when the index is as
  // its change left it, else marks it stale; forgets the cache either way.
  bool RecoverHot(Verdict &verdict, std::string &err);
  bool Stale() const { return stale_; }
  const std::string &JournalPath() const { return journal_->Path(); }
  // The tags were checked: the stale journal may be written over. discard:
  // invalidate it now (the check wrote nothing).
  bool ClearStale(bool discard, std::string &err);
  // The next page of the free chain after off, as its page says.
  bool FreeLink(uint32_t off, uint32_t &next, std::string &err) const;
  // A new free chain: its head, and the pages whose next link is written.
  void ReplaceFreeChain(uint32_t head, const std::map<uint32_t, uint32_t> &links);
  // Forgets every cached node (nothing may be dirty); owner null = all.
  void Drop(const void *owner = nullptr);
  // Every change to a cached node is announced here, so WriteBack finds it.
  void MarkDirty(Node &n);

private:
  uint32_t TakeFreePage();
  bool ReadNode(uint32_t off, const KeyShape &shape, Node &node, std::string &err);
  // Takes a larger size from the file system; false when it did not grow.
  bool Regrow();
  // One page as the change leaves it, and the node written there.
  struct Staged {
    uint32_t offset = 0;
    Node *node = nullptr;
    unsigned char bytes[kPageSize];
  };
  bool Stage(const std::vector<Patch> &patches, uint64_t length, std::string &err);
  bool OriginalPage(uint32_t page, uint64_t length, unsigned char *out, std::string &err);
  bool WriteRaw(uint64_t off, const void *buf, size_t len, std::string &err);
  // Staged pages [first, first + count), one after another in the file, by one write.
  bool WriteRun(size_t first, size_t count, std::string &err);
  bool Abandon(bool journaled);
  void Admit(const std::shared_ptr<Node> &n);
  void Evict();
  std::shared_ptr<Node> SpareNode();
  // Evicted nodes kept for the next reads, so that a cache at its bound does
  // not allocate and free the buffers of a node for every page it reads.
  static constexpr size_t kSpareNodes = 32;
  std::vector<std::shared_ptr<Node>> spare_;

  int fd_ = -1;
  bool readOnly_ = false;
  std::string path_;
  uint64_t size_ = 0;
  uint32_t freeHead_ = 0;
  NodeCache cache_;
  std::vector<uint32_t> dirtyList_;
  std::map<uint32_t, uint32_t> pendingFree_;  // freed page -> next on the chain
  std::set<uint32_t> takenFree_;              // taken from the chain since the last write-back
  std::unique_ptr<Journal> journal_;
  bool stale_ = false;
  // The file's length as StatSize read it under the write lock: a change that
  // follows takes it for its original length (used once).
  bool lengthFresh_ = false;
  uint64_t freshLength_ = 0;
  uint64_t staleSum_ = 0;
  struct Piece {
    uint32_t page;
    uint32_t order;
    int kind;  // 0 patch, 1 node, 2 freed page
    uint32_t index;
  };
  std::vector<Piece> pieces_;
  std::vector<Staged> staged_;
  JournalRecord record_;
  // The file's bytes of pages this handle read or wrote since the last
  // Drop(), so that a change has its before-images without a read; made at
  // the first change. Another process's write always comes with a Drop()
  // (Refresh reloads).
  PageImages images_;
};

}  // namespace xbase::cdx
