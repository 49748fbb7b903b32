#pragma once
// The record of a pass's progress through one order file, kept beside it
// (ORDER.PRG beside ORDER.TXT), so that a pass killed at any instant neither
// saves a completed order again nor loses one it had not completed, and a
// shipment saved before the kill is printed and tracked for once.
//
// What is on disk at every instant, while a pass holds the order file's claim
// (no other process reads or writes the record without that claim):
//   - DoneUpTo: every order that starts before this offset of the named order
//     file is done (saved, or failed and counted) and never read again; the
//     order at DoneUpTo, and all after it, are not done.
//   - LegsDone: of the order at DoneUpTo, the legs already done (the outbound
//     leg of a return pair): they stand, and a pass that reads the order again
//     does only the legs after them.
//   - InHand: the shipment ids drawn for the leg being saved. Each id is
//     recorded before any row carrying it is written, so every row that save
//     may have left carries one of them. A pass that finds ids in hand whose
//     rows are not yet taken back (TakenBack false) takes them back (marks
//     them deleted) before it reads an order, and reads that order again; the
//     ids stay in hand and the order takes them again (no new id per try).
//     Marks bound the records that save appended, so that a record a kill left
//     between its write and its index entries is found without reading the
//     table, listed again and taken back.
//   - AfterSave: the saved shipment whose print step and after-save updates
//     are not finished, with the print requests made and where in the
//     tracking output its lines begin. A pass finishes them before it reads.
// Window: a leg is done once its save is complete and the record says so, in
// one write that also names the shipment for its print step: a kill before
// that write takes the save back and does it again; a kill after it finishes
// the print step and the after-save updates of that same shipment. A kill
// between a print request and its record prints that one again (the same
// label, the same tracking number); the tracking output's lines are written
// once each, whatever falls where (the lines after its recorded start are
// looked at before any is written again).
//
// The record names its file by device, inode and birth time: a new order
// file (a new drop) finds a record of another file and starts from nothing,
// but for its ids in hand and its unfinished after-save steps. The rest a
// stopped pass keeps in a new file is named as the Successor before it takes
// the order file's name, so that its first order keeps its legs done. Two
// slots, written in turn, each with a checksum: a torn write leaves the other
// slot, one step older, in force.
#include <cstdint>
#include <string>
#include <vector>

struct TOrderFileIdentity {
  uint64_t Device = 0, Inode = 0;
  int64_t BornNs = 0;  // birth time, else modification time
  bool operator==(const TOrderFileIdentity &) const = default;
};

// The saved shipment whose print step and after-save updates are not finished.
struct TAfterSaveSteps {
  int32_t ShipmentId = 0;  // 0: none
  int32_t PrintsDone = 0;  // print requests made (and recorded)
  int64_t TrackOutFrom = -1;  // size of the tracking output before its lines; -1: none written yet
  bool operator==(const TAfterSaveSteps &) const = default;
};

struct TOrderProgressState {
  TOrderFileIdentity File;
  int64_t DoneUpTo = 0;
  int64_t DoneLines = 0;        // lines before DoneUpTo, for the log's line numbers
  std::vector<int32_t> InHand;  // ids of the leg in hand whose save may be partial
  // The record counts of the saved tables when the first id went in hand: the
  // rows that save may have left unlisted by a tag lie beyond them.
  std::vector<int64_t> Marks;
  bool TakenBack = false;  // the rows of the ids in hand are taken back
  // Tracking serials drawn for the leg in hand, to be drawn again with its
  // ids; kept as room allows (nothing depends on them but the counter's gaps).
  std::vector<int32_t> SerialsInHand;
  int32_t LegsDone = 0;
  TOrderFileIdentity Successor;
  TAfterSaveSteps AfterSave;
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
  // the ids in hand and the after-save steps whatever file the record names.
  int64_t DoneUpTo() const { return sameFile_ ? state_.DoneUpTo : 0; }
  int64_t DoneLines() const { return sameFile_ ? state_.DoneLines : 0; }
  int32_t LegsDone() const { return sameFile_ || successor_ ? state_.LegsDone : 0; }
  const std::vector<int32_t> &InHand() const { return state_.InHand; }
  const std::vector<int32_t> &SerialsInHand() const { return state_.SerialsInHand; }
  const std::vector<int64_t> &Marks() const { return state_.Marks; }
  bool TakenBack() const { return state_.TakenBack; }
  const TAfterSaveSteps &AfterSave() const { return state_.AfterSave; }

  // Every write below answers false with Error when the record could not be
  // written, and then leaves it as it was. Without an open record (a pass
  // over another source) nothing is kept and every write answers true.

  // Before any row of Id is written; Marks are kept with the first id. The
  // rows of the ids in hand are no longer taken back.
  bool AddInHand(int32_t Id, const std::vector<int64_t> &Marks, std::string &Error);
  // Tracking serials drawn for the leg in hand (those not kept already).
  bool AddSerialsInHand(const std::vector<int32_t> &Serials, std::string &Error);
  // The rows of the ids in hand were taken back; the ids stay in hand.
  bool SetTakenBack(std::string &Error);
  // A leg of the order at DoneUpTo is done and the order has more: nothing
  // is in hand, and Saved (0 for none) has its after-save steps to come.
  bool LegDone(int32_t Saved, std::string &Error);
  // The order in hand is done: progress moves to End, nothing is in hand,
  // and Saved (0 for none) has its after-save steps to come.
  bool Complete(int64_t End, int64_t Lines, int32_t Saved, std::string &Error);
  bool Complete(int64_t End, int64_t Lines, std::string &Error) { return Complete(End, Lines, 0, Error); }
  // The after-save steps moved on (Steps.ShipmentId 0: all done).
  bool SetAfterSave(const TAfterSaveSteps &Steps, std::string &Error);
  // The file at successorFd takes over the rest of this order file, from DoneUpTo.
  bool SetSuccessor(int successorFd, std::string &Error);

  // The record's path beside an order file.
  static std::string PathBeside(const std::string &orderPath);

 private:
  bool Write(std::string &Error);
  // Applies change to the state and writes it; the state stays as it was when the write fails.
  template <class Change>
  bool Commit(Change change, std::string &Error);

  int fd_ = -1;
  std::string path_;
  TOrderFileIdentity file_;
  bool sameFile_ = false;
  bool successor_ = false;  // the record names another file whose successor this one is
  TOrderProgressState state_;
  uint64_t sequence_ = 0;
  long newestAt_ = -1;  // offset of the slot in force; -1 for none
};
