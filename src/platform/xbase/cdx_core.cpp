/*
 * Creates, loads, extends and saves a compound index: a directory tree of tag names whose entries
 * lead to tag headers, each giving the root of that tag's own tree. Load reads the header and the
 * directory into tags; Refresh and StillCurrent compare the file with the values kept by Remember
 * to judge whether that picture still holds. Tree changes gather in the pager until Flush commits
 * them with the new roots and a raised counter. After a failed Flush or an Abandon, reload makes
 * the next Refresh load again.
 */
#include "platform/xbase/cdx_core.h"

#include "platform/xbase/cdx_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace xbase::cdx {
namespace {

constexpr uint32_t kHeaderSize = 1024;
constexpr uint8_t kOptUnique = 0x01, kOptFor = 0x08, kOptCompact = 0x20, kOptCompound = 0x40, kOptStructural = 0x80;
// The second half of a tag header, shared by the key expression and the FOR expression, each ended
// by a zero byte.
constexpr size_t kPool = 512;

char PadFor(char keyType) { return keyType == 'C' ? ' ' : '\0'; }

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = UpperChar(c);
  return out;
}

std::string TrimName(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// A 1024-byte tag header (the file header has the same layout).
void BuildHeader(unsigned char *h, uint32_t root, uint16_t keyLen, uint8_t options, bool descending,
                 const std::string &keyExpr, const std::string &forExpr) {
  // Zeroing first also supplies the terminators of both expressions, which the copies at the end
  // do not write.
  std::memset(h, 0, kHeaderSize);
  Put32(h, root);
  Put16(h + 12, keyLen);
  h[14] = options;
  h[15] = 1;
  Put16(h + 0x1F6, descending ? 1 : 0);
  if (keyExpr.empty()) return;  // the directory has no expressions
  // Lengths count the terminator: key "NAME" with FOR "A>1" stores 5 and 4, and the FOR text
  // starts at pool offset 5. An empty FOR is stored as length 1.
  Put16(h + 0x1F8, keyExpr.size() + 1);
  Put16(h + 0x1FA, forExpr.size() + 1);
  Put16(h + 0x1FC, 0);
  Put16(h + 0x1FE, keyExpr.size() + 1);
  std::memcpy(h + 512, keyExpr.data(), keyExpr.size());
  std::memcpy(h + 512 + keyExpr.size() + 1, forExpr.data(), forExpr.size());
}

}  // namespace

bool Core::Format(std::string &err) {
  uint32_t off = 0;
  // Load looks for this header at offset 0, so the block has to be the first one of an empty file.
  if (!pager.AllocateBlock(2, off, err)) return false;
  dir.shape = {10, ' ', &dir};
  dir.headerOffset = off;
  if (!Tree(pager, dir).CreateRoot(err)) return false;
  // The header built below already carries the root, so Flush needs no separate patch for it.
  dir.rootDirty = false;
  unsigned char h[kHeaderSize];
  BuildHeader(h, dir.root, 10, kOptCompact | kOptCompound | kOptStructural, false, "", "");
  if (!pager.WriteAt(off, h, sizeof h, err)) return false;
  changed = true;
  return Flush(err);
}

// Assigns to t only after every check has passed, so a failure leaves the entry's earlier contents
// in place for ReadDirectory to mark as gone.
bool Core::ReadTagHeader(const std::string &name, uint32_t off, TagState &t, std::string &err) {
  const std::string where = "index " + pager.Path() + ": tag " + name + ": ";
  // The offset comes from the file. The sum is taken in 64 bits, since near the top of the 32-bit
  // range it would wrap and pass the test.
  if (off % kPageSize != 0 || off < kHeaderSize || off + uint64_t{kHeaderSize} > pager.FileSize()) {
    err = where + "header outside the file";
    return false;
  }
  unsigned char h[kHeaderSize];
  if (!pager.ReadAt(off, h, sizeof h, err)) return false;
  uint16_t keyLen = static_cast<uint16_t>(h[12] | h[13] << 8);
  if (keyLen == 0 || keyLen > kMaxKeyLen) {
    err = where + "bad key length " + std::to_string(keyLen);
    return false;
  }
  const char *pool = reinterpret_cast<const char *>(h + 512);
  const void *keyEnd = std::memchr(pool, 0, kPool);
  if (!keyEnd) {
    err = where + "key expression is not terminated";
    return false;
  }
  size_t keySize = static_cast<size_t>(static_cast<const char *>(keyEnd) - pool);
  std::string forExpr;
  uint8_t options = h[14];
  if (options & kOptFor) {
    const char *rest = pool + keySize + 1;
    // A key expression of 511 bytes puts its terminator on the last pool byte; nothing is left to
    // search then, and the FOR flag counts as an error.
    const void *forEnd = keySize + 1 < kPool ? std::memchr(rest, 0, kPool - keySize - 1) : nullptr;
    if (!forEnd) {
      err = where + "FOR expression is not terminated";
      return false;
    }
    forExpr.assign(rest, static_cast<const char *>(forEnd));
  }
  // The key type is not read from the header, so the value already in t is carried over; it also
  // decides the pad character of the tree.
  char keyType = t.info.keyType;
  t.info = CdxTagInfo{name, std::string(pool, keySize), forExpr, keyLen, keyType,
                      (h[0x1F6] | h[0x1F7] << 8) != 0, (options & kOptUnique) != 0};
  t.tree.shape = {keyLen, PadFor(keyType), &t};
  t.tree.headerOffset = off;
  t.tree.root = Get32(h);
  t.tree.rootDirty = false;
  // Goes up whenever an entry is read again or marked gone, so a holder of the earlier number can
  // tell that its view is outdated.
  ++t.generation;
  t.gone = false;
  return true;
}

bool Core::Load(std::string &err) {
  verified = false;
  const std::string where = "index " + pager.Path() + ": ";
  if (!pager.StatSize(err)) return false;
  // The least a file can hold is the header and one page for the directory's root.
  if (pager.FileSize() < kHeaderSize + kPageSize) {
    err = where + "file too short to be a compound index";
    return false;
  }
  unsigned char h[kHeaderSize];
  if (!pager.ReadAt(0, h, sizeof h, err)) return false;
  uint16_t keyLen = static_cast<uint16_t>(h[12] | h[13] << 8);
  if (keyLen == 0 || keyLen > kMaxKeyLen) {
    err = where + "bad tag directory (key length " + std::to_string(keyLen) + ")";
    return false;
  }
  dir.shape = {keyLen, ' ', &dir};
  dir.headerOffset = 0;
  dir.root = Get32(h);
  dir.rootDirty = false;
  pager.SetFreeHead(Get32(h + 4));
  counter_ = Get32BE(h + 8);

  // Tag entries live as long as the core (cursors point at them): an entry
  // not found again, or found damaged, stays behind marked gone.
  std::vector<std::unique_ptr<TagState>> old;
  // Emptying tags lets ReadDirectory move matching entries back in directory order; what is still
  // non-null in old afterwards was not found.
  old.swap(tags);
  bool ok = ReadDirectory(old, err);
  for (auto &o : old) {
    if (!o) continue;
    o->gone = true;
    ++o->generation;
    tags.push_back(std::move(o));
  }
  if (ok) Remember();
  return ok;
}

bool Core::ReadDirectory(std::vector<std::unique_ptr<TagState>> &old, std::string &err) {
  const std::string where = "index " + pager.Path() + ": ";
  Tree walk(pager, dir);
  Path p;
  std::string key;
  uint32_t off = 0;
  // Edge and Step give 0 while p stands on an entry and a negative number on failure; a positive
  // result ends the walk normally.
  int r = walk.Edge(false, p, err);
  for (; r == 0; r = walk.Step(p, true, err)) {
    if (!walk.Entry(p, key, off, err)) return false;
    std::string name = TrimName(key);
    if (name.empty()) {
      err = where + "tag directory holds an empty name";
      return false;
    }
    std::unique_ptr<TagState> t;
    // Both name and header offset must match. A tag that was dropped and created again elsewhere
    // under its old name gets a fresh entry, and the old one ends up gone.
    for (auto &o : old)
      if (o && o->info.name == name && o->tree.headerOffset == off) t = std::move(o);
    if (!t) t = std::make_unique<TagState>();
    bool read = ReadTagHeader(name, off, *t, err);
    if (!read) {
      t->gone = true;
      ++t->generation;
    }
    // Added before the failure is returned: t may have been moved out of old, and returning first
    // would destroy an entry still in use.
    tags.push_back(std::move(t));
    if (!read) return false;
  }
  if (r < 0) {
    err = where + "tag directory: " + err;
    return false;
  }
  return true;
}

void Core::Remember() {
  knownRoot_ = dir.root;
  knownFree_ = pager.FreeHead();
  knownSize_ = pager.FileSize();
}

TagState *Core::Find(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
  };
  // Gone entries stay in the list, so a name can occur more than once; the first live one is
  // taken.
  for (auto &t : tags)
    if (!t->gone && same(t->info.name, name)) return t.get();
  return nullptr;
}

// The header block and the root are made before the directory entry that leads to them, and tags
// receives the entry last, so a failure on the way leaves tags as it was.
bool Core::AddTag(const CdxTagInfo &info, std::string &err) {
  std::string name = Upper(TrimName(info.name));
  const std::string where = "index " + pager.Path() + ": tag " + name + ": ";
  if (pager.ReadOnly()) {
    err = "index " + pager.Path() + " is open read-only";
    return false;
  }
  if (name.empty() || name.size() > 10 || name.size() > dir.shape.keyLen) {
    err = "index " + pager.Path() + ": bad tag name \"" + info.name + "\"";
    return false;
  }
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      err = "index " + pager.Path() + ": bad tag name \"" + info.name + "\"";
      return false;
    }
  if (Find(name)) {
    err = where + "already exists";
    return false;
  }
  if (info.keyLen == 0 || info.keyLen > kMaxKeyLen) {
    err = where + "key length must be 1 to 240";
    return false;
  }
  // The two terminators take 2 of the 512 bytes. A zero inside an expression would end it early
  // when ReadTagHeader reads it back.
  if (info.keyExpr.empty() || info.keyExpr.size() + info.forExpr.size() + 2 > kPool ||
      info.keyExpr.find('\0') != std::string::npos || info.forExpr.find('\0') != std::string::npos) {
    err = where + "key and FOR expressions must be given and fit 510 bytes";
    return false;
  }
  auto t = std::make_unique<TagState>();
  t->info = info;
  t->info.name = name;
  // The shape keeps the entry's address, which stays good when the unique_ptr is moved into tags,
  // as the TagState itself does not move.
  t->tree.shape = {info.keyLen, PadFor(info.keyType), t.get()};
  uint32_t hdr = 0;
  if (!pager.AllocateBlock(2, hdr, err) || !Tree(pager, t->tree).CreateRoot(err)) return false;
  t->tree.headerOffset = hdr;
  t->tree.rootDirty = false;
  uint8_t options = kOptCompact | kOptCompound | (info.unique ? kOptUnique : 0) | (info.forExpr.empty() ? 0 : kOptFor);
  unsigned char h[kHeaderSize];
  BuildHeader(h, t->tree.root, info.keyLen, options, info.descending, info.keyExpr, info.forExpr);
  if (!pager.WriteAt(hdr, h, sizeof h, err)) return false;
  changed = true;
  bool added = false;
  std::string dirKey(name);
  // Directory keys have one fixed length: with a length of 10, "PRICE" gets five blanks, which
  // TrimName takes off again on loading.
  dirKey.resize(dir.shape.keyLen, ' ');
  if (!Tree(pager, dir).Insert(dirKey, hdr, false, added, err)) return false;
  tags.push_back(std::move(t));
  return true;
}

// Keys added in order rewrite a tag's right edge, from the root to the last
// leaf, with every change; kept in one run of pages it is written by one
// system call. A scattered edge that a small change (a few keys a tag)
// rewrites whole moves to a new run at the end of the file, when no free
// page is waiting to be used first (its old pages go on the free chain, and
// the left neighbour at each level points to it); the split of a right-most
// node keeps it in place from then on (Tree::SplitOffLeft).
void Core::GatherRightEdge(TreeRoot &root, size_t smallChange) {
  if (pager.DirtyCount() > smallChange || !pager.NoFreePage()) return;
  // The common case, an edge already in one run, looks and allocates nothing.
  constexpr size_t kMaxDepth = 48;
  std::array<std::shared_ptr<Node>, kMaxDepth> nodes;
  size_t depth = 0;
  uint32_t low = kNoPage, high = 0;
  for (uint32_t off = root.root; depth < kMaxDepth;) {
    auto n = pager.Cached(off);
    // A page that is missing from the cache or clean shows that this batch does not rewrite the
    // whole edge, so moving it would only add writes.
    if (!n || !n->dirty || n->Count() == 0) return;
    low = std::min(low, n->offset);
    high = std::max(high, n->offset);
    nodes[depth++] = n;
    if (n->leaf) break;
    off = n->children.back();
  }
  // The pages are distinct, so a span of depth - 1 pages means one run in whatever order: pages
  // 20, 22 and 21 give 22 - 20 = 2 for three levels. A lone leaf has no edge to gather.
  if (depth < 2 || !nodes[depth - 1]->leaf || high - low == (depth - 1) * kPageSize) return;
  std::vector<std::shared_ptr<Node>> edge(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(depth));
  std::vector<std::shared_ptr<Node>> left(edge.size());
  std::string err;
  // Every left neighbour is fetched before anything is altered, so giving up here leaves the tree
  // intact.
  for (size_t k = 0; k < edge.size(); ++k)
    if (edge[k]->left != kNoPage && edge[k]->left != 0 && !(left[k] = pager.Get(edge[k]->left, root.shape, err)))
      return;  // a neighbour that cannot be read: the edge stays where it is
  uint32_t block = 0;
  // Gathering is optional, so a failed allocation is not reported and the edge keeps its pages.
  if (!pager.AllocateBlock(edge.size(), block, err)) return;
  for (size_t k = 0; k < edge.size(); ++k) {
    // The top node takes the first page and each lower level the next, which is why the root
    // becomes block. The edge nodes were found dirty above, but a left neighbour may be clean and
    // must be marked to have its new link written.
    const uint32_t to = block + static_cast<uint32_t>(k) * kPageSize;
    pager.Move(edge[k], to);
    if (k > 0) edge[k - 1]->children.back() = to;
    if (left[k]) {
      left[k]->right = to;
      pager.MarkDirty(*left[k]);
    }
  }
  root.root = block;
  root.rootDirty = true;
}

bool Core::Flush(std::string &err, bool repair) {
  if (pager.ReadOnly() || (!changed && !pager.HasDirty())) return true;
  verified = false;
  // Eight pages for each tag and for the directory: with three tags the limit is 8 * 4 = 32 dirty
  // pages.
  const size_t smallChange = 8 * (tags.size() + 1);
  for (auto &t : tags)
    if (!t->gone) GatherRightEdge(t->tree, smallChange);
  // The counter read by the last Load or Refresh is the file's: the caller
  // holds the index lock. The header goes first (see Pager::Stage).
  std::vector<Pager::Patch> patches(1);
  // The free-page head at byte 4 and the counter at byte 8 adjoin, so one patch covers both. The
  // raised counter goes into the patch alone; counter_ follows once the commit has succeeded.
  patches[0].offset = 4;
  patches[0].length = 8;
  Put32(patches[0].bytes, pager.FreeHead());
  Put32BE(patches[0].bytes + 4, counter_ + 1);
  // Bytes 0 to 3 of a header hold the root, so the directory's patch ends just where the first
  // patch begins. These are collected after GatherRightEdge, which can still change a root.
  auto root = [&](const TreeRoot &t) {
    if (!t.rootDirty) return;
    Pager::Patch &p = patches.emplace_back();
    p.offset = t.headerOffset;
    p.length = 4;
    Put32(p.bytes, t.root);
  };
  root(dir);
  for (auto &t : tags)
    if (!t->gone) root(t->tree);
  if (!pager.Commit(patches, repair, err)) {
    // Taken back from the journal, or never written: the next lock reloads.
    changed = false;
    reload = true;
    return false;
  }
  dir.rootDirty = false;
  for (auto &t : tags) t->tree.rootDirty = false;
  ++counter_;
  changed = false;
  // Without this, the next Refresh would take our own write for someone else's and load everything
  // again.
  Remember();
  return true;
}

// Roots and tags in memory may already reflect the dropped changes, so discarding the pages is not
// enough and reload has to be set as well.
void Core::Abandon() {
  pager.Drop();
  changed = false;
  reload = true;
}

bool Core::Recover(std::string &err) {
  Verdict verdict = Verdict::None;
  if (!pager.RecoverHot(verdict, err)) return false;
  // With no verdict the loaded state stands; after any other, everything is read again from the
  // file.
  if (verdict == Verdict::None) return true;
  changed = reload = false;
  return Load(err);
}

bool Core::StillCurrent(const ChangeTime &now) {
  unsigned char h[12];
  std::string err;
  // The comparisons in memory come first, so the header is read only when they agree. A failed
  // read counts as a change.
  const bool same = verified && now == verifiedTime && pager.FileSize() == knownSize_ &&
                    pager.ReadAt(0, h, sizeof h, err) && Get32(h) == knownRoot_ && Get32(h + 4) == knownFree_ &&
                    Get32BE(h + 8) == counter_;
  // This drops the cached pages but does not load; tags and roots stay as they were until Load
  // runs.
  if (!same) pager.Drop();
  return same;
}

bool Core::Refresh(bool statSize, std::string &err) {
  hot = false;
  // A pending reload overrides this shortcut, so after a failed Flush the call goes on to Load
  // even when the header looks unchanged.
  if (!reload && (changed || pager.HasDirty())) return true;  // our own batch, under our lock
  unsigned char h[12];
  if (!pager.ReadAt(0, h, sizeof h, err)) return false;
  bool same = Get32(h) == knownRoot_ && Get32(h + 4) == knownFree_ && Get32BE(h + 8) == counter_;
  if (same && statSize) {
    if (!pager.StatSize(err)) return false;
    same = pager.FileSize() == knownSize_;
  }
  // The flag is used up by one call, which then looks for a journal even if the header matches.
  const bool look = unchecked;
  unchecked = false;
  if (same && !reload && !look) return true;
  // Checked before loading, because a half-written file must not be read as an index. hot sets
  // this failure apart from a read error, and reload keeps its value, so a load that was due is
  // not forgotten.
  if (pager.HotJournal()) {
    hot = true;
    err = "index " + pager.Path() + " holds a change half-written by a killed process";
    return false;
  }
  if (same && !reload) return true;
  reload = false;
  pager.Drop();
  return Load(err);
}

}  // namespace xbase::cdx
