// What a pass leaves of the order file: nothing after a complete pass; after
// a stopped one, exactly the orders it did not complete.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "orders/order.h"
#include "platform/log.h"

namespace {

bool WriteAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies bytes from offset to the end of from into to.
bool CopyRest(int from, int64_t offset, int to) {
  std::vector<char> chunk(65536);
  for (;;) {
    ssize_t n = ::pread(from, chunk.data(), chunk.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, chunk.data(), static_cast<size_t>(n))) return false;
    offset += n;
  }
}

}  // namespace

// doneUpTo < 0: the pass read the file to its end. Called while the claim is
// held, so no other pass sees the file between our reading and this.
void TOrder::KeepUnfinishedOrders(int64_t doneUpTo) {
  if (!OrderFile.IsOpen()) return;
  const std::string &path = OrderFile.Path();
  struct stat info{};
  const int64_t size = ::fstat(OrderFile.Fd(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
  if (doneUpTo < 0 || (size >= 0 && doneUpTo >= size)) {
    if (::unlink(path.c_str()) != 0)
      platform::LogError("Cannot delete the order file " + path + ": " + std::strerror(errno));
    return;
  }
  if (doneUpTo == 0) return;  // nothing completed: the file stays as it is

  // The rest goes into a new file that is claimed before it takes the name,
  // so that no pass can read it half-written.
  // The record names the new file as the successor before it takes the
  // name, so that the order at its start keeps the legs it has done.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  std::string error;
  bool ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && CopyRest(OrderFile.Fd(), doneUpTo, fd) &&
            ::fsync(fd) == 0 && ::fchmod(fd, info.st_mode & 07777) == 0;
  if (!ok) error = std::strerror(errno);
  ok = ok && progress_.SetSuccessor(fd, error);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) {
    platform::LogError("Cannot keep the unfinished orders of " + path + ": " + error +
                       "; the whole file stays, and its record of progress keeps its completed orders from being "
                       "read again");
    if (fd >= 0) ::unlink(temp.c_str());
  }
  if (fd >= 0) ::close(fd);
}
