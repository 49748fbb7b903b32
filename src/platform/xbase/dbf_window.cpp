#include "platform/xbase/dbf_window.h"

#include <algorithm>
#include <atomic>

#include "platform/xbase/dbf_file.h"
#include "platform/xbase/xb_io.h"

namespace xbase {
namespace {

// A walk that stops after a few records reads little; a long one reads this
// much per call.
constexpr uint32_t kFirstSpan = 8;
constexpr size_t kWindowBytes = 32 * 1024;

// Changes begun by this process, counted per file in a few shared slots: two
// files that share a slot only refill each other's windows more often.
constexpr unsigned kSlots = 64;
std::atomic<uint64_t> gChanges[kSlots];

unsigned SlotOf(uint64_t dev, uint64_t ino) { return static_cast<unsigned>((dev * 31 + ino) % kSlots); }

}  // namespace

void NoteLocalChange(uint64_t dev, uint64_t ino) { gChanges[SlotOf(dev, ino)].fetch_add(1, std::memory_order_acq_rel); }

RecordWindow::RecordWindow(uint64_t dev, uint64_t ino) : fileChanges_(&gChanges[SlotOf(dev, ino)]) {}

void RecordWindow::Drop() {
  first_ = last_ = 0;
  span_ = 0;
}


bool RecordWindow::Fill(DbfFile &dbf, uint32_t recno, bool forward, std::string &err) {
  if (first_ != 0 && Changes() != changesAtFill_) Drop();
  const uint32_t length = dbf.RecordLength();
  length_ = length;
  const uint32_t widest = static_cast<uint32_t>(std::max<size_t>(1, kWindowBytes / length));
  span_ = span_ == 0 ? std::min(kFirstSpan, widest) : std::min(span_ * 2, widest);
  const uint32_t known = std::max(dbf.CachedCount(), recno);
  const uint32_t first = forward ? recno : recno - std::min(recno - 1, span_ - 1);
  const uint32_t last = forward ? recno + std::min(known - recno, span_ - 1) : recno;
  first_ = 0;
  // Counted before the read: a change begun during it refills the window.
  changesAtFill_ = Changes();
  bytes_.resize(static_cast<size_t>(last - first + 1) * length);
  const off_t at = static_cast<off_t>(dbf.HeaderLength()) + static_cast<off_t>(first - 1) * length;
  if (PreadAll(dbf.Fd(), bytes_.data(), bytes_.size(), at)) {
    first_ = first;
    last_ = last;
    return true;
  }
  // A short file (damaged, or cut under us): the record alone says what is wrong.
  Drop();
  std::string one;
  if (!dbf.ReadRecord(recno, one, err)) return false;
  bytes_ = std::move(one);
  first_ = last_ = recno;
  return true;
}

}  // namespace xbase
