// Files laid out by other writers: other leaf bit layouts, "none" written as
// -1, several leaves under an interior root. Built byte by byte here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/xbase/cdx_index.h"
#include "xbase/cdx_test_support.h"

namespace {

// Index files are composed in memory, written out and read back through the engine, which must
// return the entries in key order and, in one test, change them. Bytes is a zero-filled image with
// writers for both byte orders. Leaf lays a compact leaf into it, and Skeleton supplies the file
// header, the tag directory and one tag header. Skeleton leaves the root page at 0xA00 empty, so a
// test has to fill it before opening the file. Numbers go in low byte first, except in interior
// entries, which use U32BE.
struct Bytes {
  std::string b;
  explicit Bytes(size_t n) : b(n, '\0') {}
  void U16(size_t at, uint32_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
  }
  void U32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  }
  void U32BE(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
  }
  void Text(size_t at, const std::string &s) { b.replace(at, s.size(), s); }
};

// recno is a record number, except in the tag directory, where it holds the offset of the tag's
// header.
struct LeafEntry {
  std::string key;  // full key, blank-padded
  uint32_t recno;
};

// A compact leaf with the given entry width and bit split.
void Leaf(Bytes &f, size_t at, uint16_t attr, uint32_t left, uint32_t right, const std::vector<LeafEntry> &entries,
          unsigned k, unsigned rb, unsigned db, unsigned tb) {
  f.U16(at, attr);
  f.U16(at + 2, static_cast<uint32_t>(entries.size()));
  f.U32(at + 4, left);
  f.U32(at + 8, right);
  // Shifting a 32-bit value by 32 is undefined, so wide layouts get all ones; 16 bits give 0xFFFF.
  f.U32(at + 14, rb >= 32 ? 0xFFFFFFFFu : (1u << rb) - 1);
  f.b[at + 18] = static_cast<char>((1u << db) - 1);
  f.b[at + 19] = static_cast<char>((1u << tb) - 1);
  f.b[at + 20] = static_cast<char>(rb);
  f.b[at + 21] = static_cast<char>(db);
  f.b[at + 22] = static_cast<char>(tb);
  f.b[at + 23] = static_cast<char>(k);
  // Entries grow upwards from byte 24, while the key bytes are packed downwards from the end of
  // the 512-byte page.
  size_t pos = at + 512;
  std::string prev;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string &key = entries[i].key;
    size_t trail = 0, dup = 0;
    while (trail < key.size() && key[key.size() - 1 - trail] == ' ') ++trail;
    // For an empty or all-blank key the search gives npos, and adding 1 wraps to 0.
    size_t prevLen = prev.find_last_not_of(' ') + 1;
    trail = std::min<size_t>(trail, (1u << tb) - 1);  // the counts the bits can hold
    // Leading bytes shared with the previous key are not stored again, but blanks trimmed from
    // that key do not count as shared. With enough count bits, AB, ABC and ABCDEF store AB, C and
    // DEF.
    while (!prev.empty() && dup < key.size() - trail && dup < prevLen && dup < (1u << db) - 1 && prev[dup] == key[dup])
      ++dup;
    uint64_t v = entries[i].recno;
    // With a 16/4/4 split, ABC for record 2 has dup 2 and trail 3 and packs to 0x320002. The
    // condition avoids a shift by 64, which is undefined; a 64-bit record number leaves no room
    // for counts anyway.
    if (rb + db < 64) v |= static_cast<uint64_t>(dup) << rb | static_cast<uint64_t>(trail) << (rb + db);
    // The value has 8 bytes, so a ninth entry byte is written as zero.
    for (unsigned j = 0; j < k; ++j) f.b[at + 24 + i * k + j] = static_cast<char>(j < 8 ? v >> (8 * j) : 0);
    size_t len = key.size() - dup - trail;
    pos -= len;
    f.Text(pos, key.substr(dup, len));
    prev = key;
  }
}

// s must not be longer than n, or the unsigned subtraction wraps to a huge count.
std::string Pad(const std::string &s, size_t n) { return s + std::string(n - s.size(), ' '); }

const uint32_t none = 0xFFFFFFFFu;

// Header, directory and the header of tag CUST (key length 6) whose root is at 0xA00.
Bytes Skeleton() {
  Bytes f(0x1000);
  f.U32(0, 0x400);
  f.U32(4, none);
  f.U16(12, 10);
  f.b[14] = '\xE0';
  // The directory is itself a leaf, keyed by tag names padded to 10; CUST leads to the tag header
  // at 0x600.
  Leaf(f, 0x400, 3, none, none, {{Pad("CUST", 10), 0x600}}, 3, 16, 4, 4);
  f.U32(0x600, 0xA00);
  f.U32(0x604, 0);
  f.U16(0x60C, 6);
  f.b[0x60E] = '\x60';
  // Length of the key expression at 0x800: four letters and a closing zero, which the zero-filled
  // image supplies.
  f.U16(0x600 + 0x1FE, 5);
  f.Text(0x800, "CUST");
  return f;
}

std::vector<std::string> WalkFile(const std::string &path, const Bytes &f, std::string &err) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(f.b.data(), static_cast<std::streamsize>(f.b.size()));
  std::vector<std::string> walk;
  auto file = xbase::CdxFile::Open(path, true, err);
  // An empty walk alone does not tell a refused open from a failed read; err carries the reason
  // for either.
  if (!file) return walk;
  auto c = file->Cursor("CUST");
  int r = c->First();
  for (; r == 0; r = c->Next()) walk.push_back(c->Key() + "#" + std::to_string(c->Recno()));
  if (r < 0) err = c->LastError();
  return walk;
}

// Entry widths and bit splits any reader of the format may meet, even odd ones.
TEST(CdxForeign, LeafBitLayouts) {
  struct Case {
    unsigned k, rb, db, tb;
    bool readable;
  } cases[] = {
      {3, 16, 4, 4, true}, {4, 20, 6, 6, true},  {2, 16, 0, 0, true},  {8, 64, 0, 0, true},
      {8, 40, 12, 12, false},  // counts wider than a byte
      {3, 20, 4, 4, false},    // more bits than the entry has
      {0, 0, 0, 0, false},     {9, 16, 4, 4, false},
  };
  cdxtest::TempDir dir;
  for (const Case &c : cases) {
    Bytes f = Skeleton();
    // Leaf gets at most 8 bits for each count, since a count mask is a single byte; the real
    // widths are put into the page afterwards.
    Leaf(f, 0xA00, 3, none, none, {{Pad("AB", 6), 1}, {Pad("ABC", 6), 2}, {"ABCDEF", 3}}, c.k, c.rb,
         c.db < 8 ? c.db : 8, c.tb < 8 ? c.tb : 8);
    // With 40/12/12 the bits fill the 8-byte entry exactly, so that layout has to be refused for
    // its count widths alone.
    f.b[0xA00 + 21] = static_cast<char>(c.db);
    f.b[0xA00 + 22] = static_cast<char>(c.tb);
    std::string err;
    auto walk = WalkFile(dir.File("L.CDX"), f, err);
    if (c.readable) {
      EXPECT_EQ(walk, (std::vector<std::string>{"AB    #1", "ABC   #2", "ABCDEF#3"})) << c.k << "/" << c.rb << ": " << err;
    } else {
      EXPECT_TRUE(walk.empty()) << c.k << "/" << c.rb;
      EXPECT_NE(err.find("bit layout"), std::string::npos) << err;
    }
  }
}

TEST(CdxForeign, ReadsOtherLayouts) {
  Bytes f = Skeleton();
  // Interior root over two leaves written with different entry layouts.
  f.U16(0xA00, 1);
  f.U16(0xA02, 2);
  f.U32(0xA04, none);
  f.U32(0xA08, none);
  // An interior entry is the last key of its child page, then that key's record number and the
  // page offset: 6 + 4 + 4 = 14 bytes, which is where the second entry starts.
  f.Text(0xA0C, Pad("ABC", 6));
  f.U32BE(0xA0C + 6, 2);
  f.U32BE(0xA0C + 10, 0xC00);
  f.Text(0xA0C + 14, "ZZZZZZ");
  f.U32BE(0xA0C + 20, 3);
  f.U32BE(0xA0C + 24, 0xE00);
  Leaf(f, 0xC00, 2, none, 0xE00, {{Pad("AB", 6), 1}, {Pad("ABC", 6), 2}}, 4, 20, 6, 6);
  // ABC ends one leaf and begins the next, so equal keys run on across a page border. Here 12 + 6
  // + 6 bits fill three bytes, against four in the left leaf.
  Leaf(f, 0xE00, 2, 0xC00, none, {{Pad("ABC", 6), 5}, {"ZZZZZZ", 3}}, 3, 12, 6, 6);

  cdxtest::TempDir dir;
  const std::string path = dir.File("OTHER.CDX");
  std::ofstream(path, std::ios::binary).write(f.b.data(), static_cast<std::streamsize>(f.b.size()));
  std::string err;
  auto file = xbase::CdxFile::Open(path, false, err);
  ASSERT_TRUE(file) << err;
  ASSERT_EQ(file->Tags().size(), 1u);
  EXPECT_EQ(file->Tags()[0].keyExpr, "CUST");
  auto c = file->Cursor("CUST");
  std::vector<std::string> walk;
  for (int r = c->First(); r == 0; r = c->Next()) walk.push_back(c->Key() + "#" + std::to_string(c->Recno()));
  EXPECT_EQ(walk, (std::vector<std::string>{"AB    #1", "ABC   #2", "ABC   #5", "ZZZZZZ#3"}));
  EXPECT_EQ(c->Seek("ABC   "), 0);
  // Seek must land on the first of the equal keys, and Next must then cross into the other leaf
  // for record 5.
  EXPECT_EQ(c->Recno(), 2u);
  EXPECT_EQ(c->Next(), 0);
  EXPECT_EQ(c->Recno(), 5u);

  // Our writes go into the same tree; the free pointer "none" is left alone.
  ASSERT_TRUE(file->Insert("CUST", "ABD   ", 7, err)) << err;
  // Takes away the very first entry of the tree, so the later walk must begin at ABC.
  ASSERT_TRUE(file->Remove("CUST", "AB    ", 1, err)) << err;
  ASSERT_TRUE(file->Flush(err)) << err;
  // Reading through a newly opened file shows that the changes reached the disk.
  file = xbase::CdxFile::Open(path, true, err);
  ASSERT_TRUE(file) << err;
  walk.clear();
  c = file->Cursor("CUST");
  for (int r = c->First(); r == 0; r = c->Next()) walk.push_back(c->Key() + "#" + std::to_string(c->Recno()));
  EXPECT_EQ(walk, (std::vector<std::string>{"ABC   #2", "ABC   #5", "ABD   #7", "ZZZZZZ#3"}));
}

}  // namespace
