/*
 * Turns pages of a compound index into Node objects and back, and searches, edits and sizes nodes
 * in between. DecodeNode checks a page and unpacks it; LowerBound and UpperBoundKey search it;
 * InsertEntry, EraseEntry and the move and append calls change it; Fits, SplitPoint, FillPoint and
 * Underfull say how it should be divided; EncodeNode packs it again. Leaves are compressed, so
 * their size depends on neighbouring keys and on the largest record number. A node caches these as
 * trails, dups, stored and maxRecno, which hold for n.pad only, and every edit must update them or
 * have them counted afresh.
 */
#include "platform/xbase/cdx_node.h"

#include "platform/xbase/cdx_bytes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace xbase::cdx {
namespace {

constexpr size_t kLeafSpace = kPageSize - kLeafHeader;  // 488

// Shifting a 64-bit value by 64 or more is undefined in C++, so Mask and Shr answer the full mask
// and zero for those widths themselves.
uint64_t Mask(unsigned bits) { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }
uint64_t Shr(uint64_t v, unsigned bits) { return bits >= 64 ? 0 : v >> bits; }

// Bit layout of a leaf's entry table, as widely read: record number in the
// low bits, then the duplicate count, then the trailing count.
struct LeafLayout {
  unsigned bytes, recBits, dupBits, trailBits;
};

// Both counts run up to keyLen, so each gets bit_width(keyLen) bits and the record number takes
// the rest of three bytes, growing by whole bytes until maxRecno fits. With keyLen 10 the counts
// take 4 bits each and 16 are left; record 70000 exceeds 65535, so entries become 4 bytes with 24
// record bits. One width serves the whole leaf.
LeafLayout LayoutFor(uint16_t keyLen, uint32_t maxRecno) {
  unsigned b = static_cast<unsigned>(std::bit_width(keyLen));
  LeafLayout l{3, 24 - 2 * b, b, b};
  // Steps of 8 can overshoot 32: keyLen 1 starts at 22 bits and may go to 30, then 38.
  while (l.recBits < 32 && maxRecno > Mask(l.recBits)) {
    l.bytes += 1;
    l.recBits += 8;
  }
  return l;
}

uint32_t MaxRecno(const Node &n) { return n.maxRecno; }

// Pad bytes at the end of a key, a word at a time from the end.
[[gnu::always_inline]] inline size_t TrailCount(const char *key, size_t len, char pad) {
  size_t t = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(pad);
    for (; len - t >= 8; t += 8) {
      uint64_t w;
      std::memcpy(&w, key + len - t - 8, 8);
      // On a little-endian machine the key's last byte is the word's highest, so leading zero bits
      // of the xor count pad bytes from the end. For "SMITH" padded to 10 with spaces, the word
      // holds "ITH" and five spaces, and the answer is 5.
      if (w != pattern) return t + static_cast<size_t>(std::countl_zero(w ^ pattern) / 8);
    }
  }
  while (t < len && key[len - t - 1] == pad) ++t;
  return t;
}

// Bytes a and b share from the start, up to limit; a word at a time while
// both have a word (avail bytes each).
[[gnu::always_inline]] inline size_t CommonPrefix(const char *a, const char *b, size_t limit, size_t avail) {
  size_t d = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; d < limit && d + 8 <= avail; d += 8) {
      uint64_t x, y;
      std::memcpy(&x, a + d, 8);
      std::memcpy(&y, b + d, 8);
      // A word may reach past limit, where the bytes can differ or agree without meaning, hence
      // the cap at limit. The lowest differing byte is the first one in memory.
      if (x != y) return std::min(limit, d + static_cast<size_t>(std::countr_zero(x ^ y) / 8));
    }
    if (d >= limit) return limit;
  }
  while (d < limit && a[d] == b[d]) ++d;
  return d;
}

// Copies of a few bytes, inline: a call to memcpy costs more than they do.
[[gnu::always_inline]] inline void CopyBytes(void *to, const void *from, size_t len) {
  auto *d = static_cast<unsigned char *>(to);
  const auto *s = static_cast<const unsigned char *>(from);
  if (len > 16) {
    std::memcpy(d, s, len);
  } else if (len >= 8) {
    // Two words that overlap in the middle cover every length from 8 to 16: for 11 bytes they are
    // bytes 0 to 7 and 3 to 10. The 4 to 7 case below works alike.
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + len - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + len - 8, &b, 8);
  } else if (len >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + len - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + len - 4, &b, 4);
  } else {
    for (size_t i = 0; i < len; ++i) d[i] = s[i];
  }
}

// The k low bytes of an entry, little-endian. end: the end of the readable
// bytes (a whole word is read while it lies before it).
uint64_t LoadEntry(const unsigned char *e, unsigned k, const unsigned char *end) {
  uint64_t v = 0;
  if (std::endian::native == std::endian::little && e + 8 <= end) {
    std::memcpy(&v, e, 8);
    return k >= 8 ? v : v & ((uint64_t{1} << (8 * k)) - 1);
  }
  for (unsigned b = 0; b < k; ++b) v |= static_cast<uint64_t>(e[b]) << (8 * b);
  return v;
}

// Writes a whole word at e: the caller's buffer has room past the entry.
void StoreEntry(unsigned char *e, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(e, &v, 8);
  } else {
    for (unsigned b = 0; b < 8; ++b) e[b] = static_cast<unsigned char>(v >> (8 * b));
  }
}
size_t TrailCount(std::string_view key, char pad) { return TrailCount(key.data(), key.size(), pad); }

// Shared prefix with the previous key. Our own sharing stops at the bytes
// both keys keep (before their trailing pad), as some readers rebuild a key
// from stored bytes only; the denser sharing other writers use also takes
// bytes that lie in the previous key's trailing pad.
[[gnu::always_inline]] inline size_t DupCount(const char *prev, size_t prevKeep, const char *key, size_t keep,
                                              size_t keyLen, bool dense) {
  // With prev "AB" padded to four bytes and key "AB C", our sharing stops at 2, where prev's kept
  // bytes end; the dense one also takes the space and answers 3.
  return CommonPrefix(prev, key, dense ? keep : std::min(prevKeep, keep), keyLen);
}

// Key bytes of every entry of a leaf, as EncodeLeaf lays them out.
size_t SumStored(const Node &n, bool dense) {
  size_t sum = 0, prevKeep = 0;
  for (size_t i = 0; i < n.Count(); ++i) {
    const char *key = n.keys.data() + i * n.keyLen;
    size_t keep = n.keyLen - TrailCount(key, n.keyLen, n.pad);
    sum += keep - (i ? DupCount(key - n.keyLen, prevKeep, key, keep, n.keyLen, dense) : 0);
    prevKeep = keep;
  }
  return sum;
}

// Works out n.trails and n.dups (our sharing); answers the key bytes.
size_t Measure(const Node &n) {
  const size_t count = n.Count(), kl = n.keyLen;
  const char pad = n.pad, *keys = n.keys.data();
  n.trails.resize(count);
  n.dups.resize(count);
  uint8_t *trails = n.trails.data(), *dups = n.dups.data();
  size_t sum = 0, prevKeep = 0;
  for (size_t i = 0; i < count; ++i) {
    const char *key = keys + i * kl;
    const size_t trail = TrailCount(key, kl, pad), keep = kl - trail;
    const size_t dup = i ? DupCount(key - kl, prevKeep, key, keep, kl, false) : 0;
    trails[i] = static_cast<uint8_t>(trail);
    dups[i] = static_cast<uint8_t>(dup);
    sum += keep - dup;
    prevKeep = keep;
  }
  return sum;
}

bool Measured(const Node &n) { return n.stored != kUnknownStored && n.trails.size() == n.Count(); }

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

bool Fail(std::string &err, uint32_t offset, const std::string &what) {
  err = "index page " + Hex(offset) + ": " + what;
  return false;
}

// A child must be a whole, aligned page inside the file, past the first two pages and not the node
// itself. The sum is done in 64 bits because a child of 0xFFFFFE00 would wrap to 0 in 32 bits and
// pass.
bool ValidChild(uint32_t child, uint32_t self, uint64_t fileSize) {
  return child != self && child % kPageSize == 0 && child >= 2 * kPageSize && child + uint64_t{kPageSize} <= fileSize;
}

bool DecodeInterior(const unsigned char *page, const KeyShape &shape, uint64_t fileSize, Node &out,
                    std::string &err) {
  size_t n = Get16(page + 2);
  // An interior node without entries leads nowhere and is refused, whereas DecodeLeaf accepts an
  // empty leaf. The upper bound keeps the entry loop inside the page.
  if (n == 0 || n > InteriorCapacity(shape.keyLen)) return Fail(err, out.offset, "bad key count " + std::to_string(n));
  const size_t kl = shape.keyLen;
  out.keys.resize(n * kl);
  out.recnos.resize(n);
  out.children.resize(n);
  const unsigned char *e = page + kInteriorHeader;
  for (size_t i = 0; i < n; ++i, e += kl + 8) {
    std::memcpy(out.keys.data() + i * kl, e, kl);
    out.recnos[i] = Get32BE(e + kl);
    out.children[i] = Get32BE(e + kl + 4);
    if (!ValidChild(out.children[i], out.offset, fileSize))
      return Fail(err, out.offset, "child pointer " + Hex(out.children[i]) + " outside the file");
    // Entries must rise strictly by key and then record number, since the binary searches rely on
    // it; the same pair twice is refused too.
    if (i > 0 && CompareEntry(out, i - 1, out.KeyAt(i), out.recnos[i]) >= 0)
      return Fail(err, out.offset, "keys out of order");
  }
  return true;
}

bool DecodeLeaf(const unsigned char *page, const KeyShape &shape, Node &out, bool measure, std::string &err) {
  size_t n = Get16(page + 2);
  unsigned rb = page[20], db = page[21], tb = page[22], k = page[23];
  // The widths come from the page, not from LayoutFor, as other writers may choose others. They
  // must fit together in an entry of at most 8 bytes, which is what LoadEntry can return.
  if (k < 1 || k > 8 || rb < 1 || db > 8 || tb > 8 || rb + db + tb > 8 * k)
    return Fail(err, out.offset, "bad leaf bit layout");
  if (n * k > kLeafSpace) return Fail(err, out.offset, "bad key count " + std::to_string(n));
  const size_t kl = shape.keyLen;
  out.keys.reserve((n + 4) * kl);  // a change that follows inserts without moving them
  out.recnos.reserve(n + 4);
  out.keys.resize(n * kl);
  out.recnos.resize(n);
  // Locals throughout: stores through the key bytes may alias anything else.
  char *keys = out.keys.data();
  uint32_t *recnos = out.recnos.data();
  const char pad = shape.pad;
  const uint64_t recMask = Mask(rb), dupMask = Mask(db), trailMask = Mask(tb);
  const size_t tableEnd = kLeafHeader + n * k;
  // Key bytes are stored from the page's end downwards, the first entry's last in the page, so pos
  // falls with each entry towards the table that grows up to meet it.
  size_t pos = kPageSize;
  uint32_t maxRecno = 0;
  // Our own sharing of each entry, for a node that is to change (Measure):
  // mostly the page's own counts, seen from a byte or two.
  if (measure) {
    out.trails.resize(n);
    out.dups.resize(n);
  }
  uint8_t *trails = out.trails.data(), *dups = out.dups.data();
  size_t stored = 0, prevKeep = 0;
  const unsigned char *e = page + kLeafHeader;
  for (size_t i = 0; i < n; ++i, e += k) {
    const uint64_t v = LoadEntry(e, k, page + kPageSize);
    const uint64_t rec = v & recMask;
    const size_t dup = Shr(v, rb) & dupMask, trail = Shr(v, rb + db) & trailMask;
    if (rec > 0xFFFFFFFFull) return Fail(err, out.offset, "record number out of range");
    // The first entry has no previous key to copy from, and counts that add up to more than the
    // key length would make len wrap below.
    if (dup + trail > kl || (i == 0 && dup > 0)) return Fail(err, out.offset, "bad duplicate/trailing counts");
    const size_t len = kl - dup - trail;
    // Written as a sum because pos - len is unsigned and would wrap instead of going negative.
    // Once it passes, the bytes to copy lie wholly between the table and the page's end.
    if (pos < tableEnd + len) return Fail(err, out.offset, "key data overlaps the entry table");
    pos -= len;
    char *dst = keys + i * kl;
    // The previous key already stands unpacked just before dst, so the shared bytes come from
    // there and a chain of shared prefixes resolves in one forward pass.
    if (dup > 0) CopyBytes(dst, dst - kl, dup);
    CopyBytes(dst + dup, page + pos, len);
    for (size_t t = dup + len; t < kl; ++t) dst[t] = pad;
    recnos[i] = static_cast<uint32_t>(rec);
    if (measure) {
      // Another writer may have stored pad bytes instead of counting them. That shows in the last
      // byte before the filled-in pad; only if it is a pad byte too must the key be counted again.
      const size_t ourTrail = dup + len > 0 && dst[dup + len - 1] == pad ? TrailCount(dst, kl, pad) : trail;
      const size_t keep = kl - ourTrail;
      size_t ourDup = 0;
      if (i > 0) {
        const size_t limit = std::min(prevKeep, keep);
        // The first dup bytes are known to be equal. If they reach our limit, the limit is the
        // answer (a page count of 3 with prevKeep 2 gives 2); if the next byte differs, dup is
        // exact; only a writer that shared less than it could makes a real comparison necessary.
        if (dup >= limit) ourDup = limit;
        else if (dst[dup] != dst[dup - kl]) ourDup = dup;
        else ourDup = CommonPrefix(dst - kl, dst, limit, kl);
      }
      trails[i] = static_cast<uint8_t>(ourTrail);
      dups[i] = static_cast<uint8_t>(ourDup);
      stored += keep - ourDup;
      prevKeep = keep;
    }
    // The first dup bytes are the previous key's: the order shows after them.
    if (i > 0) {
      const int c = CompareKeys(dst - kl + dup, dst + dup, kl - dup);
      // Equal keys must come with rising record numbers, which is the order LowerBound searches
      // by.
      if (c > 0 || (c == 0 && recnos[i - 1] >= recnos[i])) return Fail(err, out.offset, "keys out of order");
    }
    maxRecno = std::max(maxRecno, recnos[i]);
  }
  out.maxRecno = maxRecno;
  out.stored = measure ? stored : kUnknownStored;
  return true;
}

// Checks no bounds: the caller must have found that the node fits with this sharing, or pos would
// run down into the entry table. EncodeNode does so first.
void EncodeLeaf(const Node &n, char pad, bool dense, unsigned char *page) {
  LeafLayout l = LayoutFor(n.keyLen, MaxRecno(n));
  // Locals throughout: stores through the page may alias anything else.
  const size_t count = n.Count(), kl = n.keyLen;
  const unsigned dupShift = l.recBits, trailShift = l.recBits + l.dupBits, width = l.bytes;
  const char *keys = n.keys.data();
  const uint32_t *recnos = n.recnos.data();
  // The cached counts describe our own sharing under n.pad, so they serve only when exactly that
  // is being written; otherwise each entry is counted here.
  const bool measured = !dense && pad == n.pad && Measured(n);
  const uint8_t *trails = measured ? n.trails.data() : nullptr, *dups = measured ? n.dups.data() : nullptr;
  size_t pos = kPageSize, prevKeep = 0;
  // The entry table is built aside, a whole word an entry, then copied in.
  unsigned char table[kLeafSpace + 8];
  size_t at = 0;
  for (size_t i = 0; i < count; ++i, at += width) {
    const char *key = keys + i * kl;
    size_t trail, dup;
    if (measured) {
      trail = trails[i];
      dup = dups[i];
    } else {
      trail = TrailCount(key, kl, pad);
      dup = i ? DupCount(key - kl, prevKeep, key, kl - trail, kl, dense) : 0;
    }
    const size_t keep = kl - trail;
    StoreEntry(table + at, recnos[i] | static_cast<uint64_t>(dup) << dupShift | static_cast<uint64_t>(trail) << trailShift);
    pos -= keep - dup;
    CopyBytes(page + pos, key + dup, keep - dup);
    prevKeep = keep;
  }
  std::memcpy(page + kLeafHeader, table, at);
  // The free bytes between table and keys. Ten 3-byte entries with 100 key bytes put pos at 412,
  // which leaves 412 - 24 - 30 = 358.
  Put16(page + 12, static_cast<uint16_t>(pos - kLeafHeader - n.Count() * l.bytes));
  // The mask field has 32 bits while recBits may be 38, hence the cap; the true width goes into
  // byte 20, which DecodeLeaf reads.
  Put32(page + 14, static_cast<uint32_t>(Mask(std::min(l.recBits, 32u))));
  page[18] = static_cast<unsigned char>(Mask(l.dupBits));
  page[19] = static_cast<unsigned char>(Mask(l.trailBits));
  page[20] = static_cast<unsigned char>(l.recBits);
  page[21] = static_cast<unsigned char>(l.dupBits);
  page[22] = static_cast<unsigned char>(l.trailBits);
  page[23] = static_cast<unsigned char>(l.bytes);
}

}  // namespace

// The keys of a node not looked at lately are far from the processor: all
// their lines are asked for at once, before the search waits on each in turn.
static void PrefetchKeys(const Node &n) {
  const char *k = n.keys.data();
  for (size_t at = 0; at < n.keys.size(); at += 64) __builtin_prefetch(k + at);
}

// Finds the first entry not less than (key, recno), or Count() when all are less. This is also the
// place where InsertEntry keeps the order.
size_t LowerBound(const Node &n, std::string_view key, uint32_t recno) {
  PrefetchKeys(n);
  size_t lo = 0, hi = n.Count();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (CompareEntry(n, mid, key, recno) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Finds the first entry whose key is greater, whatever the record numbers, so it steps past a
// whole run of equal keys. The key must hold at least keyLen bytes.
size_t UpperBoundKey(const Node &n, std::string_view key) {
  PrefetchKeys(n);
  size_t lo = 0, hi = n.Count();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (CompareKeys(n.keys.data() + mid * n.keyLen, key.data(), n.keyLen) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

size_t InteriorCapacity(uint16_t keyLen) { return (kPageSize - kInteriorHeader) / (keyLen + 8u); }

// An empty prev stands for the first entry of a leaf, which shares nothing. After "SMITH", "SMYTH"
// keeps 5 bytes and shares 2, so it costs 3.
size_t LeafStoredBytes(std::string_view prev, std::string_view key, char pad, bool dense) {
  size_t keep = key.size() - TrailCount(key, pad);
  if (prev.empty()) return keep;
  return keep - DupCount(prev.data(), prev.size() - TrailCount(prev, pad), key.data(), keep,
                         std::min(prev.size(), key.size()), dense);
}

// The size with our sharing, which may exceed a page. A single large record number widens every
// entry: with keyLen 10 and 100 entries, adding record 65536 costs about 100 bytes beyond its own.
size_t LeafUsedBytes(const Node &n) {
  return kLeafHeader + n.Count() * LayoutFor(n.keyLen, MaxRecno(n)).bytes + StoredBytes(n);
}

size_t LeafDenseBytes(const Node &n) {
  return kLeafHeader + n.Count() * LayoutFor(n.keyLen, MaxRecno(n)).bytes + SumStored(n, true);
}

// Judges a leaf by our sharing only. One that fails here may still be written by EncodeNode with
// the denser sharing.
bool Fits(const Node &n) {
  return n.leaf ? LeafUsedBytes(n) <= kPageSize : n.Count() <= InteriorCapacity(n.keyLen);
}

// Counts on first need and keeps the result, so it writes to the node's caches even though the
// node is const.
size_t StoredBytes(const Node &n) {
  if (!Measured(n)) n.stored = Measure(n);
  return n.stored;
}

// Rebuilds all cached sizes from keys and recnos, for changes that touch too many entries to
// adjust one by one. Interior entries have a fixed size, so there stored is simply 0.
void RecountStored(Node &n, char pad) {
  n.pad = pad;
  n.maxRecno = 0;
  for (uint32_t r : n.recnos) n.maxRecno = std::max(n.maxRecno, r);
  n.trails.clear();
  n.dups.clear();
  n.stored = n.leaf ? Measure(n) : 0;
}

void InsertEntry(Node &n, size_t i, std::string_view key, uint32_t recno, uint32_t child, char pad) {
  // The sizes are adjusted before the key goes in, while i - 1 and i are still the future
  // neighbours. Putting "SMYRNA" between "SMITH" and "SMYTH" adds 4 bytes to 8; "SMYTH" then
  // shares 3 instead of 2, which gives 11.
  if (n.leaf && Measured(n) && pad == n.pad) {
    const size_t kl = n.keyLen, trail = TrailCount(key.data(), kl, pad), keep = kl - trail;
    const size_t dup = i > 0 ? DupCount(n.keys.data() + (i - 1) * kl, kl - n.trails[i - 1], key.data(), keep, kl, false) : 0;
    n.stored += keep - dup;
    if (i < n.Count()) {  // the entry that comes to follow it shares with it now
      const size_t next = DupCount(key.data(), keep, n.keys.data() + i * kl, kl - n.trails[i], kl, false);
      // Adding the old share before taking off the new one keeps the unsigned sum from dipping
      // below zero.
      n.stored = n.stored + n.dups[i] - next;
      n.dups[i] = static_cast<uint8_t>(next);
    }
    n.trails.insert(n.trails.begin() + static_cast<std::ptrdiff_t>(i), static_cast<uint8_t>(trail));
    n.dups.insert(n.dups.begin() + static_cast<std::ptrdiff_t>(i), static_cast<uint8_t>(dup));
  } else if (n.leaf) {
    n.stored = kUnknownStored;
  }
  n.keys.insert(i * n.keyLen, key.data(), n.keyLen);
  n.recnos.insert(n.recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
  n.maxRecno = std::max(n.maxRecno, recno);
  if (!n.leaf) n.children.insert(n.children.begin() + static_cast<std::ptrdiff_t>(i), child);
  n.dirty = n.reshaped = true;
}

void EraseEntry(Node &n, size_t i, char pad) {
  // The reverse of InsertEntry, again worked out before anything moves: removing "SMYRNA" takes 4
  // from 11, and "SMYTH" falls back from sharing 3 to 2, which gives 8. A successor that becomes
  // the first entry shares nothing.
  if (n.leaf && Measured(n) && pad == n.pad) {
    const size_t kl = n.keyLen;
    n.stored -= kl - n.trails[i] - n.dups[i];
    if (i + 1 < n.Count()) {  // the entry after it shares with the one before it now
      const size_t next =
          i > 0 ? DupCount(n.keys.data() + (i - 1) * kl, kl - n.trails[i - 1], n.keys.data() + (i + 1) * kl,
                           kl - n.trails[i + 1], kl, false)
                : 0;
      n.stored = n.stored + n.dups[i + 1] - next;
      n.dups[i + 1] = static_cast<uint8_t>(next);
    }
    n.trails.erase(n.trails.begin() + static_cast<std::ptrdiff_t>(i));
    n.dups.erase(n.dups.begin() + static_cast<std::ptrdiff_t>(i));
  } else if (n.leaf) {
    n.stored = kUnknownStored;
  }
  uint32_t gone = n.recnos[i];
  n.keys.erase(i * n.keyLen, n.keyLen);
  n.recnos.erase(n.recnos.begin() + static_cast<std::ptrdiff_t>(i));
  if (!n.leaf) n.children.erase(n.children.begin() + static_cast<std::ptrdiff_t>(i));
  // Only losing the largest record number can lower the maximum, so the scan is skipped otherwise.
  // A lower maximum may make all entries narrower again.
  if (gone == n.maxRecno) {
    n.maxRecno = 0;
    for (uint32_t r : n.recnos) n.maxRecno = std::max(n.maxRecno, r);
  }
  n.dirty = n.reshaped = true;
}

// Replaces key and record number in place and leaves an interior entry's child alone. The new key
// must still sort between its neighbours. In a leaf both its own sharing and its successor's may
// change, so all is recounted.
void SetEntryKey(Node &n, size_t i, std::string_view key, uint32_t recno, char pad) {
  std::memcpy(n.keys.data() + i * n.keyLen, key.data(), n.keyLen);
  n.recnos[i] = recno;
  if (n.leaf) RecountStored(n, pad);
  n.dirty = n.reshaped = true;
}

// Adds a's entries from index from onwards to the end of b, keeping what b had. Both must be of
// the same kind and key length, and b's keys must not sort after those added. The left and right
// links are the caller's to set.
void MoveTail(Node &a, size_t from, Node &b, char pad) {
  b.keys.append(a.keys, from * a.keyLen, std::string::npos);
  b.recnos.insert(b.recnos.end(), a.recnos.begin() + static_cast<std::ptrdiff_t>(from), a.recnos.end());
  if (!a.leaf) b.children.insert(b.children.end(), a.children.begin() + static_cast<std::ptrdiff_t>(from), a.children.end());
  a.keys.resize(from * a.keyLen);
  a.recnos.resize(from);
  if (!a.leaf) a.children.resize(from);
  RecountStored(a, pad);
  RecountStored(b, pad);
  a.dirty = b.dirty = a.reshaped = b.reshaped = true;
}

// Unlike MoveTail, this replaces what b held: b gets a's first count entries and a keeps the rest.
// Links stay untouched here too.
void MoveHead(Node &a, size_t count, Node &b, char pad) {
  const size_t kl = a.keyLen;
  b.keys.assign(a.keys, 0, count * kl);
  b.recnos.assign(a.recnos.begin(), a.recnos.begin() + static_cast<std::ptrdiff_t>(count));
  a.keys.erase(0, count * kl);
  a.recnos.erase(a.recnos.begin(), a.recnos.begin() + static_cast<std::ptrdiff_t>(count));
  if (!a.leaf) {
    b.children.assign(a.children.begin(), a.children.begin() + static_cast<std::ptrdiff_t>(count));
    a.children.erase(a.children.begin(), a.children.begin() + static_cast<std::ptrdiff_t>(count));
  }
  RecountStored(a, pad);
  RecountStored(b, pad);
  a.dirty = b.dirty = a.reshaped = b.reshaped = true;
}

bool CanAppend(const Node &a, const Node &b) {
  size_t count = a.Count() + b.Count();
  if (!a.leaf) return count <= InteriorCapacity(a.keyLen);
  if (b.Count() == 0 || a.Count() == 0) return Fits(a) && Fits(b);
  // Only b's first entry changes size in a join: it was stored whole and will now share with a's
  // last key. So its size alone is swapped for its size after that key.
  size_t stored = StoredBytes(a) + StoredBytes(b) - LeafStoredBytes({}, b.KeyAt(0), a.pad) +
                  LeafStoredBytes(a.KeyAt(a.Count() - 1), b.KeyAt(0), a.pad);
  // The joined leaf needs the wider of the two record widths for all its entries, so two leaves
  // that fit by their own sizes may not fit together.
  size_t k = LayoutFor(a.keyLen, std::max(MaxRecno(a), MaxRecno(b))).bytes;
  return kLeafHeader + count * k + stored <= kPageSize;
}

// Assumes that CanAppend agreed and that b's entries sort after a's. b keeps its entries, and the
// links of both stay as they were.
void AppendNode(Node &a, const Node &b) {
  a.keys += b.keys;
  a.recnos.insert(a.recnos.end(), b.recnos.begin(), b.recnos.end());
  if (!a.leaf) a.children.insert(a.children.end(), b.children.begin(), b.children.end());
  RecountStored(a, a.pad);
  a.dirty = a.reshaped = true;
}

// Answers how many entries stay in the left half. Interior entries are all of one size, so half
// the count will do; leaves are weighed by bytes. With fewer than two entries the answer is 0.
size_t SplitPoint(const Node &n) {
  size_t count = n.Count();
  if (!n.leaf) return count / 2;
  size_t k = LayoutFor(n.keyLen, MaxRecno(n)).bytes;
  // prefix[i]: key bytes of entries [0, i); alone[i]: entry i's bytes as a node's first entry.
  std::vector<size_t> prefix(count + 1, 0), own(count), alone(count);
  for (size_t i = 0; i < count; ++i) {
    own[i] = LeafStoredBytes(i ? n.KeyAt(i - 1) : std::string_view(), n.KeyAt(i), n.pad);
    alone[i] = LeafStoredBytes({}, n.KeyAt(i), n.pad);
    prefix[i + 1] = prefix[i] + own[i];
  }
  // The cut that weighs both halves most evenly; when the left half cannot
  // fit (entries that only fitted with a denser sharing), the longest left
  // half that fits: the caller splits the rest again.
  size_t best = count / 2, bestCost = SIZE_MAX, longest = 1;
  for (size_t s = 1; s < count; ++s) {
    size_t left = s * k + prefix[s];
    // The entry at the cut becomes the first of its node and must be stored whole: one that costs
    // 3 bytes now but 5 alone makes the right half 2 bytes heavier.
    size_t right = (count - s) * k + prefix[count] - prefix[s] - own[s] + alone[s];
    size_t cost = std::max(left, right);
    if (cost < bestCost) {
      bestCost = cost;
      best = s;
    }
    if (left <= kLeafSpace) longest = s;
  }
  // bestCost is the heavier half, without the header, so it is held against kLeafSpace. Taking the
  // smaller of best and longest keeps the left half within a page whenever one entry fits.
  return bestCost <= kLeafSpace ? best : std::min(best, longest);
}

// Answers how many entries fill the left node as far as it will go, where SplitPoint balances.
// From two entries up at least one stays on each side, so both nodes have something to hold.
size_t FillPoint(const Node &n) {
  const size_t count = n.Count();
  if (count < 2) return count;
  if (!n.leaf) return std::min(InteriorCapacity(n.keyLen), count - 1);
  const size_t k = LayoutFor(n.keyLen, MaxRecno(n)).bytes;
  size_t used = 0, fill = 1;
  for (size_t s = 0; s + 1 < count; ++s) {
    used += k + LeafStoredBytes(s ? n.KeyAt(s - 1) : std::string_view(), n.KeyAt(s), n.pad);
    if (used > kLeafSpace) break;
    fill = s + 1;
  }
  return fill;
}

// For a leaf the limit is 512 / 3 = 170 bytes, header included. Being well below half, it keeps a
// freshly halved node from counting as underfull at once.
bool Underfull(const Node &n) {
  return n.leaf ? LeafUsedBytes(n) < kPageSize / 3 : n.Count() * 3 < InteriorCapacity(n.keyLen);
}

// Clears out first, so nothing of an earlier page survives. After a failure out may be partly
// filled and must not be used. Without measure a leaf's sharing is left uncounted until
// StoredBytes asks for it.
bool DecodeNode(const unsigned char *page, uint32_t offset, const KeyShape &shape, uint64_t fileSize, Node &out,
                std::string &err, bool measure) {
  out.Reset();
  out.offset = offset;
  out.owner = shape.owner;
  out.keyLen = shape.keyLen;
  out.pad = shape.pad;
  uint16_t attr = Get16(page);
  // Bit 0 marks the root and bit 1 a leaf, so 3 is a tree of a single leaf; a higher value belongs
  // to no tree node.
  if (attr > 3) return Fail(err, offset, "not a tree node (attribute " + std::to_string(attr) + ")");
  out.leaf = (attr & 2) != 0;
  out.root = (attr & 1) != 0;
  out.left = Get32(page + 4);
  out.right = Get32(page + 8);
  return out.leaf ? DecodeLeaf(page, shape, out, measure, err) : DecodeInterior(page, shape, fileSize, out, err);
}

// Writes just the first 12 bytes and leaves the entries on the page as they are.
void EncodeNodeHeader(const Node &n, unsigned char *page) {
  Put16(page, static_cast<uint16_t>((n.leaf ? 2 : 0) | (n.root ? 1 : 0)));
  Put16(page + 2, static_cast<uint16_t>(n.Count()));
  Put32(page + 4, n.left);
  Put32(page + 8, n.right);
}

// False means that the node fits in neither form and must be split; the page has been cleared by
// then. The fit is measured under n.pad while the bytes are laid out with pad, so the two must be
// the same.
bool EncodeNode(const Node &n, char pad, unsigned char *page, bool dense) {
  // Clearing first leaves zeros in the gap between entries and keys, so no old bytes from the
  // buffer reach the file.
  std::memset(page, 0, kPageSize);
  EncodeNodeHeader(n, page);
  if (n.leaf) {
    // Our sharing while it fits; else the denser one other writers use.
    if (!dense && LeafUsedBytes(n) > kPageSize) dense = true;
    if (dense && LeafDenseBytes(n) > kPageSize) return false;
    EncodeLeaf(n, pad, dense, page);
    return true;
  }
  if (n.Count() > InteriorCapacity(n.keyLen)) return false;
  unsigned char *e = page + kInteriorHeader;
  for (size_t i = 0; i < n.Count(); ++i, e += n.keyLen + 8) {
    std::memcpy(e, n.keys.data() + i * n.keyLen, n.keyLen);
    Put32BE(e + n.keyLen, n.recnos[i]);
    Put32BE(e + n.keyLen + 4, n.children[i]);
  }
  return true;
}

}  // namespace xbase::cdx
