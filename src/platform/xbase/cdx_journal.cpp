#include "platform/xbase/cdx_journal.h"

#include "platform/xbase/cdx_bytes.h"
#include "platform/xbase/xb_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace xbase::cdx {
namespace {

constexpr unsigned char kMagic[8] = {'x', 'b', 'C', 'D', 'X', 'j', 'r', 'n'};
constexpr uint32_t kVersion = 2;
constexpr size_t kHeader = 48, kBeforeRecord = 4 + 8 + 512, kAddedRecord = 4 + 8;
constexpr size_t kMaxPages = 1u << 20;
constexpr uint32_t kFlagRepair = 1;

std::atomic<bool> gEnabled{true};

void Put64(unsigned char *p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t Get64(const unsigned char *p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

uint64_t Word(const unsigned char *p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

uint64_t Mix(uint64_t h, uint64_t w) {
  h ^= w * 0xFF51AFD7ED558CCDull;
  return (h << 31 | h >> 33) * 0xC4CEB9FE1A85EC53ull;
}

// Four lanes of one multiply a word, mixed well at the end: cheap enough to
// run over every page a change writes, and a torn or stale tail changes it.
uint64_t Checksum(const unsigned char *p, size_t len) {
  constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  uint64_t a = len, b = len + 1, c = len + 2, d = len + 3;
  size_t i = 0;
  for (; i + 32 <= len; i += 32) {
    a = (a ^ Word(p + i)) * kOdd;
    b = (b ^ Word(p + i + 8)) * kOdd;
    c = (c ^ Word(p + i + 16)) * kOdd;
    d = (d ^ Word(p + i + 24)) * kOdd;
  }
  for (; i + 8 <= len; i += 8) a = Mix(a, Word(p + i));
  uint64_t tail = 0;
  std::memcpy(&tail, p + i, len - i);
  return Mix(Mix(Mix(Mix(a, tail), b), c), d);
}

std::string Failure(const std::string &what, const std::string &path, int e) {
  std::string reason = SystemReason(e);
  if (IsReadOnlyError(e)) reason = "read-only (" + reason + ")";
  return "cannot " + what + " the index journal " + path + ": " + reason;
}

bool AllZero(const unsigned char *p, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Whether the index is as the journal's killed change left it: every page
// it names holds what it held before or what the change wrote, and the file
// is no shorter than before nor longer than the change makes it.
bool AsLeft(const JournalRecord &r, int fd) {
  uint64_t size = 0;
  if (!FileLength(fd, size) || size < r.originalLength || size > r.finalLength) return false;
  unsigned char page[512];
  for (size_t i = 0; i < r.before.size(); ++i) {
    if (!PreadAll(fd, page, sizeof page, r.before[i].offset)) return false;
    if (std::memcmp(page, r.before[i].bytes, sizeof page) != 0 && PageChecksum(page) != r.beforeSums[i]) return false;
  }
  for (size_t i = 0; i < r.added.size(); ++i) {
    const uint64_t off = r.added[i];
    if (off >= size) continue;  // not written yet
    if (off + sizeof page > size || !PreadAll(fd, page, sizeof page, static_cast<off_t>(off))) return false;
    if (!AllZero(page, sizeof page) && PageChecksum(page) != r.addedSums[i]) return false;
  }
  return true;
}

}  // namespace

uint64_t PageChecksum(const unsigned char *page) { return Checksum(page, 512); }

void SetJournalEnabled(bool on) { gEnabled = on; }
bool JournalEnabled() { return gEnabled; }

// A kept journal longer than this (the images of a large change) is cut
// back by its last user.
constexpr off_t kKeptBytes = 64 * 1024;

bool Journal::Prepare(std::string &err) {
  if (fd_ >= 0) return true;
  // Somebody may remove the file between our open and our lock: then the
  // file named so is a new one, or none.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      err = Failure("make", path_, errno);
      return false;
    }
    struct stat st {};
    if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &st) != 0) {
      err = Failure("lock", path_, errno);
      ::close(fd);
      return false;
    }
    if (st.st_nlink > 0) {
      fd_ = fd;
      return true;
    }
    ::close(fd);
  }
  err = Failure("make", path_, EAGAIN);
  return false;
}

bool Journal::Write(JournalRecord &r, std::string &err) {
  if (!Prepare(err)) return false;
  // Every byte is written below (no zeroing of the whole buffer first).
  buf_.resize(kHeader + r.before.size() * kBeforeRecord + r.added.size() * kAddedRecord);
  unsigned char *h = buf_.data();
  std::memcpy(h, kMagic, sizeof kMagic);
  Put64(h + 24, 0);
  Put32(h + 8, kVersion);
  Put32(h + 12, static_cast<uint32_t>(r.before.size()));
  Put64(h + 16, r.originalLength);
  Put64(h + 32, r.finalLength);
  Put32(h + 40, static_cast<uint32_t>(r.added.size()));
  Put32(h + 44, r.repair ? kFlagRepair : 0);
  unsigned char *p = h + kHeader;
  for (size_t i = 0; i < r.before.size(); ++i, p += kBeforeRecord) {
    Put32(p, r.before[i].offset);
    Put64(p + 4, r.beforeSums[i]);
    std::memcpy(p + 12, r.before[i].bytes, 512);
  }
  for (size_t i = 0; i < r.added.size(); ++i, p += kAddedRecord) {
    Put32(p, r.added[i]);
    Put64(p + 4, r.addedSums[i]);
  }
  r.sum = Checksum(buf_.data(), buf_.size());
  Put64(h + 24, r.sum);
  if (!PwriteAll(fd_, buf_.data(), buf_.size(), 0)) {
    err = Failure("write", path_, errno);
    return false;
  }
  return true;
}

bool Journal::Invalidate(std::string &err) {
  static const unsigned char zeros[sizeof kMagic] = {};
  if (fd_ < 0) return true;
  if (!PwriteAll(fd_, zeros, sizeof zeros, 0)) {
    err = Failure("commit", path_, errno);
    return false;
  }
  return true;
}

bool Journal::ReadFrom(int fd, JournalRecord &r) {
  r = JournalRecord{};
  unsigned char h[kHeader];
  if (!PreadAll(fd, h, 12, 0) || std::memcmp(h, kMagic, sizeof kMagic) != 0) return false;
  if (Get32(h + 8) != kVersion) {
    r.unknownVersion = true;
    return true;
  }
  if (!PreadAll(fd, h, sizeof h, 0)) return false;
  const uint32_t count = Get32(h + 12), added = Get32(h + 40);
  if (count > kMaxPages || added > kMaxPages) return false;
  buf_.resize(kHeader + count * kBeforeRecord + added * kAddedRecord);
  if (!PreadAll(fd, buf_.data(), buf_.size(), 0)) return false;
  r.sum = Get64(buf_.data() + 24);
  std::memset(buf_.data() + 24, 0, 8);
  if (Checksum(buf_.data(), buf_.size()) != r.sum) return false;
  r.originalLength = Get64(h + 16);
  r.finalLength = Get64(h + 32);
  r.repair = (Get32(h + 44) & kFlagRepair) != 0;
  r.before.assign(count, PageImage{});
  r.beforeSums.resize(count);
  const unsigned char *p = buf_.data() + kHeader;
  for (uint32_t i = 0; i < count; ++i, p += kBeforeRecord) {
    r.before[i].offset = Get32(p);
    r.beforeSums[i] = Get64(p + 4);
    std::memcpy(r.before[i].bytes, p + 12, 512);
  }
  r.added.resize(added);
  r.addedSums.resize(added);
  for (uint32_t i = 0; i < added; ++i, p += kAddedRecord) {
    r.added[i] = Get32(p);
    r.addedSums[i] = Get64(p + 4);
  }
  return true;
}

bool Journal::ReadValid(JournalRecord &r) {
  if (!JournalEnabled()) return false;
  if (fd_ >= 0) return ReadFrom(fd_, r);
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool valid = ReadFrom(fd, r);
  ::close(fd);
  return valid;
}

bool Journal::HasValid() {
  JournalRecord r;
  return ReadValid(r);
}

void Journal::Close() {
  if (fd_ < 0) return;
  // Alone on it (no other shared lock) and it holds no killed change: the
  // images of a large change need not stay on disk.
  struct stat mine {};
  JournalRecord r;
  if (::fstat(fd_, &mine) == 0 && mine.st_size > kKeptBytes && ::flock(fd_, LOCK_EX | LOCK_NB) == 0 &&
      !ReadFrom(fd_, r))
    (void)!::ftruncate(fd_, 0);
  ::close(fd_);
  fd_ = -1;
}

bool Journal::Discard(std::string &err) {
  if (!HasValid()) return true;
  return Prepare(err) && Invalidate(err);
}

namespace {
bool WriteBefores(Journal &journal, const JournalRecord &r, int indexFd, std::string &err) {
  for (const PageImage &p : r.before)
    if (!PwriteAll(indexFd, p.bytes, sizeof p.bytes, p.offset)) {
      err = Failure("roll back from", journal.Path(), errno);
      return false;
    }
  // Pages past the original end go with the truncation.
  if (::ftruncate(indexFd, static_cast<off_t>(r.originalLength)) != 0) {
    err = Failure("roll back from", journal.Path(), errno);
    return false;
  }
  return true;
}
}  // namespace

bool PutBack(Journal &journal, const JournalRecord &r, int indexFd, std::string &err) {
  return WriteBefores(journal, r, indexFd, err) && journal.Invalidate(err);
}

bool Recover(Journal &journal, int indexFd, Verdict &verdict, uint64_t &sum, std::string &err) {
  verdict = Verdict::None;
  JournalRecord r;
  if (!journal.ReadValid(r)) return true;
  sum = r.sum;
  if (r.unknownVersion || !AsLeft(r, indexFd)) {
    verdict = Verdict::Stale;
    return true;
  }
  if (!journal.Prepare(err) || !WriteBefores(journal, r, indexFd, err)) return false;
  // A check of the tags killed half-way is still to be done: the journal
  // stays, and says so to the next one too.
  if (r.repair) {
    verdict = Verdict::Stale;
    return true;
  }
  verdict = Verdict::RolledBack;
  return journal.Invalidate(err);
}

}  // namespace xbase::cdx
