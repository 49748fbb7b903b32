/*
 * Reads the kernel's coarse clock and judges whether a file stamp is old enough to rely on.
 */
#include "platform/file_stamp.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

timespec CoarseNow() {
  timespec ts{};
  ::syscall(SYS_clock_gettime, CLOCK_REALTIME_COARSE, &ts);
  return ts;
}

bool StampSettled(const timespec &stamp, const timespec &before) {
  constexpr long long kSettleNs = 50'000'000;
  // The nanosecond part may be negative: from 1.98 s to 2.01 s is 1000 - 970 = 30 ms, not yet
  // settled.
  const long long age = (before.tv_sec - stamp.tv_sec) * 1'000'000'000LL + (before.tv_nsec - stamp.tv_nsec);
  return age >= kSettleNs;
}

}  // namespace platform
