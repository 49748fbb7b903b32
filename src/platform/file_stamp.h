#pragma once
// File-system time stamps as signs of change. A stamp is only as fine as the
// kernel's coarse clock: a file or folder changed again within the same tick,
// or made anew in the place of one just removed, can carry the same stamp.
// A stamp that was already old when it was read cannot come again: every
// later change takes a later one.
#include <time.h>

namespace platform {

// The coarse clock that stamps files, asked of the kernel directly, so that a
// process whose date is faked still compares like with like.
timespec CoarseNow();

// Whether stamp, read after the clock said before, is old enough to stand for
// the file's state: at least 50 ms older than before.
bool StampSettled(const timespec &stamp, const timespec &before);

}  // namespace platform
