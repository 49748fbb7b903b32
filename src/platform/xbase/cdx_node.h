#pragma once
// One B+ tree page of a compound index, decoded: the keys of a node side by
// side (count x keyLen bytes) with their record numbers, and for an interior
// node the child page of each entry. Leaf pages are stored compressed
// (duplicate prefix / trailing pad counts); this unit packs and unpacks them.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace xbase::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kNoPage = 0xFFFFFFFFu;
constexpr uint16_t kMaxKeyLen = 240;
constexpr size_t kLeafHeader = 24;
constexpr size_t kInteriorHeader = 12;

// What a page belongs to: the same page read for two tags is a damaged file.
struct KeyShape {
  uint16_t keyLen = 0;
  char pad = ' ';
  const void *owner = nullptr;
};

struct Node {
  uint32_t offset = 0;
  const void *owner = nullptr;
  uint16_t keyLen = 0;
  char pad = ' ';  // trailing byte the leaf compression drops
  bool leaf = true;
  bool root = false;
  bool dirty = false;
  bool listed = false;  // on the pager's dirty list
  // Entries changed since the page was read: it is encoded anew when written.
  // A node changed only in its header (links, root flag) keeps the bytes its
  // writer gave it, whatever encoding that was.
  bool reshaped = false;
  uint32_t left = kNoPage;
  uint32_t right = kNoPage;
  std::string keys;                // Count() * keyLen bytes
  std::vector<uint32_t> recnos;
  std::vector<uint32_t> children;  // interior only, one per entry
  // Leaf only: key bytes the page stores; worked out when first needed, as
  // most nodes read are only searched.
  mutable size_t stored = 0;
  // Leaf only, while stored is known: each entry's trailing pad and the
  // prefix it shares with the one before, so an encode need not work them out.
  mutable std::vector<uint8_t> trails, dups;
  uint32_t maxRecno = 0;           // leaf only: decides the entry width

  // Empty, as a new node, but keeps the memory of its buffers for reuse.
  void Reset() {
    offset = 0;
    owner = nullptr;
    keyLen = 0;
    pad = ' ';
    leaf = true;
    root = dirty = listed = reshaped = false;
    left = right = kNoPage;
    keys.clear();
    recnos.clear();
    children.clear();
    stored = 0;
    trails.clear();
    dups.clear();
    maxRecno = 0;
  }

  size_t Count() const { return recnos.size(); }
  std::string_view KeyAt(size_t i) const { return std::string_view(keys).substr(i * keyLen, keyLen); }
  // Memory the cache charges for this node.
  size_t Footprint() const {
    return sizeof(Node) + keys.capacity() + 4 * (recnos.capacity() + children.capacity()) + trails.capacity() +
           dups.capacity();
  }
};

// Keys compare as unsigned bytes (memcmp's order), eight at a time: most
// keys are a few words long, and a call to memcmp costs more than the words.
inline int CompareKeys(const char *a, const char *b, size_t len) {
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  for (; i < len; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  return 0;
}

// Compares entry i of the node with (key, recno).
inline int CompareEntry(const Node &n, size_t i, std::string_view key, uint32_t recno) {
  int c = CompareKeys(n.keys.data() + i * n.keyLen, key.data(), n.keyLen);
  if (c != 0) return c;
  return n.recnos[i] < recno ? -1 : (n.recnos[i] > recno ? 1 : 0);
}
// First entry >= (key, recno), or Count().
size_t LowerBound(const Node &n, std::string_view key, uint32_t recno);
// First entry whose key > key (whatever its recno), or Count().
size_t UpperBoundKey(const Node &n, std::string_view key);

size_t InteriorCapacity(uint16_t keyLen);
// Bytes entry `key` takes in a leaf after `prev` (empty for the first entry).
size_t LeafStoredBytes(std::string_view prev, std::string_view key, char pad, bool dense = false);
// Header + entry table + key bytes of a leaf with these contents, in our
// sharing and in the denser one other writers use.
size_t LeafUsedBytes(const Node &n);
size_t LeafDenseBytes(const Node &n);
// In our encoding; the tree splits a node that does not fit.
bool Fits(const Node &n);
constexpr size_t kUnknownStored = SIZE_MAX;
// Recomputes n.stored and n.maxRecno from the entries.
void RecountStored(Node &n, char pad);
size_t StoredBytes(const Node &n);

// Entry edits that keep n.stored current for leaves.
void InsertEntry(Node &n, size_t i, std::string_view key, uint32_t recno, uint32_t child, char pad);
void EraseEntry(Node &n, size_t i, char pad);
void SetEntryKey(Node &n, size_t i, std::string_view key, uint32_t recno, char pad);
// Moves entries [from, Count()) of a to the end of b (b after a in key order).
void MoveTail(Node &a, size_t from, Node &b, char pad);
// Moves entries [0, count) of a into the empty node b (b before a in key order).
void MoveHead(Node &a, size_t count, Node &b, char pad);

// Whether b's entries appended to a still fit one page.
bool CanAppend(const Node &a, const Node &b);
// Appends b's entries to a (b follows a in key order).
void AppendNode(Node &a, const Node &b);
// Where to cut an overfull node so that both halves fit and weigh about the same.
size_t SplitPoint(const Node &n);
// How many of the first entries one page takes, leaving at least one.
size_t FillPoint(const Node &n);
// Less than a third used: worth merging with a neighbour.
bool Underfull(const Node &n);

// Checks and unpacks a 512-byte page. fileSize bounds the child pointers.
// measure: also work out what an encode needs (the node is to change).
bool DecodeNode(const unsigned char *page, uint32_t offset, const KeyShape &shape, uint64_t fileSize, Node &out,
                std::string &err, bool measure = false);
// The whole page: leaves in our sharing while it fits, else (or when dense)
// in the denser one; false, with nothing worth writing, when neither fits.
bool EncodeNode(const Node &n, char pad, unsigned char *page, bool dense = false);
// Only the first 12 bytes: attributes, count, left and right links.
void EncodeNodeHeader(const Node &n, unsigned char *page);

}  // namespace xbase::cdx
