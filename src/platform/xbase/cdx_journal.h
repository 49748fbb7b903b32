#pragma once
// The rollback journal of a compound index: NAME.CDX has NAME.CDX-journal
// beside it (a name no FoxPro-family program reads as a table or index).
//
// Invariant: while the journal is valid, the index may hold part of one
// change, and the journal holds the original bytes of every page that change
// writes over, and the index's original length. A journal is valid only
// between its write and the commit (its header zeroed with one write), and
// its writer holds the index's write lock for all of that time; so whoever
// holds the index lock (read or write) and finds a valid journal knows that
// its writer was killed, and rolls it back under the write lock.
//
// Layout: a 32-byte header (magic, version, page count, original length,
// checksum) then per page its offset (4 bytes, little-endian) and its 512
// original bytes. The whole journal is written by one pwrite; the checksum
// covers header and pages, so a journal torn by a kill (at which instant no
// page of the index has been written yet) reads as no journal.
//
// The file stays after a commit, invalid; it is never removed, so no process
// writes a journal into a name another process has just unlinked.
//
// Kill-safe, not power-safe: nothing is synced; the page cache outlives a
// killed process, not a power cut.
#include <cstdint>
#include <string>
#include <vector>

namespace xbase::cdx {

struct PageImage {
  uint32_t offset = 0;
  unsigned char bytes[512];
};

class Journal {
public:
  explicit Journal(std::string indexPath) : path_(std::move(indexPath) + "-journal") {}
  Journal(const Journal &) = delete;
  Journal &operator=(const Journal &) = delete;
  ~Journal();

  const std::string &Path() const { return path_; }
  // Writes a valid journal of pages and the index's original length.
  bool Write(const std::vector<PageImage> &pages, uint64_t originalLength, std::string &err);
  // The commit point: the journal becomes invalid.
  bool Invalidate(std::string &err);
  // True when a valid journal is there; its contents in pages and length.
  bool ReadValid(std::vector<PageImage> &pages, uint64_t &originalLength);
  bool HasValid();
  // Invalidates a journal left beside an index file that is being made anew.
  bool Discard(std::string &err);

private:
  bool Open(bool create, std::string &err);

  std::string path_;
  int fd_ = -1;
  bool readOnly_ = false;
  std::vector<unsigned char> buf_;
};

// Puts the index (fd) back as the valid journal says and invalidates the
// journal; rolledBack tells whether there was one. Under the write lock.
bool RollBack(Journal &journal, int indexFd, bool &rolledBack, std::string &err);

}  // namespace xbase::cdx
