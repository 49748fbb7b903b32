#include "orders/order_pass_progress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// Two slots of kSlotSize at 0 and kSlotSize. Records of an earlier layout
// kept theirs at 0 and 256; they are read too, so that a record left by it
// keeps its place.
constexpr size_t kSlotSize = 1024;
constexpr off_t kSlotAt[] = {0, 256, static_cast<off_t>(kSlotSize)};
constexpr const char *kMagic = "ORDERPRG1";

uint32_t Checksum(std::string_view text) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

std::string SlotText(uint64_t sequence, const TOrderProgressState &s) {
  std::ostringstream out;
  out << kMagic << ' ' << sequence << ' ' << s.File.Device << ' ' << s.File.Inode << ' ' << s.File.BornNs << ' '
      << s.DoneUpTo << ' ' << s.DoneLines << ' ' << s.InHand.size();
  for (int32_t id : s.InHand) out << ' ' << id;
  out << ' ' << s.Marks.size();
  for (int64_t mark : s.Marks) out << ' ' << mark;
  // Added later: a record written before them reads them as nothing done.
  out << ' ' << (s.TakenBack ? 1 : 0) << ' ' << s.LegsDone << ' ' << s.Successor.Device << ' ' << s.Successor.Inode
      << ' ' << s.Successor.BornNs << ' ' << s.AfterSave.ShipmentId << ' ' << s.AfterSave.PrintsDone << ' '
      << s.AfterSave.TrackOutFrom << ' ' << s.SerialsInHand.size();
  for (int32_t serial : s.SerialsInHand) out << ' ' << serial;
  std::string body = out.str();
  return body + ' ' + std::to_string(Checksum(body)) + '\n';
}

// One slot's state; false when it is empty, torn or of another kind.
bool ParseSlot(std::string_view slot, uint64_t &sequence, TOrderProgressState &s) {
  const size_t end = slot.find('\n');
  if (end == std::string_view::npos) return false;
  const std::string line(slot.substr(0, end));
  const size_t last = line.rfind(' ');
  if (last == std::string::npos) return false;
  const std::string body = line.substr(0, last);
  if (std::to_string(Checksum(body)) != line.substr(last + 1)) return false;
  std::istringstream in(body);
  std::string magic;
  size_t count = 0;
  in >> magic >> sequence >> s.File.Device >> s.File.Inode >> s.File.BornNs >> s.DoneUpTo >> s.DoneLines >> count;
  if (!in || magic != kMagic || count > kSlotSize) return false;
  s.InHand.resize(count);
  for (int32_t &id : s.InHand) in >> id;
  in >> count;
  if (!in || count > kSlotSize) return false;
  s.Marks.resize(count);
  for (int64_t &mark : s.Marks) in >> mark;
  if (in.fail() || s.DoneUpTo < 0) return false;
  int takenBack = 0;
  TOrderProgressState later;
  if (in >> takenBack >> later.LegsDone >> later.Successor.Device >> later.Successor.Inode >>
      later.Successor.BornNs >> later.AfterSave.ShipmentId >> later.AfterSave.PrintsDone >>
      later.AfterSave.TrackOutFrom) {
    s.TakenBack = takenBack != 0;
    s.LegsDone = later.LegsDone;
    s.Successor = later.Successor;
    s.AfterSave = later.AfterSave;
    if (in >> count && count <= kSlotSize) {
      s.SerialsInHand.resize(count);
      for (int32_t &serial : s.SerialsInHand) in >> serial;
      if (in.fail()) s.SerialsInHand.clear();
    }
  }
  return true;
}

// Device, inode and birth time: a writer that adds orders to the same file
// keeps it the same file; a new file that got a freed inode is another one.
// Where the file system keeps no birth time, the modification time serves.
TOrderFileIdentity IdentityOf(int fd, const struct stat &st) {
  TOrderFileIdentity id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  struct statx sx{};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    id.BornNs = static_cast<int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
  return id;
}

}  // namespace

std::string TOrderProgress::PathBeside(const std::string &orderPath) {
  return std::filesystem::path(orderPath).replace_extension(".PRG").string();
}

TOrderProgress::~TOrderProgress() { Close(); }

void TOrderProgress::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = {};
  sameFile_ = successor_ = false;
  sequence_ = 0;
  newestAt_ = -1;
}

bool TOrderProgress::Open(const std::string &orderPath, int orderFd, std::string &Error) {
  Close();
  struct stat st{};
  if (::fstat(orderFd, &st) != 0) {
    Error = "cannot read the order file's status: " + std::string(std::strerror(errno));
    return false;
  }
  file_ = IdentityOf(orderFd, st);
  path_ = PathBeside(orderPath);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    Error = "cannot open " + path_ + ": " + std::strerror(errno);
    return false;
  }
  std::string slots(2 * kSlotSize, '\0');
  ssize_t n;
  do {
    n = ::pread(fd_, slots.data(), slots.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    Error = "cannot read " + path_ + ": " + std::strerror(errno);
    Close();
    return false;
  }
  const size_t got = static_cast<size_t>(n);
  bool found = false;
  for (off_t at : kSlotAt) {
    uint64_t sequence = 0;
    TOrderProgressState s;
    if (static_cast<size_t>(at) >= got) continue;
    const std::string_view slot(slots.data() + at, std::min(kSlotSize, got - static_cast<size_t>(at)));
    if (ParseSlot(slot, sequence, s) && (!found || sequence > sequence_)) {
      sequence_ = sequence;
      state_ = std::move(s);
      newestAt_ = at;
      found = true;
    }
  }
  // Both slots take their room now: a disk that fills later still takes
  // every write of the record in place.
  if (got < slots.size()) {
    const std::string blanks(slots.size() - got, ' ');
    if (::pwrite(fd_, blanks.data(), blanks.size(), static_cast<off_t>(got)) != static_cast<ssize_t>(blanks.size())) {
      Error = "cannot write " + path_ + ": " + std::strerror(errno);
      Close();
      return false;
    }
  }
  sameFile_ = found && state_.File == file_;
  successor_ = found && !sameFile_ && state_.Successor == file_ && file_ != TOrderFileIdentity{};
  if (!sameFile_) {
    // The ids in hand stay (their rows are still to be taken back), and so
    // do the after-save steps of a shipment saved; a successor keeps the
    // legs done of its first order.
    state_.DoneUpTo = state_.DoneLines = 0;
    if (!successor_) state_.LegsDone = 0;
  }
  return true;
}

bool TOrderProgress::Write(std::string &Error) {
  if (fd_ < 0) return true;
  state_.File = file_;
  sameFile_ = true;
  std::string text = SlotText(sequence_ + 1, state_);
  if (text.size() > kSlotSize && !state_.SerialsInHand.empty()) {
    state_.SerialsInHand.clear();  // room for what matters
    text = SlotText(sequence_ + 1, state_);
  }
  if (text.size() > kSlotSize) {
    Error = "too many shipment ids in hand for " + path_;
    return false;
  }
  std::string slot = text;
  slot.resize(kSlotSize, ' ');
  // Never over the newest slot, so that a torn write leaves it in force.
  const off_t at = newestAt_ == 0 ? static_cast<off_t>(kSlotSize) : 0;
  ssize_t n;
  do {
    n = ::pwrite(fd_, slot.data(), slot.size(), at);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(slot.size())) {
    Error = "cannot write " + path_ + ": " + (n < 0 ? std::strerror(errno) : "short write");
    return false;
  }
  ++sequence_;
  newestAt_ = at;
  return true;
}

template <class Change>
bool TOrderProgress::Commit(Change change, std::string &Error) {
  if (fd_ < 0) return true;  // no record kept (a pass over another source)
  const TOrderProgressState before = state_;
  const bool sameBefore = sameFile_, successorBefore = successor_;
  change(state_);
  if (Write(Error)) return true;
  state_ = before;
  sameFile_ = sameBefore;
  successor_ = successorBefore;
  return false;
}

bool TOrderProgress::AddInHand(int32_t Id, const std::vector<int64_t> &Marks, std::string &Error) {
  if (fd_ < 0) return true;
  const bool known = std::find(state_.InHand.begin(), state_.InHand.end(), Id) != state_.InHand.end();
  if (known && !state_.TakenBack) return true;
  return Commit(
      [&](TOrderProgressState &s) {
        if (s.InHand.empty()) s.Marks = Marks;
        if (!known) s.InHand.push_back(Id);
        s.TakenBack = false;
      },
      Error);
}

bool TOrderProgress::AddSerialsInHand(const std::vector<int32_t> &Serials, std::string &Error) {
  std::vector<int32_t> added;
  for (int32_t serial : Serials)
    if (std::find(state_.SerialsInHand.begin(), state_.SerialsInHand.end(), serial) == state_.SerialsInHand.end())
      added.push_back(serial);
  if (added.empty()) return true;
  return Commit(
      [&](TOrderProgressState &s) { s.SerialsInHand.insert(s.SerialsInHand.end(), added.begin(), added.end()); },
      Error);
}

bool TOrderProgress::SetTakenBack(std::string &Error) {
  if (state_.InHand.empty() || state_.TakenBack) return true;
  return Commit([](TOrderProgressState &s) { s.TakenBack = true; }, Error);
}

namespace {

// A leg done: nothing of it is in hand any more, and Saved has its after-save steps to come.
void LegOutOfHand(TOrderProgressState &s, int32_t saved) {
  s.InHand.clear();
  s.Marks.clear();
  s.SerialsInHand.clear();
  s.TakenBack = false;
  s.AfterSave = {saved, 0, -1};
}

}  // namespace

bool TOrderProgress::LegDone(int32_t Saved, std::string &Error) {
  return Commit(
      [&](TOrderProgressState &s) {
        ++s.LegsDone;
        LegOutOfHand(s, Saved);
      },
      Error);
}

bool TOrderProgress::Complete(int64_t End, int64_t Lines, int32_t Saved, std::string &Error) {
  return Commit(
      [&](TOrderProgressState &s) {
        s.DoneUpTo = End;
        s.DoneLines = Lines;
        s.LegsDone = 0;
        LegOutOfHand(s, Saved);
      },
      Error);
}

bool TOrderProgress::SetAfterSave(const TAfterSaveSteps &Steps, std::string &Error) {
  if (state_.AfterSave == Steps) return true;
  return Commit([&](TOrderProgressState &s) { s.AfterSave = Steps.ShipmentId == 0 ? TAfterSaveSteps{} : Steps; },
                Error);
}

bool TOrderProgress::SetSuccessor(int successorFd, std::string &Error) {
  struct stat st{};
  if (::fstat(successorFd, &st) != 0) {
    Error = "cannot read the status of the order file's rest: " + std::string(std::strerror(errno));
    return false;
  }
  const TOrderFileIdentity next = IdentityOf(successorFd, st);
  return Commit([&](TOrderProgressState &s) { s.Successor = next; }, Error);
}
