#pragma once
// Byte-range locks at the FoxPro offsets. They are open-file-description locks,
// so two handles of one process exclude each other as two processes do.
#include <cstdint>
#include <sys/types.h>

namespace xbase {

constexpr off_t kHeaderLockOffset = 0x7FFFFFFE;  // table header (append), and the index file lock
inline off_t RecordLockOffset(uint32_t recno) { return kHeaderLockOffset - static_cast<off_t>(recno); }

// Takes a one-byte lock, retrying until the lock wait has passed.
bool LockByte(int fd, off_t offset, bool exclusive);
void UnlockByte(int fd, off_t offset);

// The bounded wait of every lock (about 2 seconds unless set).
void SetLockWaitMs(int ms);
int LockWaitMs();

}  // namespace xbase
