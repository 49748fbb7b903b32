#pragma once
// Checks the on-disk shape of a compound index that other engines rely on
// but our own reads do not: every interior entry equals its child's greatest
// entry, sibling links chain each level in order, leaves sit at one depth,
// and every page is a header, a tree node or on the free chain exactly once.
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/xbase/cdx_node.h"

namespace cdxtest {

class StructureCheck {
public:
  // Answers "" when the file is sound, else what is wrong. pads: tag name -> pad byte (default blank).
  std::string Run(const std::string &path, const std::map<std::string, char> &pads = {}) {
    std::ifstream in(path, std::ios::binary);
    file_.assign(std::istreambuf_iterator<char>(in), {});
    if (file_.size() % 512 != 0 || file_.size() < 1536) return "size " + std::to_string(file_.size());
    owner_.assign(file_.size() / 512, "");
    if (!Claim(0, 2, "file header")) return problem_;
    std::vector<std::pair<std::string, uint32_t>> tags;
    std::vector<xbase::cdx::Node> leaves;
    if (!Tree("directory", U32(0), U16(12), ' ', &leaves)) return problem_;
    for (auto &leaf : leaves)
      for (size_t i = 0; i < leaf.Count(); ++i) {
        std::string name(leaf.KeyAt(i));
        name.erase(name.find_last_not_of(' ') + 1);
        tags.emplace_back(name, leaf.recnos[i]);
      }
    for (auto &[name, header] : tags) {
      if (!Claim(header, 2, name + " header")) return problem_;
      auto pad = pads.find(name);
      if (!Tree(name, U32(header), U16(header + 12), pad == pads.end() ? ' ' : pad->second, nullptr)) return problem_;
    }
    // Free pages as other writers read them: zeros, the next page's offset first, 0 at the end.
    for (uint32_t page = U32(4); page != 0 && page != 0xFFFFFFFFu; page = U32(page)) {
      if (page % 512 || page < 1024 || page + 512 > file_.size()) return "bad free page " + std::to_string(page);
      if (file_.find_first_not_of('\0', page + 4) < page + 512u) return "free page " + std::to_string(page) + " not zeroed";
      if (!Claim(page, 1, "free chain")) return problem_;
    }
    for (size_t i = 0; i < owner_.size(); ++i)
      if (owner_[i].empty()) return "page " + std::to_string(i * 512) + " belongs to nothing (leaked)";
    return "";
  }

private:
  uint32_t U32(size_t at) const {
    const auto *p = reinterpret_cast<const unsigned char *>(file_.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  uint16_t U16(size_t at) const {
    const auto *p = reinterpret_cast<const unsigned char *>(file_.data() + at);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  bool Fail(const std::string &what) {
    problem_ = what;
    return false;
  }
  bool Claim(uint32_t off, size_t pages, const std::string &who) {
    if (off % 512 || off + pages * 512 > file_.size()) return Fail(who + ": page outside the file");
    for (size_t i = 0; i < pages; ++i) {
      std::string &o = owner_[off / 512 + i];
      if (!o.empty()) return Fail(who + ": page " + std::to_string(off + 512 * i) + " also used by " + o);
      o = who;
    }
    return true;
  }

  // Level by level from the root; collects the leaves in order when asked.
  bool Tree(const std::string &who, uint32_t root, uint16_t keyLen, char pad, std::vector<xbase::cdx::Node> *leavesOut) {
    xbase::cdx::KeyShape shape{keyLen, pad, this};
    std::vector<uint32_t> level{root};
    for (int depth = 0; !level.empty(); ++depth) {
      if (depth > 40) return Fail(who + ": too deep");
      std::vector<xbase::cdx::Node> nodes;
      for (uint32_t off : level) {
        if (!Claim(off, 1, who)) return false;
        xbase::cdx::Node n;
        std::string err;
        if (!xbase::cdx::DecodeNode(reinterpret_cast<const unsigned char *>(file_.data() + off), off, shape,
                                    file_.size(), n, err))
          return Fail(who + ": " + err);
        if (n.root != (depth == 0)) return Fail(who + ": root flag wrong at " + std::to_string(off));
        if (depth > 0 && n.Count() == 0) return Fail(who + ": empty node at " + std::to_string(off));
        nodes.push_back(std::move(n));
      }
      for (size_t i = 0; i < nodes.size(); ++i) {
        uint32_t left = i ? nodes[i - 1].offset : 0xFFFFFFFFu, right = i + 1 < nodes.size() ? nodes[i + 1].offset : 0xFFFFFFFFu;
        if (nodes[i].left != left || nodes[i].right != right)
          return Fail(who + ": sibling links wrong at " + std::to_string(nodes[i].offset));
        if (i && nodes[i].leaf != nodes[0].leaf) return Fail(who + ": leaves at uneven depths");
      }
      std::vector<uint32_t> next;
      for (auto &n : nodes) {
        if (n.leaf) continue;
        for (size_t i = 0; i < n.Count(); ++i) {
          next.push_back(n.children[i]);
          if (!ChildMaxMatches(n, i, shape)) return Fail(who + ": entry is not its child's greatest at " + std::to_string(n.offset));
        }
      }
      if (nodes[0].leaf && leavesOut) *leavesOut = std::move(nodes);
      level = std::move(next);
    }
    return true;
  }

  bool ChildMaxMatches(const xbase::cdx::Node &parent, size_t i, const xbase::cdx::KeyShape &shape) {
    xbase::cdx::Node child;
    std::string err;
    uint32_t off = parent.children[i];
    if (!xbase::cdx::DecodeNode(reinterpret_cast<const unsigned char *>(file_.data() + off), off, shape, file_.size(),
                                child, err) ||
        child.Count() == 0)
      return false;
    size_t last = child.Count() - 1;
    return child.KeyAt(last) == parent.KeyAt(i) && child.recnos[last] == parent.recnos[i];
  }

  std::string file_, problem_;
  std::vector<std::string> owner_;
};

}  // namespace cdxtest
