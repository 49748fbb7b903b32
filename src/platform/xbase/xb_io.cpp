#include "platform/xbase/xb_io.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace xbase {

bool PreadAll(int fd, void *buf, size_t n, off_t off) {
  auto *p = static_cast<char *>(buf);
  while (n > 0) {
    ssize_t r = pread(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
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
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return false;
  length = static_cast<uint64_t>(end);
  return true;
}

std::string SystemReason(int e) { return std::strerror(e != 0 ? e : EIO); }

bool IsReadOnlyError(int e) { return e == EACCES || e == EROFS || e == EPERM; }

bool FileExistsAt(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SiblingPath(const std::string &tablePath, const char *ext) {
  const size_t slash = tablePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string base = tablePath;
  std::string tableExt;
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot >= nameStart) {
    tableExt = base.substr(dot + 1);
    base.resize(dot);
  }
  std::string wantExt = ext;
  if (!tableExt.empty() && std::islower(static_cast<unsigned char>(tableExt[0])))
    for (char &c : wantExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string exact = base + "." + wantExt;
  if (FileExistsAt(exact)) return exact;
  const std::string dir = slash == std::string::npos ? "." : tablePath.substr(0, slash);
  const std::string want = exact.substr(nameStart);
  std::string found;
  if (DIR *d = opendir(dir.empty() ? "/" : dir.c_str())) {
    while (dirent *e = readdir(d))
      if (strcasecmp(e->d_name, want.c_str()) == 0) {
        found = (slash == std::string::npos ? std::string() : dir + "/") + e->d_name;
        break;
      }
    closedir(d);
  }
  return found.empty() ? exact : found;
}

}  // namespace xbase
