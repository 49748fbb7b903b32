// A cursor walks one tag in its logical order: the stored (ascending) order,
// or its reverse for a descending tag.
#include <memory>

#include "platform/xbase/cdx_core.h"

namespace xbase::cdx {
namespace {

class CursorImpl final : public CdxCursor {
public:
  CursorImpl(std::shared_ptr<Core> core, TagState *tag) : core_(std::move(core)), tag_(tag) {}

  int First() override { return Edge(Desc()); }
  int Last() override { return Edge(!Desc()); }

  int Seek(std::string_view key) override {
    if (!Usable(key)) return -1;
    int r;
    if (!Desc()) {
      r = Land(Tr().Lower(key, 0, path_, err_));
    } else {  // the last stored entry whose key <= key
      r = Tr().UpperKey(key, path_, err_);
      r = Land(r == 3 ? Tr().Edge(true, path_, err_) : r == 0 ? Tr().Step(path_, false, err_) : r);
    }
    return r == 0 ? (key_ == key ? 0 : 2) : r;
  }

  int SeekEntry(std::string_view key, uint32_t recno) override {
    if (!Usable(key)) return -1;
    int r = Tr().Lower(key, recno, path_, err_);
    bool exact = r == 0 && OnEntry(key, recno);
    if (Desc() && r >= 0 && !exact)
      r = r == 3 ? Tr().Edge(true, path_, err_) : Tr().Step(path_, false, err_);
    r = Land(r);
    return r == 0 ? (exact ? 0 : 2) : r;
  }

  int Next() override { return Move(!Desc()); }
  int Prev() override { return Move(Desc()); }

  bool Valid() const override { return valid_; }
  std::string Key() const override { return valid_ ? key_ : std::string(); }
  uint32_t Recno() const override { return valid_ ? recno_ : 0; }
  std::string LastError() const override { return err_; }

private:
  bool Desc() const { return tag_->info.descending; }
  Tree Tr() { return Tree(core_->pager, tag_->tree); }

  bool Usable(std::string_view key) {
    if (!Usable()) return false;
    if (key.size() == tag_->info.keyLen) return true;
    valid_ = false;
    err_ = "tag " + tag_->info.name + " takes keys of " + std::to_string(tag_->info.keyLen) + " bytes";
    return false;
  }
  bool Usable() {
    if (!tag_->gone) return true;
    valid_ = false;
    err_ = "tag " + tag_->info.name + " is no longer in the index";
    return false;
  }

  bool OnEntry(std::string_view key, uint32_t recno) {
    std::string k;
    uint32_t r = 0;
    return Tr().Entry(path_, k, r, err_) && k == key && r == recno;
  }

  // Takes the answer of a tree move: reads the entry it landed on.
  int Land(int r) {
    valid_ = false;
    if (r == 0 && !Tr().Entry(path_, key_, recno_, err_)) r = -1;
    if (r != 0) {
      path_.clear();
      return r;
    }
    valid_ = true;
    gen_ = tag_->generation;
    return 0;
  }

  int Edge(bool last) {
    if (!Usable()) return -1;
    return Land(Tr().Edge(last, path_, err_));
  }

  // One stored step forward or back. After a change to the tag the path may
  // be stale: find the entry again (or the place it was) and step from there.
  int Move(bool forward) {
    if (!Usable()) return -1;
    if (!valid_) return 3;
    if (gen_ == tag_->generation) return Land(Tr().Step(path_, forward, err_));
    int r = Tr().Lower(key_, recno_, path_, err_);
    if (r < 0) return Land(r);
    if (forward) {
      if (r == 0 && OnEntry(key_, recno_)) r = Tr().Step(path_, true, err_);
    } else {
      r = r == 3 ? Tr().Edge(true, path_, err_) : Tr().Step(path_, false, err_);
    }
    return Land(r);
  }

  std::shared_ptr<Core> core_;
  TagState *tag_;
  Path path_;
  bool valid_ = false;
  std::string key_;
  uint32_t recno_ = 0;
  uint64_t gen_ = 0;
  std::string err_;
};

}  // namespace

std::unique_ptr<CdxCursor> MakeCursor(std::shared_ptr<Core> core, TagState *tag) {
  return std::make_unique<CursorImpl>(std::move(core), tag);
}

}  // namespace xbase::cdx
