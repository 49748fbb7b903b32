#pragma once
// The file under a compound index: positioned reads and writes, a bounded
// cache of decoded nodes written back on demand, page allocation and the
// free-page chain. Nodes in use are held by shared_ptr; the cache never
// evicts a node somebody still holds.
//
// What reaches the file (all under the index's write lock):
// - One change (a flush) reaches the file all or nothing against a kill of
//   the process: before the first page is written over, the original bytes
//   of every page it overwrites and the file's length go to the journal
//   (cdx_journal.h); the journal's invalidation is the commit point. The
//   window: from the journal's write to its invalidation the file may hold
//   part of the change, and only then; whoever takes the index lock next and
//   finds the journal valid rolls it back (RecoverHot). The header with its
//   counter is the change's first write, so a lock holder that finds the
//   counter unchanged need not look at the journal. A change that is one
//   write inside one page has no journal: a kill does not tear it. Nothing
//   is synced: a power cut is not covered.
// - Dirty nodes are never written on eviction, only in a change; the cache
//   may outgrow its bound for as long as one change lasts.
// - A page is never written over its 512 bytes. A node whose entries changed
//   is encoded in our sharing while that fits, else in the denser sharing
//   other writers use; the tree splits nodes that do not fit ours, so a page
//   that fits neither is refused with an error, never written. A node whose
//   entries did not change (only its links or root flag) gets only its first
//   12 bytes written: the entries keep the encoding their writer chose.
// - A freed page is written as other FoxPro-family writers write and read
//   it: zeros, with the next free page's offset in its first four bytes, 0
//   at the end of the chain; the header's free pointer (offset 4) names the
//   first. The chain is followed the same way, and abandoned (never followed
//   further) at a page that is outside the file, in use here, or met twice.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/xbase/cdx_cache.h"
#include "platform/xbase/cdx_journal.h"
#include "platform/xbase/cdx_node.h"

namespace xbase::cdx {

class Pager {
public:
  Pager() = default;
  Pager(const Pager &) = delete;
  Pager &operator=(const Pager &) = delete;
  ~Pager();

  bool OpenFile(const std::string &path, bool readOnly, bool create, std::string &err);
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
  // Contiguous pages at the end of the file (tag headers).
  bool AllocateBlock(size_t pages, uint32_t &off, std::string &err);

  uint32_t FreeHead() const { return freeHead_; }
  void SetFreeHead(uint32_t head) { freeHead_ = head; }

  bool HasDirty() const { return !dirtyList_.empty() || !pendingFree_.empty(); }
  // A few bytes written with the change (header fields, tag roots).
  struct Patch {
    uint32_t offset = 0;
    uint32_t length = 0;
    unsigned char bytes[8] = {};
  };
  // Writes every dirty node and freed page, and patches first, as one change.
  bool Commit(const std::vector<Patch> &patches, std::string &err);
  bool WriteBack(std::string &err);
  // A valid journal: the last writer was killed during a change.
  bool HotJournal();
  // Rolls a valid journal back and forgets the cache. Under the write lock.
  bool RecoverHot(bool &rolledBack, std::string &err);
  // Forgets every cached node (nothing may be dirty); owner null = all.
  void Drop(const void *owner = nullptr);
  // Every change to a cached node is announced here, so WriteBack finds it.
  void MarkDirty(Node &n);

private:
  uint32_t TakeFreePage();
  bool ReadNode(uint32_t off, const KeyShape &shape, Node &node, std::string &err);
  // Takes a larger size from the file system; false when it did not grow.
  bool Regrow();
  struct Staged {
    uint32_t offset = 0;
    uint32_t length = 0;
    Node *node = nullptr;
    unsigned char bytes[kPageSize];
  };
  bool Stage(const std::vector<Patch> &patches, std::vector<Staged> &out, std::string &err);
  bool BeforeImages(const std::vector<Staged> &writes, uint64_t length, std::vector<PageImage> &out,
                    std::string &err);
  void Learn(const Staged &w);
  bool WriteRaw(uint64_t off, const void *buf, size_t len, std::string &err);
  bool Abandon(bool journaled);
  void Admit(const std::shared_ptr<Node> &n);
  void Evict();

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
  // The file's bytes of pages this handle wrote or journaled since the last
  // Drop(): before-images without a read. Another process's write always
  // comes with a Drop() (Refresh reloads).
  std::unordered_map<uint32_t, std::array<unsigned char, kPageSize>> known_;
};

}  // namespace xbase::cdx
