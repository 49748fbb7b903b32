#include "platform/xbase/xb_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace xbase {
namespace {
std::atomic<int> gLockWaitMs{2000};

bool TryLock(int fd, off_t offset, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  fl.l_pid = 0;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}
}  // namespace

void SetLockWaitMs(int ms) { gLockWaitMs = ms < 0 ? 0 : ms; }
int LockWaitMs() { return gLockWaitMs; }

bool LockByte(int fd, off_t offset, bool exclusive) {
  if (fd < 0) return false;
  const short type = exclusive ? F_WRLCK : F_RDLCK;
  if (TryLock(fd, offset, type)) return true;
  // Poll with a short, growing pause: waiters keep a fair chance at a lock that
  // another process takes and frees in a tight loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gLockWaitMs.load());
  auto pause = std::chrono::microseconds(50);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    if (TryLock(fd, offset, type)) return true;
    if (pause < std::chrono::microseconds(2000)) pause *= 2;
  }
  return false;
}

void UnlockByte(int fd, off_t offset) {
  if (fd < 0) return;
  TryLock(fd, offset, F_UNLCK);
}

}  // namespace xbase
