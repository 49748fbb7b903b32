/*
 * Fills and clears cache slots while keeping the node and byte totals in step with them.
 */
#include "platform/xbase/cdx_cache.h"

#include <algorithm>

namespace xbase::cdx {

void NodeCache::Put(const std::shared_ptr<Node> &n) {
  size_t page = n->offset / kPageSize, chunk = page / kChunk;
  if (chunk >= chunks_.size()) chunks_.resize(chunk + 1);
  if (!chunks_[chunk]) chunks_[chunk] = std::make_unique<Slot[]>(kChunk);
  Slot &s = chunks_[chunk][page % kChunk];
  if (s.node) Erase(s);
  s.node = n;
  // The charge is stored because Erase must subtract this same amount even if the node's footprint
  // has changed since.
  s.charge = std::max(n->Footprint(), size_t{kPageSize});
  s.referenced = true;
  bytes_ += s.charge;
  ++count_;
}

void NodeCache::Erase(Slot &s) {
  bytes_ -= s.charge;
  --count_;
  s = Slot{};
}

}  // namespace xbase::cdx
