#include "platform/xbase/cdx_tree.h"

#include <cstring>

namespace xbase::cdx {
namespace {

// A tree of 4 billion entries with two per node is 32 levels deep.
constexpr size_t kMaxDepth = 48;

bool IsLink(uint32_t off) { return off != kNoPage && off != 0; }

int Damaged(std::string &err, const std::string &what) {
  err = what;
  return -1;
}

}  // namespace

// The path of a change, kept between changes so that its memory is reused;
// it holds its nodes only while the change runs.
struct Tree::PathScratch {
  std::vector<Held> &held;
  PathScratch() : held(Pool()) { held.clear(); }
  ~PathScratch() { held.clear(); }
  static std::vector<Held> &Pool() {
    thread_local std::vector<Held> pool;
    return pool;
  }
};

bool Tree::CreateRoot(std::string &err) {
  auto root = pager_.Allocate(t_.shape, true, err);
  if (!root) return false;
  root->root = true;
  t_.root = root->offset;
  t_.rootDirty = true;
  return true;
}

template <class Choose>
int Tree::Descend(Path &p, bool forward, Choose choose, std::string &err) {
  p.clear();
  uint32_t off = t_.root;
  for (size_t depth = 0; depth < kMaxDepth; ++depth) {
    auto n = pager_.Get(off, t_.shape, err);
    if (!n) return -1;
    int64_t i = choose(*n);
    if (n->leaf) {
      p.push_back({off, i, n});
      return Settle(p, forward, err);
    }
    i = std::max<int64_t>(0, std::min<int64_t>(i, static_cast<int64_t>(n->Count()) - 1));
    off = n->children[static_cast<size_t>(i)];
    p.push_back({n->offset, i, std::move(n)});
  }
  return Damaged(err, "index " + pager_.Path() + ": tree deeper than any valid tree");
}

int Tree::Lower(std::string_view key, uint32_t recno, Path &p, std::string &err) {
  return Descend(p, true, [&](const Node &n) { return static_cast<int64_t>(LowerBound(n, key, recno)); }, err);
}

int Tree::UpperKey(std::string_view key, Path &p, std::string &err) {
  return Descend(p, true, [&](const Node &n) { return static_cast<int64_t>(UpperBoundKey(n, key)); }, err);
}

int Tree::Edge(bool last, Path &p, std::string &err) {
  return Descend(p, !last, [&](const Node &n) { return last ? static_cast<int64_t>(n.Count()) - 1 : 0; }, err);
}

int Tree::Step(Path &p, bool forward, std::string &err) {
  if (p.empty()) return 3;
  p.back().idx += forward ? 1 : -1;
  return Settle(p, forward, err);
}

// Moves from an index just off the end of a leaf to the nearest entry in that
// direction, through the parents. Keys must keep growing (or shrinking) from
// leaf to leaf, which also stops a damaged tree that points back into itself.
int Tree::Settle(Path &p, bool forward, std::string &err) {
  std::string bound;
  uint32_t boundRecno = 0;
  uint64_t hops = 0, maxHops = pager_.FileSize() / kPageSize + 1;
  for (;;) {
    std::shared_ptr<Node> leaf = At(p.back(), err);
    if (!leaf) return -1;
    int64_t count = static_cast<int64_t>(leaf->Count());
    if (count > 0 && !bound.empty()) {
      int c = CompareEntry(*leaf, forward ? 0 : count - 1, bound, boundRecno);
      if (forward ? c <= 0 : c >= 0) return Damaged(err, "index " + pager_.Path() + ": keys out of order between pages");
    }
    if (p.back().idx >= 0 && p.back().idx < count) return 0;
    if (count > 0) {
      size_t edge = forward ? count - 1 : 0;
      bound.assign(leaf->KeyAt(edge));
      boundRecno = leaf->recnos[edge];
    }
    if (++hops > maxHops) return Damaged(err, "index " + pager_.Path() + ": pages form a loop");
    const size_t depth = p.size();
    int64_t level = static_cast<int64_t>(depth) - 2;
    std::shared_ptr<Node> parent;
    for (; level >= 0; --level) {
      parent = At(p[level], err);
      if (!parent) return -1;
      int64_t next = p[level].idx + (forward ? 1 : -1);
      if (next >= 0 && next < static_cast<int64_t>(parent->Count())) {
        p[level].idx = next;
        break;
      }
    }
    if (level < 0) {
      p.clear();
      return 3;
    }
    p.resize(static_cast<size_t>(level) + 1);
    uint32_t off = parent->children[static_cast<size_t>(p.back().idx)];
    while (p.size() < depth) {
      auto n = pager_.Get(off, t_.shape, err);
      if (!n) return -1;
      if (n->leaf != (p.size() == depth - 1)) return Damaged(err, "index " + pager_.Path() + ": leaves at uneven depths");
      int64_t i = forward ? 0 : static_cast<int64_t>(n->Count()) - 1;
      uint32_t here = off;
      if (!n->leaf) off = n->children[static_cast<size_t>(i)];
      p.push_back({here, i, std::move(n)});
    }
  }
}

const std::shared_ptr<Node> &Tree::At(Frame &f, std::string &err) {
  if (!f.node) f.node = pager_.Get(f.offset, t_.shape, err);
  return f.node;
}

bool Tree::Entry(Path &p, std::string &key, uint32_t &recno, std::string &err) {
  if (p.empty()) return false;
  const std::shared_ptr<Node> &leaf = At(p.back(), err);
  if (!leaf) return false;
  size_t i = static_cast<size_t>(p.back().idx);
  if (i >= leaf->Count()) return false;
  key.assign(leaf->KeyAt(i));
  recno = leaf->recnos[i];
  return true;
}

bool Tree::DescendForChange(std::string_view key, uint32_t recno, std::vector<Held> &path, std::string &err) {
  uint32_t off = t_.root;
  for (size_t depth = 0; depth < kMaxDepth; ++depth) {
    auto n = pager_.Get(off, t_.shape, err);
    if (!n) return false;
    size_t i = LowerBound(*n, key, recno);
    if (n->leaf) {
      path.push_back({n, i});
      return true;
    }
    if (i == n->Count()) i = n->Count() - 1;
    path.push_back({n, i});
    off = n->children[i];
  }
  err = "index " + pager_.Path() + ": tree deeper than any valid tree";
  return false;
}

bool Tree::Insert(std::string_view key, uint32_t recno, bool unique, bool &changed, std::string &err) {
  changed = false;
  if (unique) {
    Path p;
    int r = Lower(key, 0, p, err);
    if (r < 0) return false;
    std::string found;
    uint32_t foundRecno = 0;
    if (r == 0 && Entry(p, found, foundRecno, err) && found == key) return true;
  }
  PathScratch path;
  if (!DescendForChange(key, recno, path.held, err)) return false;
  Node &leaf = *path.held.back().node;
  size_t i = path.held.back().idx;
  if (i < leaf.Count() && CompareEntry(leaf, i, key, recno) == 0) return true;
  InsertEntry(leaf, i, key, recno, 0, leaf.pad);
  Touch(leaf);
  changed = true;
  return Rebalance(path.held, false, err);
}

bool Tree::Remove(std::string_view key, uint32_t recno, bool &found, std::string &err) {
  found = false;
  PathScratch path;
  if (!DescendForChange(key, recno, path.held, err)) return false;
  Node &leaf = *path.held.back().node;
  size_t i = path.held.back().idx;
  if (i >= leaf.Count() || CompareEntry(leaf, i, key, recno) != 0) return true;
  EraseEntry(leaf, i, leaf.pad);
  Touch(leaf);
  found = true;
  return Rebalance(path.held, true, err);
}

void Tree::SetMax(Node &parent, size_t j, const Node &child) {
  size_t last = child.Count() - 1;
  SetEntryKey(parent, j, child.KeyAt(last), child.recnos[last], parent.pad);
}

bool Tree::SetLeft(uint32_t off, uint32_t left, std::string &err) {
  if (!IsLink(off)) return true;
  auto n = pager_.Get(off, t_.shape, err);
  if (!n) return false;
  n->left = left;
  Touch(*n);
  return true;
}

bool Tree::Unlink(Node &n, std::string &err) {
  if (IsLink(n.left)) {
    auto l = pager_.Get(n.left, t_.shape, err);
    if (!l) return false;
    l->right = n.right;
    Touch(*l);
  }
  return SetLeft(n.right, n.left, err);
}

bool Tree::Split(Node &n, std::shared_ptr<Node> &right, std::string &err) {
  right = pager_.Allocate(t_.shape, n.leaf, err);
  if (!right) return false;
  MoveTail(n, SplitPoint(n), *right, n.pad);
  right->right = n.right;
  right->left = n.offset;
  if (!SetLeft(n.right, right->offset, err)) return false;
  n.right = right->offset;
  Touch(n);
  Touch(*right);
  if (!Fits(n)) {
    err = "index " + pager_.Path() + ": cannot split a page";
    return false;
  }
  return true;
}

// The right-most node of its level keeps its page and its last entries; a
// new page before it takes as many of the first ones as it holds. Keys added
// in order so leave full pages behind them, and the right edge of the tree,
// which each such addition rewrites, stays where it is (Core keeps it in one
// run of pages, written at once).
bool Tree::SplitOffLeft(Node &n, std::shared_ptr<Node> &left, std::string &err) {
  left = pager_.Allocate(t_.shape, n.leaf, err);
  if (!left) return false;
  MoveHead(n, FillPoint(n), *left, n.pad);
  left->left = n.left;
  left->right = n.offset;
  if (IsLink(n.left)) {
    auto l = pager_.Get(n.left, t_.shape, err);
    if (!l) return false;
    l->right = left->offset;
    Touch(*l);
  }
  n.left = left->offset;
  Touch(n);
  Touch(*left);
  if (!Fits(*left)) {
    err = "index " + pager_.Path() + ": cannot split a page";
    return false;
  }
  return true;
}

// Splits child j of parent until every piece fits our encoding: a page that
// another writer filled with a denser sharing can need more than two.
bool Tree::SplitChild(Node &parent, size_t j, std::shared_ptr<Node> n, std::string &err) {
  for (size_t pieces = 0; !Fits(*n); ++pieces) {
    std::shared_ptr<Node> other;
    const bool rightMost = !IsLink(n->right);
    if (pieces > kPageSize || !(rightMost ? SplitOffLeft(*n, other, err) : Split(*n, other, err))) {
      if (err.empty()) err = "index " + pager_.Path() + ": cannot split a page";
      return false;
    }
    size_t last = other->Count() - 1;
    if (rightMost) {
      InsertEntry(parent, j, other->KeyAt(last), other->recnos[last], other->offset, parent.pad);
      SetMax(parent, ++j, *n);
      continue;
    }
    SetMax(parent, j, *n);
    InsertEntry(parent, j + 1, other->KeyAt(last), other->recnos[last], other->offset, parent.pad);
    n = std::move(other);
    ++j;
  }
  return true;
}

// Merges child j of parent with a neighbour under the same parent when it is
// underfull and the two fit one page; the right one of the pair is freed.
bool Tree::TryMerge(Node &parent, size_t j, bool &merged, std::string &err) {
  merged = false;
  auto n = pager_.Get(parent.children[j], t_.shape, err);
  if (!n) return false;
  if (!Underfull(*n)) return true;
  for (size_t left : {j, j - 1}) {
    if (left == SIZE_MAX || left + 1 >= parent.Count()) continue;
    auto a = left == j ? n : pager_.Get(parent.children[left], t_.shape, err);
    auto b = left == j ? pager_.Get(parent.children[left + 1], t_.shape, err) : n;
    if (!a || !b) return false;
    if (a->leaf != b->leaf) {
      err = "index " + pager_.Path() + ": leaves at uneven depths";
      return false;
    }
    if (!CanAppend(*a, *b)) continue;
    AppendNode(*a, *b);
    a->right = b->right;
    if (!SetLeft(b->right, a->offset, err)) return false;
    Touch(*a);
    pager_.Release(b);
    EraseEntry(parent, left + 1, parent.pad);
    SetMax(parent, left, *a);
    merged = true;
    return true;
  }
  return true;
}

// Settles the nodes of a changed path from the leaf up: splits what overflows,
// frees what emptied, merges what shrank (after a remove) and keeps every
// parent entry equal to its child's greatest entry.
bool Tree::Rebalance(std::vector<Held> &path, bool shrinking, std::string &err) {
  for (size_t level = path.size() - 1; level > 0; --level) {
    Node &n = *path[level].node;
    Node &parent = *path[level - 1].node;
    size_t j = path[level - 1].idx;
    bool changed = true;
    if (!Fits(n)) {
      if (!SplitChild(parent, j, path[level].node, err)) return false;
    } else if (n.Count() == 0) {
      if (!Unlink(n, err)) return false;
      pager_.Release(path[level].node);
      EraseEntry(parent, j, parent.pad);
    } else {
      bool merged = false;
      if (shrinking && !TryMerge(parent, j, merged, err)) return false;
      if (!merged) {
        size_t last = n.Count() - 1;
        if (CompareEntry(parent, j, n.KeyAt(last), n.recnos[last]) == 0)
          changed = false;
        else
          SetMax(parent, j, n);
      }
    }
    if (!changed) return true;
    Touch(parent);
  }
  return SettleRoot(path[0].node, err);
}

bool Tree::SettleRoot(std::shared_ptr<Node> root, std::string &err) {
  for (size_t guard = 0; guard < kMaxDepth; ++guard) {
    Node &n = *root;
    if (!Fits(n)) {  // a new root above the pieces; it may need splitting in turn
      auto top = pager_.Allocate(t_.shape, false, err);
      if (!top) return false;
      n.root = false;
      top->root = true;
      InsertEntry(*top, 0, n.KeyAt(n.Count() - 1), n.recnos.back(), n.offset, top->pad);
      Touch(n);
      if (!SplitChild(*top, 0, root, err)) return false;
      Touch(*top);
      t_.root = top->offset;
      t_.rootDirty = true;
      root = top;
      continue;
    }
    if (!n.leaf && n.Count() == 0) {  // every child went: an empty root leaf again
      n.leaf = true;
      n.keys.clear();
      n.recnos.clear();
      n.children.clear();
      RecountStored(n, n.pad);
      n.reshaped = true;
      Touch(n);
      return true;
    }
    if (n.leaf || n.Count() > 1) return true;
    auto child = pager_.Get(n.children[0], t_.shape, err);  // one child: it becomes the root
    if (!child) return false;
    child->root = true;
    child->left = child->right = kNoPage;
    Touch(*child);
    t_.root = child->offset;
    t_.rootDirty = true;
    pager_.Release(root);
    root = child;
  }
  return true;
}

}  // namespace xbase::cdx
