#include "platform/xbase/cdx_pager.h"

#include "platform/xbase/cdx_bytes.h"
#include "platform/xbase/xb_io.h"
#include "platform/crash_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

bool OpenIndexFile(const std::string &path, bool &readOnly, bool create, int &fd, std::string &err) {
  int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
  fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0 && !readOnly && !create && IsReadOnlyError(errno)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    readOnly = true;
  }
  if (fd < 0) {
    err = "cannot open index " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool Pager::OpenFile(const std::string &path, bool readOnly, bool create, std::string &err) {
  int fd = -1;
  if (!OpenIndexFile(path, readOnly, create, fd, err)) return false;
  AttachFile(fd, path, readOnly, 0);
  if (!StatSize(err)) return false;
  // A journal of an earlier file of this name must never be rolled into this one.
  return !create || journal_->Discard(err);
}

void Pager::AttachFile(int fd, const std::string &path, bool readOnly, uint64_t length) {
  fd_ = fd;
  path_ = path;
  readOnly_ = readOnly;
  journal_ = std::make_unique<Journal>(path);
  size_ = length;
  lengthFresh_ = !HasDirty();
  freshLength_ = length;
}

int Pager::DetachFile() {
  const int fd = fd_;
  fd_ = -1;
  CloseFile();
  return fd;
}

void Pager::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  journal_.reset();
  lengthFresh_ = false;
}

bool Pager::StatSize(std::string &err) {
  lengthFresh_ = false;
  if (!FileLength(fd_, size_)) {
    err = "cannot read the size of index " + path_ + ": " + SystemReason(errno);
    return false;
  }
  lengthFresh_ = !HasDirty();
  freshLength_ = size_;
  return true;
}

bool Pager::PrepareChange(std::string &err) {
  if (readOnly_) {
    err = "index " + path_ + " is read-only";
    return false;
  }
  return !JournalEnabled() || journal_->Prepare(err);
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
  for (uint64_t page = off / kPageSize * kPageSize; page < off + len; page += kPageSize)
    images_.Forget(static_cast<uint32_t>(page));
  lengthFresh_ = false;
  return WriteRaw(off, buf, len, err);
}

bool Pager::WriteRaw(uint64_t off, const void *buf, size_t len, std::string &err) {
  const auto *p = static_cast<const char *>(buf);
  while (len > 0) {
    ssize_t n = ::pwrite(fd_, p, len, static_cast<off_t>(off));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = "cannot write index " + path_ + ": " + SystemReason(n < 0 ? errno : ENOSPC);
      return false;
    }
    p += n;
    off += static_cast<uint64_t>(n);
    len -= static_cast<size_t>(n);
  }
  return true;
}

// Whole pages each: a kill leaves every page of the run old or new.
bool Pager::WriteRun(size_t first, size_t count, std::string &err) {
  constexpr size_t kMaxIov = 64;
  if (count == 1) return WriteRaw(staged_[first].offset, staged_[first].bytes, kPageSize, err);
  while (count > 0) {
    iovec iov[kMaxIov];
    const size_t n = std::min(count, kMaxIov);
    for (size_t k = 0; k < n; ++k) iov[k] = {staged_[first + k].bytes, kPageSize};
    const ssize_t wrote = ::pwritev(fd_, iov, static_cast<int>(n), static_cast<off_t>(staged_[first].offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      err = "cannot write index " + path_ + ": " + SystemReason(wrote < 0 ? errno : ENOSPC);
      return false;
    }
    const size_t done = static_cast<size_t>(wrote) / kPageSize, part = static_cast<size_t>(wrote) % kPageSize;
    if (part != 0) {  // a short write: the rest of that page on its own
      const Staged &w = staged_[first + done];
      if (!WriteRaw(w.offset + part, w.bytes + part, kPageSize - part, err)) return false;
    }
    const size_t step = done + (part != 0 ? 1 : 0);
    first += step;
    count -= step;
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
  auto node = SpareNode();
  // Readers do not re-read the size on every refresh: a page that lies, or
  // points, past the size known here is tried once more against the file as
  // it is now.
  if (!ReadNode(off, shape, *node, err)) {
    if (!Regrow()) return nullptr;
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
  images_.Put(off, page);
  if (!DecodeNode(page, off, shape, size_, node, err, images_.Active())) {
    err = "index " + path_ + ": " + err;
    return false;
  }
  return true;
}

bool Pager::Regrow() {
  if (HasDirty()) return false;  // our own new pages are not in the file yet
  uint64_t length = 0;
  if (!FileLength(fd_, length) || length <= size_) return false;
  size_ = length;
  lengthFresh_ = false;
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
    std::string ignored;
    // A page in use here, or taken before in this batch, means a broken
    // chain: it is abandoned, never followed.
    if (!IsPage(off, size_) || cache_.Find(off) || takenFree_.count(off) || !FreeLink(off, next, ignored)) return 0;
  }
  takenFree_.insert(off);
  if (IsPage(next, size_) && !takenFree_.count(next)) freeHead_ = next;
  return off;
}

bool Pager::FreeLink(uint32_t off, uint32_t &next, std::string &err) const {
  unsigned char head[8];
  if (!ReadAt(off, head, sizeof head, err)) return false;
  next = Get32(head);
  if (next == kOldFreeMark) next = Get32(head + 4);
  return true;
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

void Pager::Move(const std::shared_ptr<Node> &node, uint32_t to) {
  NodeCache::Slot *s = cache_.Find(node->offset);
  if (s && s->node == node) cache_.Erase(*s);
  pendingFree_[node->offset] = freeHead_;
  takenFree_.erase(node->offset);
  freeHead_ = node->offset;
  node->offset = to;
  node->listed = false;
  node->reshaped = true;  // the new page holds nothing of it yet
  cache_.Put(node);
  MarkDirty(*node);
}

void Pager::MarkDirty(Node &n) {
  n.dirty = true;
  if (!n.listed) {
    n.listed = true;
    dirtyList_.push_back(n.offset);
  }
}

bool Pager::WriteBack(std::string &err) { return Commit({}, false, err); }

// The file's bytes of a page inside the length (zeros past it), known or read.
bool Pager::OriginalPage(uint32_t page, uint64_t length, unsigned char *out, std::string &err) {
  if (page >= length) {
    std::memset(out, 0, kPageSize);
    return true;
  }
  if (const unsigned char *known = images_.Find(page)) {
    std::memcpy(out, known, kPageSize);
    return true;
  }
  std::memset(out, 0, kPageSize);
  if (!ReadAt(page, out, std::min<uint64_t>(kPageSize, length - page), err)) return false;
  if (length - page >= kPageSize) images_.Put(page, out);
  return true;
}

// The pages of one change as they will be, in the order they reach the file
// (ascending: the header with its counter comes first, so a reader that finds
// the counter unchanged knows that no page of a killed writer's change is
// there). Each page starts from the file's bytes; the patches, the nodes and
// the freed pages of the change are laid over it.
bool Pager::Stage(const std::vector<Patch> &patches, uint64_t length, std::string &err) {
  std::vector<Piece> &pieces = pieces_;
  pieces.clear();
  pieces.reserve(patches.size() + dirtyList_.size() + pendingFree_.size());
  uint32_t order = 0;
  for (uint32_t i = 0; i < patches.size(); ++i) pieces.push_back({patches[i].offset / kPageSize * kPageSize, order++, 0, i});
  std::sort(dirtyList_.begin(), dirtyList_.end());
  dirtyList_.erase(std::unique(dirtyList_.begin(), dirtyList_.end()), dirtyList_.end());
  for (uint32_t off : dirtyList_) {
    NodeCache::Slot *slot = cache_.Find(off);
    if (slot && slot->node->dirty) pieces.push_back({off, order++, 1, off});
  }
  for (auto [off, next] : pendingFree_) pieces.push_back({off, order++, 2, next});
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece &a, const Piece &b) { return a.page != b.page ? a.page < b.page : a.order < b.order; });
  staged_.clear();
  for (const Piece &piece : pieces) {
    if (staged_.empty() || staged_.back().offset != piece.page) {
      Staged &w = staged_.emplace_back();
      w.offset = piece.page;
      // A page a node or a freed page fills whole starts from nothing.
      const bool whole = piece.kind == 2 || (piece.kind == 1 && cache_.Find(piece.index)->node->reshaped);
      if (!whole && !OriginalPage(piece.page, length, w.bytes, err)) return false;
    }
    Staged &w = staged_.back();
    if (piece.kind == 0) {
      const Patch &p = patches[piece.index];
      std::memcpy(w.bytes + (p.offset - piece.page), p.bytes, p.length);
    } else if (piece.kind == 1) {
      Node &n = *cache_.Find(piece.index)->node;
      w.node = &n;
      if (!n.reshaped) {  // links or root flag only: the entries stay as their writer encoded them
        EncodeNodeHeader(n, w.bytes);
      } else if (!EncodeNode(n, n.pad, w.bytes)) {
        err = "index " + path_ + ": page " + HexOffset(n.offset) + " would overflow; not written";
        return false;
      }
    } else {
      // Freed pages in the form every FoxPro-family writer reads: zeros, with
      // the next free page's offset (0 at the end) in the first four bytes.
      std::memset(w.bytes, 0, kPageSize);
      Put32(w.bytes, piece.index == kNoPage ? 0 : piece.index);
    }
  }
  return true;
}

bool Pager::Commit(const std::vector<Patch> &patches, bool repair, std::string &err) {
  if (stale_ && !repair) {
    err = "index " + path_ + ": its tags are to be checked against the table first (a stale journal)";
    Drop();
    return false;
  }
  uint64_t length = freshLength_;
  if (!lengthFresh_ && !FileLength(fd_, length)) {
    err = "cannot read the size of index " + path_ + ": " + SystemReason(errno);
    Drop();
    return false;
  }
  lengthFresh_ = false;
  images_.Activate();
  if (!Stage(patches, length, err)) {
    Drop();
    return false;
  }
  // One page is not torn by a kill (the page cache takes a page's write
  // whole): it needs no journal. Anything more is journaled first.
  const bool journaled = staged_.size() > 1 && JournalEnabled();
  if (journaled) {
    JournalRecord &r = record_;
    r.originalLength = r.finalLength = length;
    r.repair = repair;
    r.before.clear();
    r.beforeSums.clear();
    r.added.clear();
    r.addedSums.clear();
    for (const Staged &w : staged_) {
      const uint64_t sum = PageChecksum(w.bytes);
      if (w.offset < length) {
        PageImage &image = r.before.emplace_back();
        image.offset = w.offset;
        if (!OriginalPage(w.offset, length, image.bytes, err)) return Abandon(false);
        r.beforeSums.push_back(sum);
      } else {
        r.added.push_back(w.offset);
        r.addedSums.push_back(sum);
        r.finalLength = std::max<uint64_t>(r.finalLength, uint64_t{w.offset} + kPageSize);
      }
    }
    if (!journal_->Write(r, err)) return Abandon(false);
    platform::CrashPoint("cdx:journal-written");
  }
  for (size_t i = 0, run = 1; i < staged_.size(); i += run) {
    for (run = 1; i + run < staged_.size() && staged_[i + run].offset == staged_[i].offset + run * kPageSize; ++run) {
    }
    if (!WriteRun(i, run, err)) return Abandon(journaled);
    for (size_t k = i; k < i + run; ++k) {
      platform::CrashPoint("cdx:page-written");
      images_.Put(staged_[k].offset, staged_[k].bytes);
    }
  }
  if (journaled && !journal_->Invalidate(err)) return Abandon(true);
  for (const Staged &w : staged_)
    if (w.node) w.node->dirty = w.node->reshaped = false;
  for (uint32_t off : dirtyList_)
    if (NodeCache::Slot *s = cache_.Find(off)) s->node->listed = false;
  dirtyList_.clear();
  pendingFree_.clear();
  takenFree_.clear();
  if (repair) stale_ = false;
  return true;
}

// A change that failed half-way is taken back from its journal, and every
// cached node forgotten; the caller reloads.
bool Pager::Abandon(bool journaled) {
  if (journaled) {
    std::string ignored;
    PutBack(*journal_, record_, fd_, ignored);
  }
  Drop();
  return false;
}

bool Pager::RecoverHot(Verdict &verdict, std::string &err) {
  verdict = Verdict::None;
  if (!JournalEnabled()) return true;
  if (readOnly_ && HotJournal()) {
    err = "index " + path_ + " was left half-written by a killed process and is read-only";
    return false;
  }
  uint64_t sum = 0;
  if (!Recover(*journal_, fd_, verdict, sum, err)) return false;
  if (verdict == Verdict::Stale) {
    stale_ = true;
    staleSum_ = sum;
  }
  if (verdict != Verdict::None) Drop();
  return StatSize(err);
}

bool Pager::HotJournal() {
  JournalRecord r;
  if (!journal_->ReadValid(r)) return false;
  return !(stale_ && r.sum == staleSum_);
}

bool Pager::ClearStale(bool discard, std::string &err) {
  if (!stale_) return true;
  if (discard && !(journal_->Prepare(err) && journal_->Invalidate(err))) return false;
  stale_ = false;
  return true;
}

void Pager::ReplaceFreeChain(uint32_t head, const std::map<uint32_t, uint32_t> &links) {
  freeHead_ = head;
  takenFree_.clear();
  for (auto [page, next] : links) pendingFree_[page] = next;
}

void Pager::Drop(const void *owner) {
  cache_.ForEach([&](NodeCache::Slot &s) {
    if (!owner || s.node->owner == owner) cache_.Erase(s);
  });
  if (!owner) {
    lengthFresh_ = false;
    images_.Clear();  // another process may have written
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
    std::shared_ptr<Node> gone = victim->node;
    cache_.Erase(*victim);
    if (spare_.size() < kSpareNodes) spare_.push_back(std::move(gone));
  }
}

// A node for a page read: one an eviction let go, with its buffers, or new.
std::shared_ptr<Node> Pager::SpareNode() {
  if (spare_.empty()) return std::make_shared<Node>();
  std::shared_ptr<Node> n = std::move(spare_.back());
  spare_.pop_back();
  return n;
}

}  // namespace xbase::cdx
