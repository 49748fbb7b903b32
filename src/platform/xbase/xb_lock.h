#pragma once
// Byte-range locks where the FoxPro family puts them, so that the host's own
// programs and ours exclude each other. They are open-file-description locks:
// two handles of one process exclude each other as two processes do, and
// they conflict with the process locks other programs take on the same bytes.
//
// The scheme is chosen per table, as the other programs choose it:
// - a table flagged with a structural index: record n at 0x7FFFFFFE - n, the
//   header (appends) at 0x7FFFFFFE, the whole file 0x07FFFFFF bytes from
//   0x77FFFFFF;
// - any other table (a counter table such as SHIPNO): record n at 0x40000000
//   plus the record's offset in the file, the header at 0x40000000, the whole
//   file 0x3FFFFFFD bytes from 0x40000000.
// A lock on the whole file covers every record's byte, so an append, which
// locks the new record as well as the header, is stopped by it too.
// An index or memo file has one lock, 0x7FFFFFFE: shared to read, exclusive
// to write.
#include <cstdint>
#include <sys/types.h>

#include <vector>

namespace xbase {

constexpr off_t kHeaderLockOffset = 0x7FFFFFFE;  // of an index or memo file

class LockScheme {
public:
  LockScheme(bool structuralIndex, uint32_t headerLength, uint16_t recordLength)
      : structural_(structuralIndex), headerLength_(headerLength), recordLength_(recordLength) {}

  off_t Record(uint32_t recno) const {
    if (recno == 0) return Header();  // the header counts as record 0
    if (structural_) return 0x7FFFFFFE - static_cast<off_t>(recno);
    return 0x40000000 + static_cast<off_t>(headerLength_) + static_cast<off_t>(recno - 1) * recordLength_;
  }
  off_t Header() const { return structural_ ? 0x7FFFFFFE : 0x40000000; }
  off_t FileStart() const { return structural_ ? 0x77FFFFFF : 0x40000000; }
  off_t FileLength() const { return structural_ ? 0x07FFFFFF : 0x3FFFFFFD; }

private:
  bool structural_;
  uint32_t headerLength_;
  uint16_t recordLength_;
};

// Takes a one-byte lock, retrying until the lock wait has passed.
bool LockByte(int fd, off_t offset, bool exclusive);
// Takes it only when it is free now.
bool TryLockByte(int fd, off_t offset, bool exclusive);
void UnlockByte(int fd, off_t offset);
// A write lock on [start, start + length) (a table's file lock), within the
// lock wait. Locks of one open file merge: the one-byte locks the handle
// holds inside the range become part of it.
bool LockRange(int fd, off_t start, off_t length);
// Frees the range but the bytes in keep (locks held before LockRange).
void UnlockRangeKeeping(int fd, off_t start, off_t length, std::vector<off_t> keep);

// The bounded wait of every lock (about 2 seconds unless set).
void SetLockWaitMs(int ms);
int LockWaitMs();

}  // namespace xbase
