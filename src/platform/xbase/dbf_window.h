#pragma once
// A read-ahead window over the record area of one .DBF file, for the skips
// of a walk in record order without a tag: one read brings many records where
// the walk would otherwise read them one by one.
//
// What the window serves, and what it never serves:
// - A record as the window's last fill read it, and only while no handle of
//   this process has begun a change of the same file since (every change of
//   a record, and every append, is staged first and noted here). So a walk
//   sees this process's own writes at once, as single reads would.
// - Another process's change of a record is seen from the next fill on: a
//   walk sees each record as it stood at one moment of the walk, as a walk of
//   single reads does. What must be fresh is read past the window by the
//   handle: the record a move other than a skip lands on (top, bottom, go),
//   every record after a lock (the window is dropped at each lock), and a
//   record served here that is about to be changed (read again first).
// - Records beyond the count the header gave before the fill: a skip past
//   them reads the header again, so another process's appends are seen.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

namespace xbase {

class DbfFile;

// A handle of this process begins a change of the file (device, inode).
void NoteLocalChange(uint64_t dev, uint64_t ino);

class RecordWindow {
public:
  RecordWindow(uint64_t dev, uint64_t ino);

  // Record recno (1 to the count the file knows) into buf, from the window
  // or from a fill that starts at recno (forward) or ends there (backward).
  bool Read(DbfFile &dbf, uint32_t recno, bool forward, std::string &buf, std::string &err) {
    if (!Holds(recno) && !Fill(dbf, recno, forward, err)) return false;
    buf.resize(length_);
    std::memcpy(buf.data(), bytes_.data() + static_cast<size_t>(recno - first_) * length_, length_);
    return true;
  }
  // Forgets every record held; the next read fills afresh, small.
  void Drop();

private:
  bool Holds(uint32_t recno) const {
    return first_ != 0 && recno >= first_ && recno <= last_ && Changes() == changesAtFill_;
  }
  uint64_t Changes() const { return fileChanges_->load(std::memory_order_acquire); }
  bool Fill(DbfFile &dbf, uint32_t recno, bool forward, std::string &err);

  const std::atomic<uint64_t> *fileChanges_;  // the file's count of changes begun
  uint64_t changesAtFill_ = 0;                // its value before the fill
  uint32_t first_ = 0, last_ = 0;             // records held; none when first_ is 0
  uint32_t span_ = 0;                         // records of the next fill: doubles up to the window's size
  size_t length_ = 0;                         // of a record
  std::string bytes_;
};

}  // namespace xbase
