// A copy of an open compound index with every tree built afresh as densely
// as the format allows, as other FoxPro-family writers build an index: leaves
// filled to the last byte with the sharing that takes prefix bytes from the
// previous key's trailing pad, interior nodes full. Tag headers keep their
// bytes but the root; the copy has no free pages. The caller holds the lock.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/xbase/cdx_bytes.h"
#include "platform/xbase/cdx_core.h"

namespace xbase::cdx {
namespace {

constexpr uint32_t kHeaderSize = 1024;

struct Entry {
  std::string key;
  uint32_t recno;
  uint32_t child;
};

class Image {
public:
  uint32_t Allocate(size_t pages) {
    const auto off = static_cast<uint32_t>(bytes_.size());
    bytes_.resize(bytes_.size() + pages * kPageSize);
    return off;
  }
  unsigned char *At(uint32_t off) { return bytes_.data() + off; }
  bool WriteTo(const std::string &path, std::string &err) const {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) err = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
  }

private:
  std::vector<unsigned char> bytes_;
};

Node Fresh(const KeyShape &shape, bool leaf) {
  Node n;
  n.keyLen = shape.keyLen;
  n.pad = shape.pad;
  n.leaf = leaf;
  return n;
}

void Add(Node &n, const Entry &e) {
  n.keys += e.key;
  n.recnos.push_back(e.recno);
  if (!n.leaf) n.children.push_back(e.child);
  RecountStored(n, n.pad);
}

// One level of nodes over entries: leaves take entries while the dense
// encoding fits, interior nodes as many as a page holds.
std::vector<Node> Level(const std::vector<Entry> &entries, const KeyShape &shape, bool leaf) {
  std::vector<Node> nodes{Fresh(shape, leaf)};
  for (const Entry &e : entries) {
    Node &cur = nodes.back();
    Add(cur, e);
    const bool fits = leaf ? LeafDenseBytes(cur) <= kPageSize : cur.Count() <= InteriorCapacity(shape.keyLen);
    if (fits || cur.Count() == 1) continue;
    cur.keys.resize(cur.keys.size() - shape.keyLen);  // the entry opens the next node
    cur.recnos.pop_back();
    if (!leaf) cur.children.pop_back();
    RecountStored(cur, shape.pad);
    nodes.push_back(Fresh(shape, leaf));
    Add(nodes.back(), e);
  }
  return nodes;
}

// Builds a tree over sorted entries; answers its root.
uint32_t BuildTree(Image &img, std::vector<Entry> entries, const KeyShape &shape) {
  bool leaf = true;
  for (;;) {
    std::vector<Node> nodes = Level(entries, shape, leaf);
    for (Node &n : nodes) n.offset = img.Allocate(1);
    entries.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
      Node &n = nodes[i];
      n.left = i ? nodes[i - 1].offset : kNoPage;
      n.right = i + 1 < nodes.size() ? nodes[i + 1].offset : kNoPage;
      n.root = nodes.size() == 1;
      EncodeNode(n, shape.pad, img.At(n.offset), true);
      if (n.Count() > 0) entries.push_back({std::string(n.KeyAt(n.Count() - 1)), n.recnos.back(), n.offset});
    }
    if (nodes.size() == 1) return nodes[0].offset;
    leaf = false;
  }
}

bool Entries(Pager &pager, TreeRoot &root, std::vector<Entry> &out, std::string &err) {
  Tree tree(pager, root);
  Path p;
  Entry e{};
  int r = tree.Edge(false, p, err);
  for (; r == 0; r = tree.Step(p, true, err)) {
    if (!tree.Entry(p, e.key, e.recno, err)) return false;
    out.push_back(e);
  }
  return r == 3;
}

}  // namespace

bool WritePacked(Core &core, const std::string &path, std::string &err) {
  Image img;
  img.Allocate(2);
  if (!core.pager.ReadAt(0, img.At(0), kHeaderSize, err)) return false;
  std::vector<Entry> directory;
  for (auto &t : core.tags) {
    if (t->gone) continue;
    const uint32_t header = img.Allocate(2);
    if (!core.pager.ReadAt(t->tree.headerOffset, img.At(header), kHeaderSize, err)) return false;
    std::vector<Entry> entries;
    if (!Entries(core.pager, t->tree, entries, err)) return false;
    Put32(img.At(header), BuildTree(img, std::move(entries), t->tree.shape));
    std::string name = t->info.name;
    name.resize(core.dir.shape.keyLen, ' ');
    directory.push_back({name, header, 0});
  }
  std::sort(directory.begin(), directory.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
  Put32(img.At(0), BuildTree(img, std::move(directory), core.dir.shape));
  Put32(img.At(4), 0);  // no free pages
  return img.WriteTo(path, err);
}

}  // namespace xbase::cdx
