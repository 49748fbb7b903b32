// Starting tags again after another program wrote an index over a killed
// change of ours: every page is accounted for (the headers, the directory,
// the trees of the tags kept), the rest goes on the free chain, and the tags
// to rebuild get an empty root each. The free chain is rebuilt before any
// page is taken from it, so that a chain damaged by the mixed writes can
// never hand out a page in use. The caller holds the index's write lock and
// the table's file lock, and writes it all as one change.
#include <algorithm>
#include <map>

#include "platform/xbase/cdx_core.h"

namespace xbase::cdx {
namespace {

constexpr size_t kMaxDepth = 48;

// Every page of a tree, level by level; false when a page is damaged,
// claimed by another tree here, or met twice.
bool TreePages(Pager &pager, const TreeRoot &root, std::vector<uint32_t> &out, std::string &err) {
  std::vector<uint32_t> level{root.root};
  for (size_t depth = 0; !level.empty(); ++depth) {
    if (depth > kMaxDepth) {
      err = "index " + pager.Path() + ": a tree deeper than any valid tree";
      return false;
    }
    std::vector<uint32_t> next;
    for (uint32_t off : level) {
      auto n = pager.Get(off, root.shape, err);
      if (!n) return false;
      out.push_back(off);
      if (!n->leaf) next.insert(next.end(), n->children.begin(), n->children.end());
    }
    level = std::move(next);
  }
  std::vector<uint32_t> sorted = out;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    err = "index " + pager.Path() + ": a tree meets one page twice";
    return false;
  }
  return true;
}

class Pages {
public:
  explicit Pages(uint64_t size) : owned_(size / kPageSize, 0) {}
  size_t Count() const { return owned_.size(); }
  bool Free(uint32_t off) const { return off % kPageSize == 0 && off / kPageSize < owned_.size() && !owned_[off / kPageSize]; }
  bool CanClaim(const std::vector<uint32_t> &pages, size_t each) const {
    for (uint32_t off : pages)
      for (size_t i = 0; i < each; ++i)
        if (!Free(static_cast<uint32_t>(off + i * kPageSize))) return false;
    return true;
  }
  void Claim(const std::vector<uint32_t> &pages, size_t each) {
    for (uint32_t off : pages)
      for (size_t i = 0; i < each; ++i) owned_[off / kPageSize + i] = 1;
  }

private:
  std::vector<char> owned_;
};

}  // namespace

bool Core::ResetTags(std::vector<std::string> &names, const std::vector<std::string> &buildable, std::string &err) {
  const std::string where = "index " + pager.Path() + ": ";
  if (pager.HasDirty()) {
    err = where + "unwritten changes before a reset of its tags";
    return false;
  }
  auto reset = [&](const TagState &t) { return std::find(names.begin(), names.end(), t.info.name) != names.end(); };
  Pages pages(pager.FileSize());
  std::vector<uint32_t> fixed{0}, dirPages;
  if (!pages.CanClaim(fixed, 2) || !TreePages(pager, dir, dirPages, err) || !pages.CanClaim(dirPages, 1)) {
    err = where + "the tag directory cannot be read (" + err + ")";
    return false;
  }
  pages.Claim(fixed, 2);
  pages.Claim(dirPages, 1);
  std::vector<uint32_t> headers;
  for (auto &t : tags)
    if (!t->gone) headers.push_back(t->tree.headerOffset);
  if (!pages.CanClaim(headers, 2)) {
    err = where + "two tag headers overlap";
    return false;
  }
  pages.Claim(headers, 2);
  for (auto &t : tags) {
    if (t->gone || reset(*t)) continue;
    std::vector<uint32_t> mine;
    std::string why;
    if (TreePages(pager, t->tree, mine, why) && pages.CanClaim(mine, 1)) {
      pages.Claim(mine, 1);
    } else if (std::find(buildable.begin(), buildable.end(), t->info.name) != buildable.end()) {
      names.push_back(t->info.name);
    } else {
      err = where + "tag " + t->info.name + " cannot be walked" + (why.empty() ? "" : " (" + why + ")");
      return false;
    }
  }
  for (auto &t : tags)
    if (!t->gone && reset(*t)) pager.Drop(t.get());

  // The free chain as far as it is sound, then every other page of nobody.
  std::vector<uint32_t> chain;
  std::vector<char> seen(pages.Count(), 0);
  uint32_t lastNext = 0;
  for (uint32_t off = pager.FreeHead(); off >= 2 * kPageSize && pages.Free(off) && !seen[off / kPageSize];) {
    seen[off / kPageSize] = 1;
    chain.push_back(off);
    if (!pager.FreeLink(off, lastNext, err)) return false;
    off = lastNext;
  }
  std::map<uint32_t, uint32_t> links;
  std::vector<uint32_t> extra;
  for (size_t page = 2; page < pages.Count(); ++page)
    if (pages.Free(static_cast<uint32_t>(page * kPageSize)) && !seen[page]) extra.push_back(static_cast<uint32_t>(page * kPageSize));
  for (size_t i = 0; i < extra.size(); ++i) links[extra[i]] = i + 1 < extra.size() ? extra[i + 1] : (chain.empty() ? kNoPage : chain[0]);
  if (!chain.empty() && lastNext != 0 && lastNext != kNoPage) links[chain.back()] = kNoPage;
  pager.ReplaceFreeChain(!extra.empty() ? extra[0] : (chain.empty() ? 0 : chain[0]), links);

  for (auto &t : tags) {
    if (t->gone || !reset(*t)) continue;
    if (!Tree(pager, t->tree).CreateRoot(err)) return false;
    ++t->generation;
    changed = true;
  }
  return true;
}

}  // namespace xbase::cdx
