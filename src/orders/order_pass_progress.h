#pragma once
// The record of a pass's progress through one order file, kept beside it
// (ORDER.PRG beside ORDER.TXT), so that a pass killed at any instant neither
// saves a completed order again nor loses one it had not completed.
//
// What is on disk at every instant, while a pass holds the order file's claim
// (no other process reads or writes the record without that claim):
//   - DoneUpTo: every order that starts before this offset of the named order
//     file is completed (saved, or failed and counted) and never read again;
//     the order at DoneUpTo, and all after it, are not completed.
//   - InHand: the shipment ids drawn for the order at DoneUpTo. Each id is
//     recorded before any row carrying it is written, so every row that order's
//     save may have left carries one of them. A pass that finds ids in hand
//     takes their rows back (marks them deleted) before it reads an order, and
//     reads that order again. Marks bound the records that save appended, so
//     that a record a kill left between its write and its index entries is
//     found without reading the table, listed again and taken back.
// Window: an order is done only once DoneUpTo moves past it, after its save;
// a kill between the save and that write takes the save back and does it
// again: a second save of the same order never stands beside the first.
//
// The record names its file by device, inode and birth time: a new order
// file (a new drop, or the rest a stopped pass kept) finds a record of
// another file and starts from nothing. Two slots, written in turn, each with
// a checksum: a torn write leaves the other slot, one step older, in force.
#include <cstdint>
#include <string>
#include <vector>

struct TOrderFileIdentity {
  uint64_t Device = 0, Inode = 0;
  int64_t BornNs = 0;  // birth time, else modification time
  bool operator==(const TOrderFileIdentity &) const = default;
};

struct TOrderProgressState {
  TOrderFileIdentity File;
  int64_t DoneUpTo = 0;
  int64_t DoneLines = 0;        // lines before DoneUpTo, for the log's line numbers
  std::vector<int32_t> InHand;  // ids of the order at DoneUpTo whose save may be partial
  // The record counts of the saved tables when the first id went in hand: the
  // rows that save may have left unlisted by a tag lie beyond them.
  std::vector<int64_t> Marks;
};

class TOrderProgress {
 public:
  TOrderProgress() = default;
  ~TOrderProgress();
  TOrderProgress(const TOrderProgress &) = delete;
  TOrderProgress &operator=(const TOrderProgress &) = delete;

  // Opens the record beside the claimed order file (orderFd, at orderPath);
  // false with Error when it can neither be read nor created.
  bool Open(const std::string &orderPath, int orderFd, std::string &Error);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Progress through this order file (0 for a record of another file), and
  // the ids in hand whatever file the record names.
  int64_t DoneUpTo() const { return sameFile_ ? state_.DoneUpTo : 0; }
  int64_t DoneLines() const { return sameFile_ ? state_.DoneLines : 0; }
  const std::vector<int32_t> &InHand() const { return state_.InHand; }
  const std::vector<int64_t> &Marks() const { return state_.Marks; }

  // Before any row of Id is written; Marks are kept with the first id.
  // Without an open record (another source) nothing is kept.
  bool AddInHand(int32_t Id, const std::vector<int64_t> &Marks, std::string &Error);
  // The order in hand is completed (or its rows were taken back): progress
  // moves to End and nothing is in hand.
  bool Complete(int64_t End, int64_t Lines, std::string &Error);
  // The rows of the ids in hand were taken back; progress stays.
  bool ClearInHand(std::string &Error);

  // The record's path beside an order file.
  static std::string PathBeside(const std::string &orderPath);

 private:
  bool Write(std::string &Error);

  int fd_ = -1;
  std::string path_;
  TOrderFileIdentity file_;
  bool sameFile_ = false;
  TOrderProgressState state_;
  uint64_t sequence_ = 0;
};
