#pragma once
// One tag's B+ tree: descent, stepping between leaves through the parent path
// (never trusting sibling links, so a damaged file cannot loop), and the
// changes: insert, remove, splitting, merging and freeing nodes, growing and
// shrinking the root. Interior entries hold the greatest entry of their child.
// A split keeps the left part in the node's page, except at the right edge
// of a level, where the page keeps the right part (see SplitOffLeft).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cdx_pager.h"

namespace xbase::cdx {

// Where a tree starts: kept by the owner of the tag header.
struct TreeRoot {
  KeyShape shape;
  uint32_t headerOffset = 0;
  uint32_t root = 0;
  bool rootDirty = false;  // the header's root pointer must be rewritten
};

struct Frame {
  uint32_t offset;
  int64_t idx;                // entry (leaf) or child (interior) index
  std::shared_ptr<Node> node;  // held while the tree is unchanged (the owner's generation)
};
using Path = std::vector<Frame>;  // root first; empty = past either end

class Tree {
public:
  Tree(Pager &pager, TreeRoot &root) : pager_(pager), t_(root) {}

  // Navigation answers 0 on an entry, 3 past the end (path cleared), -1 on a damaged page.
  int Lower(std::string_view key, uint32_t recno, Path &p, std::string &err);  // first >= (key, recno)
  int UpperKey(std::string_view key, Path &p, std::string &err);              // first with a greater key
  int Edge(bool last, Path &p, std::string &err);
  int Step(Path &p, bool forward, std::string &err);
  bool Entry(Path &p, std::string &key, uint32_t &recno, std::string &err);

  // changed is false when the entry was already there (or, unique, its key).
  bool Insert(std::string_view key, uint32_t recno, bool unique, bool &changed, std::string &err);
  bool Remove(std::string_view key, uint32_t recno, bool &found, std::string &err);
  // A new tree: one empty root leaf.
  bool CreateRoot(std::string &err);

private:
  struct Held {
    std::shared_ptr<Node> node;
    size_t idx;
  };
  struct PathScratch;
  template <class Choose>
  int Descend(Path &p, bool forward, Choose choose, std::string &err);
  int Settle(Path &p, bool forward, std::string &err);
  const std::shared_ptr<Node> &At(Frame &f, std::string &err);
  bool DescendForChange(std::string_view key, uint32_t recno, std::vector<Held> &path, std::string &err);
  bool Rebalance(std::vector<Held> &path, bool shrinking, std::string &err);
  bool SettleRoot(std::shared_ptr<Node> root, std::string &err);
  bool Split(Node &n, std::shared_ptr<Node> &right, std::string &err);
  bool SplitOffLeft(Node &n, std::shared_ptr<Node> &left, std::string &err);
  bool SplitChild(Node &parent, size_t j, std::shared_ptr<Node> n, std::string &err);
  bool TryMerge(Node &parent, size_t j, bool &merged, std::string &err);
  bool Unlink(Node &n, std::string &err);
  bool SetLeft(uint32_t off, uint32_t left, std::string &err);
  void SetMax(Node &parent, size_t j, const Node &child);
  void Touch(Node &n) { pager_.MarkDirty(n); }

  Pager &pager_;
  TreeRoot &t_;
};

}  // namespace xbase::cdx
