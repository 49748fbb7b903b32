// Random inserts and removes on several tags of one file, checked against an
// in-memory model after every batch, with the file reopened now and then.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/xbase/cdx_index.h"
#include "xbase/cdx_structure_check.h"
#include "xbase/cdx_test_support.h"

namespace {

using Entry = std::pair<std::string, uint32_t>;

// What one tag should hold. The set gives index order and quick lookup, the vector a random pick
// by position; a change to one must be made to the other.
struct TagModel {
  xbase::CdxTagInfo info;
  uint32_t maxRecno;
  std::set<Entry> entries;
  std::vector<Entry> pickable;  // the same entries, for random removes

  bool HasKey(const std::string &key) const {
    // Record number 0 sorts before those in use, which start at 1, so this finds the key's first
    // entry whatever its record.
    auto it = entries.lower_bound({key, 0});
    return it != entries.end() && it->first == key;
  }
};

// Keys from a small alphabet, so that many repeat and share prefixes and
// trailing blanks; numbers from a small set of values.
std::string MakeKey(const TagModel &m, std::mt19937 &rng) {
  if (m.info.keyType == 'N') {
    static const double values[] = {0, 1, -1, 2.5, -2.5, 1000, 1e9, -1e9, 42.1, 0.001, 123456789.25, -7};
    double v = values[rng() % std::size(values)] + static_cast<double>(rng() % 50);
    return xbase::EncodeNumericKey(v);
  }
  static const char alphabet[] = "AB C*zZ9";
  // The length may be 0 or the full key length, so wholly blank keys and keys without padding both
  // occur.
  size_t len = rng() % (m.info.keyLen + 1);
  if (m.info.keyLen > 12 && rng() % 2) len = rng() % 6;  // short keys with long blank tails
  std::string s;
  // The first three characters come from A, B and blank, later ones from all eight; sizeof counts
  // the closing zero, hence the - 1. A one-byte tag thus has just three different keys and many
  // records under each.
  for (size_t i = 0; i < len; ++i) s += alphabet[i < 3 ? rng() % 3 : rng() % (sizeof alphabet - 1)];
  return xbase::EncodeCharKey(s, m.info.keyLen);
}

std::vector<Entry> Walk(xbase::CdxCursor &c, bool backwards) {
  std::vector<Entry> out;
  int r = backwards ? c.Last() : c.First();
  while (r == 0) {
    out.emplace_back(c.Key(), c.Recno());
    r = backwards ? c.Prev() : c.Next();
  }
  // A walk has to end with 3, the end of the tag. An error would otherwise pass as a short list.
  EXPECT_EQ(r, 3) << c.LastError();
  return out;
}

void CheckTag(xbase::CdxFile &file, const TagModel &m, std::mt19937 &rng) {
  SCOPED_TRACE(m.info.name);
  auto c = file.Cursor(m.info.name);
  ASSERT_TRUE(c);
  std::vector<Entry> expected(m.entries.begin(), m.entries.end());
  if (m.info.descending) std::reverse(expected.begin(), expected.end());
  ASSERT_EQ(Walk(*c, false), expected);
  // Turned once more, the list is the backward order for either kind of tag.
  std::reverse(expected.begin(), expected.end());
  ASSERT_EQ(Walk(*c, true), expected);

  for (int i = 0; i < 100; ++i) {
    std::string key = MakeKey(m, rng);
    // The entry Seek should stop on, or null past the end. Ascending, it is the first entry not
    // below the key. Descending, it is the last one not above it: UINT32_MAX takes in all records
    // of the key, so with records 2 and 4 under it the answer is 4.
    const Entry *want = nullptr;
    if (!m.info.descending) {
      auto it = m.entries.lower_bound({key, 0});
      if (it != m.entries.end()) want = &*it;
    } else {
      auto it = m.entries.upper_bound({key, UINT32_MAX});
      if (it != m.entries.begin()) want = &*std::prev(it);
    }
    int r = c->Seek(key);
    if (!want) {
      ASSERT_EQ(r, 3);
      continue;
    }
    ASSERT_EQ(r, want->first == key ? 0 : 2);
    ASSERT_EQ(c->Key(), want->first);
    ASSERT_EQ(c->Recno(), want->second);
  }
  for (int i = 0; i < 50 && !m.pickable.empty(); ++i) {
    const Entry &e = m.pickable[rng() % m.pickable.size()];
    ASSERT_EQ(c->SeekEntry(e.first, e.second), 0);
    ASSERT_EQ(c->Recno(), e.second);
  }
}

void Apply(xbase::CdxFile &file, TagModel &m, std::mt19937 &rng) {
  std::string err;
  bool remove = !m.pickable.empty() && rng() % 4 == 0;
  if (remove) {
    size_t i = rng() % m.pickable.size();
    // Copied, because the slot is overwritten below when the last entry moves into it; that keeps
    // removal from the vector cheap.
    Entry e = m.pickable[i];
    ASSERT_TRUE(file.Remove(m.info.name, e.first, e.second, err)) << err;
    m.entries.erase(e);
    m.pickable[i] = m.pickable.back();
    m.pickable.pop_back();
    return;
  }
  Entry e{MakeKey(m, rng), 1 + static_cast<uint32_t>(rng() % m.maxRecno)};
  ASSERT_TRUE(file.Insert(m.info.name, e.first, e.second, err)) << err;
  // The file accepts both a repeated entry and a second record for a unique key without adding it,
  // so the model must not change either.
  if (m.entries.count(e) || (m.info.unique && m.HasKey(e.first))) return;
  m.entries.insert(e);
  m.pickable.push_back(e);
}

TEST(CdxModel, RandomChangesMatchTheModel) {
  cdxtest::TempDir dir;
  const std::string path = dir.File("MODEL.CDX");
  // The number after each definition is the tag's highest record number, so the tags mix different
  // key lengths with different record widths.
  std::vector<TagModel> tags = {
      {{"K1", "FLAG", "", 1, 'C', false, false}, 60000, {}, {}},
      {{"AMOUNT", "AMOUNT", "", 8, 'N', false, false}, 1u << 22, {}, {}},
      {{"CUST", "CUST", "", 10, 'C', false, false}, 1u << 17, {}, {}},
      {{"CUSTD", "CUST", "", 10, 'C', true, false}, 300000, {}, {}},
      {{"NAME", "NAME", "", 40, 'C', false, false}, 100000, {}, {}},
      {{"NAMEU", "NAME", "", 40, 'C', false, true}, 100000, {}, {}},
      {{"LONG", "NOTES", "DELETED()", 240, 'C', false, false}, 70000, {}, {}},
  };
  std::string err;
  auto file = xbase::CdxFile::Create(path, err);
  ASSERT_TRUE(file) << err;
  for (auto &t : tags) ASSERT_TRUE(file->AddTag(t.info, err)) << err;

  // A fixed seed, so that a failing batch can be run again.
  std::mt19937 rng(20261219);
  const int kBatches = 11, kOpsPerBatch = 20000;
  for (int batch = 0; batch < kBatches; ++batch) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    for (int op = 0; op < kOpsPerBatch; ++op) {
      // Grow for most of the run, then shrink the tags, at last to nothing.
      TagModel &m = tags[rng() % tags.size()];
      if (batch == kBatches - 1) {
        // The last batch empties all tags on its first pass and leaves the loop. The vectors are
        // cleared afterwards, since they are being walked here.
        for (auto &t : tags)
          for (const Entry &e : t.pickable) ASSERT_TRUE(file->Remove(t.info.name, e.first, e.second, err)) << err;
        for (auto &t : tags) t.entries.clear(), t.pickable.clear();
        break;
      }
      // Reached in batches 8 and 9, which remove instead of mostly inserting. A tag that has run
      // empty goes to Apply, which then inserts.
      if (batch >= kBatches - 3 && !m.pickable.empty()) {
        size_t i = rng() % m.pickable.size();
        Entry e = m.pickable[i];
        ASSERT_TRUE(file->Remove(m.info.name, e.first, e.second, err)) << err;
        m.entries.erase(e);
        m.pickable[i] = m.pickable.back();
        m.pickable.pop_back();
      } else {
        Apply(*file, m, rng);
      }
      // An ASSERT inside Apply ends Apply alone; without this the run would go on with file and
      // model apart.
      if (HasFatalFailure()) return;
    }
    // True after batches 2, 5, 8 and 10. The handle is flushed and dropped first, because the
    // structure check reads the file by its path.
    if (batch % 3 == 2 || batch == kBatches - 1) {
      ASSERT_TRUE(file->Flush(err)) << err;
      file.reset();
      ASSERT_EQ(cdxtest::StructureCheck().Run(path, {{"AMOUNT", '\0'}}), "");
      file = xbase::CdxFile::Open(path, false, err);
      ASSERT_TRUE(file) << err;
      ASSERT_TRUE(file->SetKeyType("AMOUNT", 'N', err)) << err;
      ASSERT_EQ(file->Tags().size(), tags.size());
    }
    for (auto &t : tags) {
      CheckTag(*file, t, rng);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
