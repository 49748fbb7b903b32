#include "platform/xbase/cdx_pager.h"

#include "platform/xbase/cdx_bytes.h"
#include "platform/crash_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace xbase::cdx {
namespace {

// Enough for the upper levels of every tag and the hot leaves; a cached seek
// then touches no system call. Bounded per open file, as many tables are open
// at once; a miss costs one read of a page the system has cached.
constexpr size_t kMaxNodes = 1u << 17;
constexpr size_t kMaxBytes = 16u << 20;
constexpr uint32_t kOldFreeMark = 0xFF;
constexpr size_t kMaxKnown = 4096;  // pages whose file bytes are kept for the journal

std::string HexOffset(uint32_t off) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", off);
  return buf;
}

bool IsPage(uint64_t off, uint64_t size) { return off % kPageSize == 0 && off >= 2 * kPageSize && off + kPageSize <= size; }

}  // namespace

Pager::~Pager() {
  if (fd_ >= 0) ::close(fd_);
}

bool Pager::OpenFile(const std::string &path, bool readOnly, bool create, std::string &err) {
  path_ = path;
  readOnly_ = readOnly;
  journal_ = std::make_unique<Journal>(path);
  int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0 && !readOnly && !create && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    readOnly_ = true;
  }
  if (fd_ < 0) {
    err = "cannot open index " + path + ": " + std::strerror(errno);
    return false;
  }
  // A journal of an earlier file of this name must never be rolled into this one.
  if (create && !journal_->Discard(err)) return false;
  return StatSize(err);
}

bool Pager::StatSize(std::string &err) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    err = "cannot read the size of index " + path_ + ": " + std::strerror(errno);
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

bool Pager::ReadAt(uint64_t off, void *buf, size_t len, std::string &err) const {
  auto *p = static_cast<char *>(buf);
  while (len > 0) {
    ssize_t n = ::pread(fd_, p, len, static_cast<off_t>(off));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = "cannot read index " + path_ + (n < 0 ? std::string(": ") + std::strerror(errno) : ": file is truncated");
      return false;
    }
    p += n;
    off += static_cast<uint64_t>(n);
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool Pager::WriteAt(uint64_t off, const void *buf, size_t len, std::string &err) {
  if (readOnly_) {
    err = "index " + path_ + " is read-only";
    return false;
  }
  for (uint64_t page = off / kPageSize * kPageSize; page < off + len; page += kPageSize) known_.erase(page);
  return WriteRaw(off, buf, len, err);
}

bool Pager::WriteRaw(uint64_t off, const void *buf, size_t len, std::string &err) {
  const auto *p = static_cast<const char *>(buf);
  while (len > 0) {
    ssize_t n = ::pwrite(fd_, p, len, static_cast<off_t>(off));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = "cannot write index " + path_ + ": " + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    p += n;
    off += static_cast<uint64_t>(n);
    len -= static_cast<size_t>(n);
  }
  return true;
}

std::shared_ptr<Node> Pager::Get(uint32_t off, const KeyShape &shape, std::string &err) {
  if (NodeCache::Slot *s = cache_.Find(off)) {
    if (s->node->owner != shape.owner) {
      err = "index " + path_ + ": page " + HexOffset(off) + " is used by two trees";
      return nullptr;
    }
    s->referenced = true;
    return s->node;
  }
  auto node = std::make_shared<Node>();
  // Readers do not re-read the size on every refresh: a page that lies, or
  // points, past the size known here is tried once more against the file as
  // it is now.
  if (!ReadNode(off, shape, *node, err)) {
    if (!Regrow()) return nullptr;
    node = std::make_shared<Node>();
    if (!ReadNode(off, shape, *node, err)) return nullptr;
  }
  Admit(node);
  return node;
}

bool Pager::ReadNode(uint32_t off, const KeyShape &shape, Node &node, std::string &err) {
  if (!IsPage(off, size_)) {
    err = "index " + path_ + ": page pointer " + HexOffset(off) + " is outside the file";
    return false;
  }
  unsigned char page[kPageSize];
  if (!ReadAt(off, page, kPageSize, err)) return false;
  if (!DecodeNode(page, off, shape, size_, node, err)) {
    err = "index " + path_ + ": " + err;
    return false;
  }
  return true;
}

bool Pager::Regrow() {
  if (HasDirty()) return false;  // our own new pages are not in the file yet
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) <= size_) return false;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

std::shared_ptr<Node> Pager::Allocate(const KeyShape &shape, bool leaf, std::string &err) {
  uint32_t off = TakeFreePage();
  if (off == 0 && !AllocateBlock(1, off, err)) return nullptr;
  auto node = std::make_shared<Node>();
  node->offset = off;
  node->owner = shape.owner;
  node->keyLen = shape.keyLen;
  node->pad = shape.pad;
  node->leaf = leaf;
  node->reshaped = true;
  MarkDirty(*node);
  Admit(node);
  return node;
}

// The head of the free chain, or 0. A freed page holds the offset of the next
// one in its first four bytes (0 ends the chain); pages freed by earlier
// versions of this engine hold 0xFF there and the next offset at byte 4.
uint32_t Pager::TakeFreePage() {
  if (freeHead_ == 0 || freeHead_ == kNoPage) return 0;
  const uint32_t off = freeHead_;
  freeHead_ = 0;
  uint32_t next = 0;
  if (auto pending = pendingFree_.find(off); pending != pendingFree_.end()) {
    next = pending->second;
    pendingFree_.erase(pending);
  } else {
    unsigned char head[8];
    std::string ignored;
    // A page in use here, or taken before in this batch, means a broken
    // chain: it is abandoned, never followed.
    if (!IsPage(off, size_) || cache_.Find(off) || takenFree_.count(off) || !ReadAt(off, head, sizeof head, ignored))
      return 0;
    next = Get32(head);
    if (next == kOldFreeMark) next = Get32(head + 4);
  }
  takenFree_.insert(off);
  if (IsPage(next, size_) && !takenFree_.count(next)) freeHead_ = next;
  return off;
}

bool Pager::AllocateBlock(size_t pages, uint32_t &off, std::string &err) {
  uint64_t start = (size_ + kPageSize - 1) / kPageSize * kPageSize;
  if (start + pages * kPageSize >= 0xFFFFFFFFull) {
    err = "index " + path_ + " is full (4 GB)";
    return false;
  }
  off = static_cast<uint32_t>(start);
  size_ = start + pages * kPageSize;
  return true;
}

void Pager::Release(const std::shared_ptr<Node> &node) {
  NodeCache::Slot *s = cache_.Find(node->offset);
  if (s && s->node == node) cache_.Erase(*s);
  node->dirty = false;
  pendingFree_[node->offset] = freeHead_;
  takenFree_.erase(node->offset);  // free again: the chain may lead to it
  freeHead_ = node->offset;
}

void Pager::MarkDirty(Node &n) {
  n.dirty = true;
  if (!n.listed) {
    n.listed = true;
    dirtyList_.push_back(n.offset);
  }
}

bool Pager::WriteBack(std::string &err) { return Commit({}, err); }

// The bytes of one change, in the order they reach the file: the patches
// (the header with its counter comes first, so a reader that finds the
// counter unchanged knows that no page of a killed writer's change is there),
// then the nodes, then the freed pages.
bool Pager::Stage(const std::vector<Patch> &patches, std::vector<Staged> &out, std::string &err) {
  std::sort(dirtyList_.begin(), dirtyList_.end());
  dirtyList_.erase(std::unique(dirtyList_.begin(), dirtyList_.end()), dirtyList_.end());
  out.clear();
  out.reserve(patches.size() + dirtyList_.size() + pendingFree_.size());
  for (const Patch &p : patches) {
    Staged &w = out.emplace_back();
    w.offset = p.offset;
    w.length = p.length;
    std::memcpy(w.bytes, p.bytes, p.length);
  }
  for (uint32_t off : dirtyList_) {
    NodeCache::Slot *s = cache_.Find(off);
    if (!s || !s->node->dirty) continue;
    Node &n = *s->node;
    Staged &w = out.emplace_back();
    w.offset = n.offset;
    w.node = s->node.get();
    if (!n.reshaped) {  // links or root flag only: the entries stay as their writer encoded them
      EncodeNodeHeader(n, w.bytes);
      w.length = kInteriorHeader;
    } else if (EncodeNode(n, n.pad, w.bytes)) {
      w.length = kPageSize;
    } else {
      err = "index " + path_ + ": page " + HexOffset(n.offset) + " would overflow; not written";
      return false;
    }
  }
  // Freed pages in the form every FoxPro-family writer reads: zeros, with the
  // next free page's offset (0 at the end) in the first four bytes.
  for (auto [off, next] : pendingFree_) {
    Staged &w = out.emplace_back();
    w.offset = off;
    w.length = kPageSize;
    std::memset(w.bytes, 0, kPageSize);
    Put32(w.bytes, next == kNoPage ? 0 : next);
  }
  return true;
}

// The original bytes of every page the change writes over; pages past the
// file's end need none (the original length takes them back). Pages this
// handle wrote or journaled lately are known without a read.
bool Pager::BeforeImages(const std::vector<Staged> &writes, uint64_t length, std::vector<PageImage> &out,
                         std::string &err) {
  std::vector<uint32_t> pages;
  for (const Staged &w : writes) {
    const uint32_t page = w.offset / kPageSize * kPageSize;
    if (page < length) pages.push_back(page);
  }
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  out.assign(pages.size(), PageImage{});
  for (size_t i = 0; i < pages.size(); ++i) {
    PageImage &image = out[i];
    image.offset = pages[i];
    if (auto k = known_.find(pages[i]); k != known_.end()) {
      std::memcpy(image.bytes, k->second.data(), kPageSize);
      continue;
    }
    std::memset(image.bytes, 0, kPageSize);
    if (!ReadAt(pages[i], image.bytes, std::min<uint64_t>(kPageSize, length - pages[i]), err)) return false;
    if (length - pages[i] >= kPageSize) std::memcpy(known_[pages[i]].data(), image.bytes, kPageSize);
  }
  return true;
}

// Keeps known_ the file's bytes after a write of this handle.
void Pager::Learn(const Staged &w) {
  const uint32_t page = w.offset / kPageSize * kPageSize;
  auto k = known_.find(page);
  if (k != known_.end()) {
    std::memcpy(k->second.data() + (w.offset - page), w.bytes, w.length);
  } else if (w.length == kPageSize && known_.size() < kMaxKnown) {
    std::memcpy(known_[page].data(), w.bytes, kPageSize);
  }
}

bool Pager::Commit(const std::vector<Patch> &patches, std::string &err) {
  std::vector<Staged> writes;
  if (!Stage(patches, writes, err)) return false;
  // One write inside one page is not torn by a kill (the page cache takes it
  // whole): it needs no journal. Anything more is journaled first.
  const bool journaled = writes.size() > 1;
  if (journaled) {
    struct stat st {};
    std::vector<PageImage> images;
    if (::fstat(fd_, &st) != 0) {
      err = "cannot read the size of index " + path_ + ": " + std::strerror(errno);
      return false;
    }
    if (!BeforeImages(writes, static_cast<uint64_t>(st.st_size), images, err) ||
        !journal_->Write(images, static_cast<uint64_t>(st.st_size), err))
      return false;
    platform::CrashPoint("cdx:journal-written");
  }
  for (const Staged &w : writes) {
    if (!WriteRaw(w.offset, w.bytes, w.length, err)) return Abandon(journaled);
    platform::CrashPoint("cdx:page-written");
    Learn(w);
  }
  if (journaled && !journal_->Invalidate(err)) return Abandon(true);
  for (const Staged &w : writes)
    if (w.node) w.node->dirty = w.node->reshaped = false;
  for (uint32_t off : dirtyList_)
    if (NodeCache::Slot *s = cache_.Find(off)) s->node->listed = false;
  dirtyList_.clear();
  pendingFree_.clear();
  takenFree_.clear();
  return true;
}

// A change that failed half-way is taken back from its journal, and every
// cached node forgotten; the caller reloads.
bool Pager::Abandon(bool journaled) {
  if (journaled) {
    bool rolledBack = false;
    std::string ignored;
    RollBack(*journal_, fd_, rolledBack, ignored);
  }
  Drop();
  return false;
}

bool Pager::RecoverHot(bool &rolledBack, std::string &err) {
  if (readOnly_ && journal_->HasValid()) {
    err = "index " + path_ + " was left half-written by a killed process and is open read-only";
    return false;
  }
  if (!RollBack(*journal_, fd_, rolledBack, err)) return false;
  if (rolledBack) Drop();
  return StatSize(err);
}

bool Pager::HotJournal() { return journal_->HasValid(); }

void Pager::Drop(const void *owner) {
  cache_.ForEach([&](NodeCache::Slot &s) {
    if (!owner || s.node->owner == owner) cache_.Erase(s);
  });
  if (!owner) {
    known_.clear();  // another process may have written
    dirtyList_.clear();
    pendingFree_.clear();
    takenFree_.clear();
  }
}

void Pager::Admit(const std::shared_ptr<Node> &n) {
  Evict();
  cache_.Put(n);
}

void Pager::Evict() {
  // Held nodes are skipped, never waited for; so are dirty ones: a page is
  // written only inside a journaled change.
  for (int attempts = 0; attempts < 16 && (cache_.Count() >= kMaxNodes || cache_.Bytes() > kMaxBytes); ++attempts) {
    NodeCache::Slot *victim =
        cache_.NextVictim(4096, [](NodeCache::Slot &s) { return s.node.use_count() == 1 && !s.node->dirty; });
    if (!victim) return;
    cache_.Erase(*victim);
  }
}

}  // namespace xbase::cdx
