#pragma once
// Indexes this process closed, kept for their next open. Every routine opens
// its tables afresh, so the same few indexes come back again and again; the
// tag directory and the decoded pages of one stay good for as long as nobody
// writes the file, which its header and length tell.
//
// What is kept holds no file open and no lock: the host can take the index
// for itself between two opens. A core is kept only when it is settled (its
// changes flushed, no journal to look at, no cursor left) and is taken for at
// most one open at a time. At the next open of the same file (device and
// inode) its header is read once, without the lock: the root, the free chain
// and the change counter as this core last saw them under the lock, and the
// same length, mean no change has begun since (a change writes the header
// first, and other FoxPro-family writers move the counter); anything else
// forgets the cache and the index is read afresh. The first lock then
// refreshes as always.
#include <cstdint>
#include <memory>

namespace xbase::cdx {

class Core;

struct FileId {
  uint64_t dev = 0, ino = 0;
  bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino; }
};

// Keeps a settled core whose file was closed (Pager::CloseFile). The oldest
// kept go first when too many or too much are kept.
void Shelve(const FileId &id, std::shared_ptr<Core> core);
// The core kept for the file, taken off the shelf; null when none is kept.
std::shared_ptr<Core> Unshelve(const FileId &id);

}  // namespace xbase::cdx
