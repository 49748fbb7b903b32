#include "platform/xbase/cdx_pager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace xbase::cdx {
namespace {

// Enough for the upper levels of every tag and the hot leaves; a cached seek
// then touches no system call.
constexpr size_t kMaxNodes = 4096;
constexpr size_t kMaxBytes = 32u << 20;
constexpr uint16_t kFreeAttr = 0xFF;

bool IsPage(uint64_t off, uint64_t size) { return off % kPageSize == 0 && off >= 2 * kPageSize && off + kPageSize <= size; }

}  // namespace

Pager::~Pager() {
  if (fd_ >= 0) ::close(fd_);
}

bool Pager::OpenFile(const std::string &path, bool readOnly, bool create, std::string &err) {
  path_ = path;
  readOnly_ = readOnly;
  int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) {
    err = "cannot open index " + path + ": " + std::strerror(errno);
    return false;
  }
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
    err = "index " + path_ + " is open read-only";
    return false;
  }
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
  auto it = cache_.find(off);
  if (it != cache_.end()) {
    if (it->second.node->owner != shape.owner) {
      err = "index " + path_ + ": page " + std::to_string(off) + " is used by two trees";
      return nullptr;
    }
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.node;
  }
  if (!IsPage(off, size_)) {
    err = "index " + path_ + ": page pointer " + std::to_string(off) + " is outside the file";
    return nullptr;
  }
  unsigned char page[kPageSize];
  if (!ReadAt(off, page, kPageSize, err)) return nullptr;
  auto node = std::make_shared<Node>();
  if (!DecodeNode(page, off, shape, size_, *node, err)) {
    err = "index " + path_ + ": " + err;
    return nullptr;
  }
  Admit(node);
  return node;
}

std::shared_ptr<Node> Pager::Allocate(const KeyShape &shape, bool leaf, std::string &err) {
  uint32_t off = 0;
  if (freeHead_ != 0 && freeHead_ != kNoPage) {
    auto pending = pendingFree_.find(freeHead_);
    unsigned char head[8];
    std::string ignored;
    if (pending != pendingFree_.end()) {
      off = freeHead_;
      freeHead_ = pending->second;
      pendingFree_.erase(pending);
    } else if (IsPage(freeHead_, size_) && !cache_.count(freeHead_) && ReadAt(freeHead_, head, sizeof head, ignored) &&
               (head[0] | head[1] << 8) == kFreeAttr) {
      off = freeHead_;
      uint32_t next = head[4] | head[5] << 8 | head[6] << 16 | static_cast<uint32_t>(head[7]) << 24;
      freeHead_ = IsPage(next, size_) ? next : 0;
    } else {
      freeHead_ = 0;  // a broken chain is abandoned, never followed
    }
  }
  if (off == 0 && !AllocateBlock(1, off, err)) return nullptr;
  auto node = std::make_shared<Node>();
  node->offset = off;
  node->owner = shape.owner;
  node->keyLen = shape.keyLen;
  node->pad = shape.pad;
  node->leaf = leaf;
  MarkDirty(*node);
  Admit(node);
  return node;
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
  auto it = cache_.find(node->offset);
  if (it != cache_.end() && it->second.node == node) {
    bytes_ -= it->second.charge;
    lru_.erase(it->second.lru);
    cache_.erase(it);
  }
  node->dirty = false;
  pendingFree_[node->offset] = freeHead_;
  freeHead_ = node->offset;
}

void Pager::MarkDirty(Node &n) {
  n.dirty = true;
  if (!n.listed) {
    n.listed = true;
    dirtyList_.push_back(n.offset);
  }
}

bool Pager::WriteNode(Node &n, std::string &err) {
  unsigned char page[kPageSize];
  EncodeNode(n, n.pad, page);
  if (!WriteAt(n.offset, page, kPageSize, err)) return false;
  n.dirty = false;
  return true;
}

bool Pager::WriteBack(std::string &err) {
  std::sort(dirtyList_.begin(), dirtyList_.end());
  dirtyList_.erase(std::unique(dirtyList_.begin(), dirtyList_.end()), dirtyList_.end());
  for (uint32_t off : dirtyList_) {
    auto it = cache_.find(off);
    if (it == cache_.end()) continue;
    Node &n = *it->second.node;
    if (n.dirty && !WriteNode(n, err)) return false;
    n.listed = false;
  }
  dirtyList_.clear();
  for (auto [off, next] : pendingFree_) {
    unsigned char page[kPageSize] = {};
    page[0] = kFreeAttr;
    for (int i = 0; i < 4; ++i) page[4 + i] = static_cast<unsigned char>(next >> (8 * i));
    if (!WriteAt(off, page, kPageSize, err)) return false;
  }
  pendingFree_.clear();
  if (!deferredErr_.empty()) {
    err = deferredErr_;
    deferredErr_.clear();
    return false;
  }
  return true;
}

void Pager::Drop(const void *owner) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (owner && it->second.node->owner != owner) {
      ++it;
      continue;
    }
    bytes_ -= it->second.charge;
    lru_.erase(it->second.lru);
    it = cache_.erase(it);
  }
  if (!owner) {
    dirtyList_.clear();
    pendingFree_.clear();
  }
}

void Pager::Admit(const std::shared_ptr<Node> &n) {
  Evict();
  lru_.push_front(n->offset);
  Slot &s = cache_[n->offset];
  if (s.node) {  // replaced (only on a damaged free chain): forget the old one
    bytes_ -= s.charge;
    lru_.erase(s.lru);
  }
  s.node = n;
  s.lru = lru_.begin();
  s.charge = std::max(n->Footprint(), size_t{kPageSize});
  bytes_ += s.charge;
}

void Pager::Evict() {
  size_t budget = 64;  // pinned nodes are skipped, never waited for
  auto it = lru_.end();
  while ((cache_.size() >= kMaxNodes || bytes_ > kMaxBytes) && it != lru_.begin() && budget-- > 0) {
    --it;
    auto cit = cache_.find(*it);
    Slot &s = cit->second;
    if (s.node.use_count() > 1) continue;
    if (s.node->dirty) {
      std::string e;
      if (!WriteNode(*s.node, e)) {
        if (deferredErr_.empty()) deferredErr_ = e;
        continue;
      }
    }
    bytes_ -= s.charge;
    it = lru_.erase(it);
    cache_.erase(cit);
  }
}

}  // namespace xbase::cdx
