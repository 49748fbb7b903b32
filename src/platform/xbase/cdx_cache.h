#pragma once
// Decoded nodes of one index file by page number: a two-level table (no
// hashing, one memory access per level) with clock replacement, so that a
// cached lookup costs a few loads and touches no shared list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/xbase/cdx_node.h"

namespace xbase::cdx {

class NodeCache {
public:
  struct Slot {
    std::shared_ptr<Node> node;
    size_t charge = 0;
    bool referenced = false;
  };

  Slot *Find(uint32_t offset) {
    size_t page = offset / kPageSize, chunk = page / kChunk;
    if (chunk >= chunks_.size() || !chunks_[chunk]) return nullptr;
    Slot &s = chunks_[chunk][page % kChunk];
    return s.node ? &s : nullptr;
  }
  // Caches n for its page, replacing what was there.
  void Put(const std::shared_ptr<Node> &n);
  void Erase(Slot &s);
  size_t Count() const { return count_; }
  size_t Bytes() const { return bytes_; }
  // The next slot the clock hand finds unreferenced and allowed by canEvict;
  // null when none turns up within maxSteps pages.
  template <class Pred>
  Slot *NextVictim(size_t maxSteps, Pred canEvict) {
    const size_t total = chunks_.size() * kChunk;
    if (count_ == 0) return nullptr;
    for (size_t step = 0; step < maxSteps; ++step) {
      hand_ = (hand_ + 1) % total;
      auto &chunk = chunks_[hand_ / kChunk];
      if (!chunk) {
        hand_ = (hand_ / kChunk + 1) * kChunk - 1;
        continue;
      }
      Slot &s = chunk[hand_ % kChunk];
      if (!s.node) continue;
      if (s.referenced) {
        s.referenced = false;
        continue;
      }
      if (canEvict(s)) return &s;
    }
    return nullptr;
  }
  template <class F>
  void ForEach(F f) {
    for (auto &chunk : chunks_)
      if (chunk)
        for (size_t i = 0; i < kChunk; ++i)
          if (chunk[i].node) f(chunk[i]);
  }

private:
  static constexpr size_t kChunk = 128;  // pages per second-level table (4 KB of slots)
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  size_t count_ = 0, bytes_ = 0, hand_ = 0;
};

}  // namespace xbase::cdx
