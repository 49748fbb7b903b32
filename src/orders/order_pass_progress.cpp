#include "orders/order_pass_progress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

constexpr size_t kSlotSize = 256;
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
  return !in.fail() && s.DoneUpTo >= 0;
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
  sameFile_ = false;
  sequence_ = 0;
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
  char slots[2 * kSlotSize];
  ssize_t n;
  do {
    n = ::pread(fd_, slots, sizeof slots, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    Error = "cannot read " + path_ + ": " + std::strerror(errno);
    Close();
    return false;
  }
  const size_t got = static_cast<size_t>(n);
  bool found = false;
  for (size_t i = 0; i < 2 && i * kSlotSize < got; ++i) {
    uint64_t sequence = 0;
    TOrderProgressState s;
    const std::string_view slot(slots + i * kSlotSize, std::min(kSlotSize, got - i * kSlotSize));
    if (ParseSlot(slot, sequence, s) && (!found || sequence > sequence_)) {
      sequence_ = sequence;
      state_ = std::move(s);
      found = true;
    }
  }
  sameFile_ = found && state_.File == file_;
  if (!sameFile_) {
    state_.DoneUpTo = state_.DoneLines = 0;  // the ids in hand stay: their rows are still to be taken back
  }
  return true;
}

bool TOrderProgress::Write(std::string &Error) {
  if (fd_ < 0) return true;
  state_.File = file_;
  sameFile_ = true;
  const std::string text = SlotText(sequence_ + 1, state_);
  if (text.size() > kSlotSize) {
    Error = "too many shipment ids in hand for " + path_;
    return false;
  }
  std::string slot = text;
  slot.resize(kSlotSize, ' ');
  const off_t at = static_cast<off_t>(((sequence_ + 1) % 2) * kSlotSize);
  ssize_t n;
  do {
    n = ::pwrite(fd_, slot.data(), slot.size(), at);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(slot.size())) {
    Error = "cannot write " + path_ + ": " + (n < 0 ? std::strerror(errno) : "short write");
    return false;
  }
  ++sequence_;
  return true;
}

bool TOrderProgress::AddInHand(int32_t Id, const std::vector<int64_t> &Marks, std::string &Error) {
  if (fd_ < 0) return true;  // no record kept (a pass over another source)
  for (int32_t id : state_.InHand)
    if (id == Id) return true;
  const TOrderProgressState before = state_;
  if (state_.InHand.empty()) state_.Marks = Marks;
  state_.InHand.push_back(Id);
  if (Write(Error)) return true;
  state_ = before;
  return false;
}

bool TOrderProgress::Complete(int64_t End, int64_t Lines, std::string &Error) {
  const TOrderProgressState before = state_;
  state_.DoneUpTo = End;
  state_.DoneLines = Lines;
  state_.InHand.clear();
  state_.Marks.clear();
  if (Write(Error)) return true;
  state_ = before;
  return false;
}

bool TOrderProgress::ClearInHand(std::string &Error) {
  if (state_.InHand.empty()) return true;
  return Complete(state_.DoneUpTo, state_.DoneLines, Error);
}
