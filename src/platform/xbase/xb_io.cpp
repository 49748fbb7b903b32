/*
 * Reads, writes and measures open files by descriptor, and derives the path of a file that sits
 * beside a table. The transfer loops take explicit offsets and run until all bytes have moved or a
 * call fails, leaving the reason in errno for the two errno helpers to interpret. Sibling lookups
 * first build a name from the table's path and then hand it to the host-path resolver.
 */
#include "platform/xbase/xb_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/host_path.h"

namespace xbase {

bool PreadAll(int fd, void *buf, size_t n, off_t off) {
  auto *p = static_cast<char *>(buf);
  while (n > 0) {
    ssize_t r = pread(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    // pread sets no errno at end of file, so a short read gets one here; bytes already copied stay
    // in buf.
    if (r <= 0) {
      if (r == 0) errno = EIO;
      return false;
    }
    p += r, n -= static_cast<size_t>(r), off += r;
  }
  return true;
}

bool PwriteAll(int fd, const void *buf, size_t n, off_t off) {
  auto *p = static_cast<const char *>(buf);
  while (n > 0) {
    ssize_t r = pwrite(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = ENOSPC;
      return false;
    }
    p += r, n -= static_cast<size_t>(r), off += r;
  }
  return true;
}

bool FileLength(int fd, uint64_t &length) {
  // This moves the descriptor's offset to the end, which pread and pwrite neither use nor change.
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return false;
  length = static_cast<uint64_t>(end);
  return true;
}

bool FileIdentity(int fd, uint64_t &dev, uint64_t &ino, uint64_t &length, ChangeTime *changed) {
  struct statx st {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_SIZE | (changed ? STATX_CTIME : 0), &st) != 0) return false;
  // statx can succeed without filling every requested field; the mask tells whether the change
  // time was supplied.
  if (changed && !(st.stx_mask & STATX_CTIME)) return false;
  dev = makedev(st.stx_dev_major, st.stx_dev_minor);
  ino = st.stx_ino;
  length = st.stx_size;
  if (changed) *changed = {st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec};
  return true;
}

std::string SystemReason(int e) { return std::strerror(e != 0 ? e : EIO); }

bool IsReadOnlyError(int e) { return e == EACCES || e == EROFS || e == EPERM; }

bool FileExistsAt(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The sibling's name as the table's folder would spell it for a new file.
std::string SiblingName(const std::string &tablePath, const char *ext) {
  const size_t slash = tablePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string base = tablePath;
  std::string tableExt;
  const size_t dot = base.rfind('.');
  // A dot in a folder name is no extension: /a.b/ship with CDX gives /a.b/ship.CDX.
  if (dot != std::string::npos && dot >= nameStart) {
    tableExt = base.substr(dot + 1);
    base.resize(dot);
  }
  std::string wantExt = ext;
  // The first letter of the table's extension decides for all: ship.dbf gives ship.cdx, while
  // ship.Dbf or a bare name keeps ext as passed.
  if (!tableExt.empty() && std::islower(static_cast<unsigned char>(tableExt[0])))
    for (char &c : wantExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base + "." + wantExt;
}

}  // namespace

std::string SiblingPath(const std::string &tablePath, const char *ext) {
  return platform::ResolveHostPath(SiblingName(tablePath, ext));
}

platform::HostFile SiblingFile(const std::string &tablePath, const char *ext) {
  return platform::FindHostFile(SiblingName(tablePath, ext));
}

}  // namespace xbase
