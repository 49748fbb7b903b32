/*
 * Takes and frees byte-range locks on open files. Each request is a non-blocking fcntl call; the
 * waiting variants repeat it with pauses until a deadline drawn from a process-wide atomic
 * setting. Unlocking a range can leave chosen bytes locked, for a caller that held them before
 * taking the whole range.
 */
#include "platform/xbase/xb_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace xbase {
namespace {
std::atomic<int> gLockWaitMs{2000};

bool TryLock(int fd, off_t offset, short type, off_t length = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  // Open-file-description locks require l_pid to be 0; otherwise fcntl fails with EINVAL.
  fl.l_pid = 0;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool LockWithin(int fd, off_t offset, off_t length, short type) {
  if (fd < 0) return false;
  // The first try comes before the clock starts, so a wait of 0 still makes one attempt.
  if (TryLock(fd, offset, type, length)) return true;
  // Poll with a short, growing pause: waiters keep a fair chance at a lock that
  // another process takes and frees in a tight loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gLockWaitMs.load());
  auto pause = std::chrono::microseconds(50);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    if (TryLock(fd, offset, type, length)) return true;
    // Pauses run 50, 100, 200 and so on up to 3200 microseconds, the first value not below 2000.
    if (pause < std::chrono::microseconds(2000)) pause *= 2;
  }
  return false;
}

}  // namespace

void SetLockWaitMs(int ms) { gLockWaitMs = ms < 0 ? 0 : ms; }
int LockWaitMs() { return gLockWaitMs; }

bool LockByte(int fd, off_t offset, bool exclusive) { return LockWithin(fd, offset, 1, exclusive ? F_WRLCK : F_RDLCK); }

bool TryLockByte(int fd, off_t offset, bool exclusive) {
  return fd >= 0 && TryLock(fd, offset, exclusive ? F_WRLCK : F_RDLCK);
}

bool LockRange(int fd, off_t start, off_t length) { return LockWithin(fd, start, length, F_WRLCK); }

void UnlockRangeKeeping(int fd, off_t start, off_t length, std::vector<off_t> keep) {
  if (fd < 0) return;
  std::sort(keep.begin(), keep.end());
  off_t from = start;
  // Frees the gaps between kept bytes: start 10, length 10 and keep {12, 15} release 10-11, 13-14
  // and 16-19. Because keep is sorted, from only advances, and duplicates fall below it and are
  // skipped.
  for (off_t k : keep) {
    if (k < from || k >= start + length) continue;
    if (k > from) TryLock(fd, from, F_UNLCK, k - from);
    from = k + 1;
  }
  if (from < start + length) TryLock(fd, from, F_UNLCK, start + length - from);
}

void UnlockByte(int fd, off_t offset) {
  if (fd < 0) return;
  TryLock(fd, offset, F_UNLCK);
}

}  // namespace xbase
