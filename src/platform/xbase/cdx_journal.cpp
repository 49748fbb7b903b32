#include "platform/xbase/cdx_journal.h"

#include "platform/xbase/cdx_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xbase::cdx {
namespace {

constexpr unsigned char kMagic[8] = {'x', 'b', 'C', 'D', 'X', 'j', 'r', 'n'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeader = 32, kRecord = 4 + 512;
constexpr size_t kMaxPages = 1u << 20;

void Put64(unsigned char *p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t Get64(const unsigned char *p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

// Word-wise multiply-xor: cheap, and a torn or stale tail changes it.
uint64_t Checksum(const unsigned char *p, size_t len) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
  auto mix = [&h](uint64_t w) { h = (h ^ w) * 0x100000001B3ull ^ (h >> 29); };
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    mix(w);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p + i, len - i);
  mix(tail);
  return h;
}

bool FullPwrite(int fd, const void *buf, size_t len, off_t off) {
  const auto *p = static_cast<const char *>(buf);
  while (len > 0) {
    ssize_t n = ::pwrite(fd, p, len, off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    off += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool FullPread(int fd, void *buf, size_t len, off_t off) {
  auto *p = static_cast<char *>(buf);
  while (len > 0) {
    ssize_t n = ::pread(fd, p, len, off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    off += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

std::string Failure(const std::string &what, const std::string &path) {
  return "cannot " + what + " index journal " + path + ": " + std::strerror(errno ? errno : EIO);
}

}  // namespace

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

bool Journal::Open(bool create, std::string &err) {
  if (fd_ >= 0 && (!create || !readOnly_)) return true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  readOnly_ = false;
  if (fd_ < 0 && !create && errno == EACCES) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    readOnly_ = true;
  }
  if (fd_ < 0) {
    if (create || errno != ENOENT) err = Failure("open", path_);
    return false;
  }
  return true;
}

bool Journal::Write(const std::vector<PageImage> &pages, uint64_t originalLength, std::string &err) {
  if (!Open(true, err)) return false;
  buf_.assign(kHeader + pages.size() * kRecord, 0);
  unsigned char *h = buf_.data();
  std::memcpy(h, kMagic, sizeof kMagic);
  Put32(h + 8, kVersion);
  Put32(h + 12, static_cast<uint32_t>(pages.size()));
  Put64(h + 16, originalLength);
  unsigned char *r = h + kHeader;
  for (const PageImage &p : pages) {
    Put32(r, p.offset);
    std::memcpy(r + 4, p.bytes, 512);
    r += kRecord;
  }
  Put64(h + 24, Checksum(buf_.data(), buf_.size()));
  if (!FullPwrite(fd_, buf_.data(), buf_.size(), 0)) {
    err = Failure("write", path_);
    return false;
  }
  return true;
}

bool Journal::Invalidate(std::string &err) {
  static const unsigned char zeros[sizeof kMagic] = {};
  if (fd_ < 0) return true;
  if (!FullPwrite(fd_, zeros, sizeof zeros, 0)) {
    err = Failure("commit", path_);
    return false;
  }
  return true;
}

bool Journal::ReadValid(std::vector<PageImage> &pages, uint64_t &originalLength) {
  std::string ignored;
  if (!Open(false, ignored)) return false;
  unsigned char h[kHeader];
  if (!FullPread(fd_, h, sizeof h, 0) || std::memcmp(h, kMagic, sizeof kMagic) != 0 || Get32(h + 8) != kVersion)
    return false;
  const uint32_t count = Get32(h + 12);
  if (count > kMaxPages) return false;
  buf_.resize(kHeader + count * kRecord);
  if (!FullPread(fd_, buf_.data(), buf_.size(), 0)) return false;
  const uint64_t sum = Get64(buf_.data() + 24);
  std::memset(buf_.data() + 24, 0, 8);
  if (Checksum(buf_.data(), buf_.size()) != sum) return false;
  originalLength = Get64(h + 16);
  pages.assign(count, PageImage{});
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char *r = buf_.data() + kHeader + i * kRecord;
    pages[i].offset = Get32(r);
    std::memcpy(pages[i].bytes, r + 4, 512);
  }
  return true;
}

bool Journal::Discard(std::string &err) {
  if (!Open(false, err)) return err.empty();
  return Invalidate(err);
}

bool Journal::HasValid() {
  std::vector<PageImage> pages;
  uint64_t length = 0;
  return ReadValid(pages, length);
}

bool RollBack(Journal &journal, int indexFd, bool &rolledBack, std::string &err) {
  std::vector<PageImage> pages;
  uint64_t length = 0;
  rolledBack = journal.ReadValid(pages, length);
  if (!rolledBack) return true;
  errno = 0;
  for (const PageImage &p : pages)
    if (!FullPwrite(indexFd, p.bytes, sizeof p.bytes, p.offset)) {
      err = Failure("roll back from", journal.Path());
      return false;
    }
  // Before-images may reach past the original end; the truncation cuts them too.
  if (::ftruncate(indexFd, static_cast<off_t>(length)) != 0) {
    err = Failure("roll back from", journal.Path());
    return false;
  }
  return journal.Invalidate(err);
}

}  // namespace xbase::cdx
