#pragma once
// The rollback journal of a compound index: NAME.CDX has NAME.CDX-journal
// beside it (a name no FoxPro-family program reads as a table or index).
//
// Invariant: while the journal is valid, the index may hold part of one
// change: every page the change writes holds either its original bytes
// (kept in the journal) or the bytes the change wrote there (the journal
// keeps their checksums), and the file is no longer than the change makes
// it. A journal is valid only between its write and the commit (its magic
// zeroed by one write); its writer holds the index's write lock all that
// time. So whoever holds the index lock and finds a valid journal knows that
// its writer was killed, and that only our own processes keep this rule.
//
// Applied only to an index exactly as its killed writer left it (Recover):
// another program, one that knows nothing of the journal, may have written
// the index since, and rolling back over its work would lose it and point
// pages outside the file. Such a journal is stale: it is left alone, and the
// caller checks the table's tags against its records instead. A journal
// written by that check (repair set) stays due after a rollback: a kill
// inside the check leaves the check still to do.
//
// The file is made by a handle's first change (Prepare), never by a handle
// that only reads, and then kept for the index's next change: made and
// removed at every save, it would change the folder each time, and every
// case-blind name asked in that folder would have to be searched again. Every
// process that holds it open for writing holds a shared flock on it; the last
// user to close it (under an exclusive flock) cuts back a large one. A handle
// that only reads opens it for each look and closes it again.
//
// Layout (version 2): a 48-byte header (magic, version, page count, original
// length, checksum, final length, count of added pages, flags), then per page
// inside the original length its offset, the checksum of its new bytes and
// its 512 original bytes, then per page past that length its offset and the
// checksum of its new bytes. The whole journal is written by one pwrite; the
// checksum covers all of it, so a journal torn by a kill (at which instant no
// page of the index has been written yet) reads as no journal.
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

// What one change writes, as its journal records it.
struct JournalRecord {
  uint64_t originalLength = 0, finalLength = 0;
  std::vector<PageImage> before;        // pages inside the original length, their original bytes
  std::vector<uint64_t> beforeSums;     // checksum of what the change writes over each
  std::vector<uint32_t> added;          // pages past the original length
  std::vector<uint64_t> addedSums;
  bool repair = false;                  // written by a check of the tags
  uint64_t sum = 0;                     // identifies the journal (set by Write and ReadValid)
  bool unknownVersion = false;          // our magic, another layout: what it wrote is unknown
};

uint64_t PageChecksum(const unsigned char *page);

class Journal {
public:
  explicit Journal(std::string indexPath) : path_(std::move(indexPath) + "-journal") {}
  Journal(const Journal &) = delete;
  Journal &operator=(const Journal &) = delete;
  ~Journal() { Close(); }

  const std::string &Path() const { return path_; }
  // Opens the journal for this handle's changes, making it when missing. The
  // error names the journal and the system's reason (a folder that refuses
  // new files says read-only, a directory in its place says so).
  bool Prepare(std::string &err);
  bool Prepared() const { return fd_ >= 0; }
  // Writes a valid journal (Prepare first); r.sum takes its checksum.
  bool Write(JournalRecord &r, std::string &err);
  // The commit point: the journal becomes invalid.
  bool Invalidate(std::string &err);
  // True when a valid journal is there; what it records in r.
  bool ReadValid(JournalRecord &r);
  bool HasValid();
  // Invalidates a valid journal (one beside an index file made anew).
  bool Discard(std::string &err);
  // Closes it, removing the file when no other process holds it and it is
  // not valid.
  void Close();

private:
  bool ReadFrom(int fd, JournalRecord &r);

  std::string path_;
  int fd_ = -1;
  std::vector<unsigned char> buf_;
};

enum class Verdict {
  None,        // no valid journal
  RolledBack,  // the killed change was taken back
  Stale,       // the index was written since: the journal is left as it is
};

// Puts back the original bytes and length that r records (a change of this
// handle that failed half-way, or a killed one) and invalidates the journal.
bool PutBack(Journal &journal, const JournalRecord &r, int indexFd, std::string &err);

// Under the index's write lock: takes the killed change back when the index
// (fd) is as it left it, else answers Stale and writes nothing. sum takes the
// journal's checksum.
bool Recover(Journal &journal, int indexFd, Verdict &verdict, uint64_t &sum, std::string &err);

// For tests that stand in for a program that knows nothing of the journal:
// off, changes write none and no journal is looked at. On unless switched.
void SetJournalEnabled(bool on);
bool JournalEnabled();

}  // namespace xbase::cdx
