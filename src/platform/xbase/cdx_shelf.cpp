#include "platform/xbase/cdx_shelf.h"

#include <atomic>
#include <list>
#include <mutex>
#include <utility>

#include "platform/xbase/cdx_core.h"

namespace xbase::cdx {
namespace {

// Enough for every index an installation's routines open; the bytes bound
// what the decoded pages of large indexes may keep between opens.
constexpr size_t kMaxCores = 64;
constexpr size_t kMaxBytes = 64u << 20;

class Shelf {
 public:
  void Put(const FileId &id, std::shared_ptr<Core> core) {
    const size_t bytes = core->pager.CachedBytes();
    std::lock_guard<std::mutex> lock(mutex_);
    TakeLocked(id);  // another handle's core of the same file gives way to the newer one
    kept_.push_front({id, std::move(core), bytes});
    bytes_ += bytes;
    while (kept_.size() > kMaxCores || (bytes_ > kMaxBytes && kept_.size() > 1)) {
      bytes_ -= kept_.back().bytes;
      kept_.pop_back();
    }
  }

  std::shared_ptr<Core> Take(const FileId &id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeLocked(id);
  }

 private:
  struct Kept {
    FileId id;
    std::shared_ptr<Core> core;
    size_t bytes = 0;
  };

  std::shared_ptr<Core> TakeLocked(const FileId &id) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->id == id) {
        std::shared_ptr<Core> core = std::move(it->core);
        bytes_ -= it->bytes;
        kept_.erase(it);
        return core;
      }
    return nullptr;
  }

  std::mutex mutex_;
  std::list<Kept> kept_;  // the most recently kept first
  size_t bytes_ = 0;
};

// Set when the shelf is gone (at exit, or when a library that holds this
// engine is unloaded): a core closed after that is not kept. Trivially
// destructible, so it can still be read then.
std::atomic<bool> gShelfGone{false};

struct ShelfOfProcess {
  Shelf shelf;
  ~ShelfOfProcess() { gShelfGone = true; }
};

Shelf *TheShelf() {
  static ShelfOfProcess kept;
  return gShelfGone ? nullptr : &kept.shelf;
}

}  // namespace

void Shelve(const FileId &id, std::shared_ptr<Core> core) {
  if (Shelf *shelf = TheShelf()) shelf->Put(id, std::move(core));
}

std::shared_ptr<Core> Unshelve(const FileId &id) {
  Shelf *shelf = TheShelf();
  return shelf ? shelf->Take(id) : nullptr;
}

}  // namespace xbase::cdx
