// Indexes packed as other FoxPro-family writers pack them (leaves filled to
// the last byte, prefix bytes shared from the previous key's trailing
// blanks), then changed through our engine: no page is ever written over its
// size, every tag stays whole, and an independent reader agrees.
#include <random>
#include <set>

#include "engine_test_support.h"
#include "platform/xbase/cdx_node.h"
#include "support/host_fixture.h"
#include "xbase/cdx_structure_check.h"
#include "xbase/cdx_test_support.h"
#include "xbase/index_dump_peer.h"

namespace {

using Entry = std::pair<std::string, uint32_t>;
using xbase::cdx::Node;

Node Decode(const std::string &f, uint32_t off, uint16_t keyLen) {
  Node n;
  std::string err;
  EXPECT_TRUE(xbase::cdx::DecodeNode(reinterpret_cast<const unsigned char *>(f.data() + off), off,
                                     {keyLen, ' ', nullptr}, f.size(), n, err))
      << err;
  return n;
}

// The leaves of the tree whose root is at root, in order.
std::vector<Node> Leaves(const std::string &f, uint32_t root, uint16_t keyLen) {
  std::vector<Node> level{Decode(f, root, keyLen)};
  while (!level.empty() && !level[0].leaf) {
    std::vector<Node> next;
    for (const Node &n : level)
      for (uint32_t c : n.children) next.push_back(Decode(f, c, keyLen));
    level = std::move(next);
  }
  return level;
}

// The host's compound key: a customer and a date that every second row lacks.
std::string HostKey(uint32_t i, uint16_t keyLen) {
  std::string cust = "C" + std::to_string(10000 + (i + 1) / 2).substr(1);
  cust.resize(keyLen - 8, ' ');
  return cust + (i % 2 == 0 ? "20240101" : "        ");
}

// A one-tag index written by us, then packed as the other writers pack it.
std::string PackedIndex(const cdxtest::TempDir &dir, const std::string &name, uint16_t keyLen, uint32_t count,
                        std::set<Entry> &model) {
  const std::string ours = dir.File(name + ".OURS"), packed = dir.File(name + ".CDX");
  std::string err;
  auto f = xbase::CdxFile::Create(ours, err);
  EXPECT_TRUE(f && f->AddTag({"CUSTDATE", "UPPER(CUST_ID)+DTOS(SHIP_DATE)", "", keyLen, 'C', false, false}, err))
      << err;
  for (uint32_t i = 1; f && i <= count; ++i) {
    EXPECT_TRUE(f->Insert("CUSTDATE", HostKey(i, keyLen), i, err)) << err;
    model.insert({HostKey(i, keyLen), i});
  }
  EXPECT_TRUE(f && f->Flush(err) && f->WritePacked(packed, err)) << err;
  return packed;
}

void Drop(xbase::CdxFile &f, std::set<Entry> &m, const Entry &e) {
  std::string err;
  ASSERT_TRUE(f.Remove("CUSTDATE", e.first, e.second, err)) << err;
  m.erase(e);
}
void Add(xbase::CdxFile &f, std::set<Entry> &m, const Entry &e) {
  std::string err;
  ASSERT_TRUE(f.Insert("CUSTDATE", e.first, e.second, err)) << err;
  m.insert(e);
}
Entry At(const Node &leaf, size_t i) { return {std::string(leaf.KeyAt(i)), leaf.recnos[i]}; }

uint32_t TagRoot(const std::string &f) { return cdxtest::U32(f, 0x400); }  // the one tag's header follows the file header

TEST(DenseIndex, PackedLeavesAreFullAndShareIntoTrailingBlanks) {
  cdxtest::TempDir dir;
  std::set<Entry> model;
  const std::string path = PackedIndex(dir, "P", 18, 400, model);
  const std::string f = xbtest::ReadAll(path);
  auto leaves = Leaves(f, TagRoot(f), 18);
  ASSERT_GT(leaves.size(), 3u);
  for (size_t i = 0; i + 1 < leaves.size(); ++i) {
    const uint16_t free = static_cast<uint16_t>(f[leaves[i].offset + 12] & 0xFF) | f[leaves[i].offset + 13] << 8;
    EXPECT_LT(free, 3u + 9u) << "leaf " << i << " has room for another entry";
    EXPECT_GT(xbase::cdx::LeafUsedBytes(leaves[i]), 512u) << "leaf " << i << " fits our own sharing";
  }
}

// Changes to a packed index, each checked against the model: the walk, the
// structure other readers rely on (links, parent entries, free chain), and
// that every page written decodes within its 512 bytes.
TEST(DenseIndex, PagesThatNoLongerFitOurEncoding) {
  struct Case {
    const char *what;
    uint16_t keyLen;
    uint32_t count;
    // Changes the file; leaves are those of the packed file.
    void (*change)(xbase::CdxFile &, const std::vector<Node> &, std::set<Entry> &);
  } cases[] = {
      {"first key of a leaf changes", 18, 400,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) {
         Drop(f, m, At(l[2], 0));
         Add(f, m, {std::string(l[2].KeyAt(0)), 9001});
       }},
      {"last key of a leaf changes", 18, 400,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) {
         Drop(f, m, At(l[1], l[1].Count() - 1));
         Add(f, m, {std::string(l[1].KeyAt(3)), 9002});
       }},
      {"a removal alone", 18, 400,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) { Drop(f, m, At(l[1], 5)); }},
      {"a split changes only the neighbours' links", 18, 400,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) {
         for (uint32_t r = 9100; r < 9140; ++r) Add(f, m, {std::string(l[1].KeyAt(2)), r});  // into one leaf
       }},
      {"a root leaf splits", 18, 50,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) {
         ASSERT_EQ(l.size(), 1u);
         Add(f, m, {std::string(l[0].KeyAt(10)), 9003});
       }},
      {"a full branch splits", 18, 2400,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) {
         ASSERT_GT(l.size(), 2 * xbase::cdx::InteriorCapacity(18));  // two full branches and more
         for (size_t leaf : {size_t{0}, size_t{1}, l.size() - 1})  // under the first and the last branch
           Add(f, m, {std::string(l[leaf].KeyAt(1)), 9004 + static_cast<uint32_t>(leaf)});
       }},
      {"a leaf that takes three pages in our sharing", 48, 400,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) {
         ASSERT_GT(xbase::cdx::LeafUsedBytes(l[1]), 2 * 512u);
         Add(f, m, {std::string(l[1].KeyAt(4)), 9005});
       }},
      {"emptied leaves go to the free chain", 18, 400,
       [](xbase::CdxFile &f, const std::vector<Node> &l, std::set<Entry> &m) {
         for (size_t leaf : {size_t{1}, size_t{2}})
           for (size_t i = 0; i < l[leaf].Count(); ++i) Drop(f, m, At(l[leaf], i));
       }},
  };
  cdxtest::TempDir dir;
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::set<Entry> model;
    const std::string path = PackedIndex(dir, "C" + std::to_string(++n), c.keyLen, c.count, model);
    const std::string before = xbtest::ReadAll(path);
    const auto leaves = Leaves(before, TagRoot(before), c.keyLen);
    ASSERT_GT(xbase::cdx::LeafUsedBytes(leaves[0]), 512u);
    std::string err;
    {
      auto f = xbase::CdxFile::Open(path, false, err);
      ASSERT_TRUE(f) << err;
      c.change(*f, leaves, model);
      ASSERT_TRUE(f->Flush(err)) << err;
    }
    EXPECT_EQ(cdxtest::StructureCheck().Run(path), "");
    auto f = xbase::CdxFile::Open(path, true, err);
    ASSERT_TRUE(f) << err;
    auto walk = cdxtest::StoredOrder(*f, f->Tags()[0]);
    EXPECT_EQ(std::set<Entry>(walk.begin(), walk.end()), model);
    EXPECT_EQ(walk.size(), model.size());
    if (cdxtest::HaveIndexDump()) {
      EXPECT_EQ(cdxtest::CompareWithIndexDump(path, "CUSTDATE", false, walk), "");
    }
  }
}

// Every tag of a table walks both ways, checks clean, keeps its structure,
// and reads the same through index_dump.
void ExpectTableSound(const std::string &table) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, table, nullptr);
  ASSERT_NE(t, nullptr) << code4lastError(db);
  std::string problem;
  EXPECT_TRUE(xbase::CheckTags(t, problem)) << problem;
  for (const std::string &tag : xbase::TagNames(t)) {
    ASSERT_EQ(d4tagSelect(t, tag.c_str()), 0);
    long forward = 0, backward = 0;
    for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) ++forward;
    for (int r = d4bottom(t); r == r4success; r = d4skip(t, -1)) ++backward;
    EXPECT_EQ(forward, backward) << tag;
  }
  d4close(t);
  CloseData(db);
  const std::string cdx = table + ".CDX";
  EXPECT_EQ(cdxtest::StructureCheck().Run(cdx, {{"SHIPMENTID", '\0'}, {"SHIP_DATE", '\0'}}), "");
  if (!cdxtest::HaveIndexDump()) return;
  std::string err;
  auto f = xbase::CdxFile::Open(cdx, true, err);
  ASSERT_TRUE(f) << err;
  for (const char *numeric : {"SHIPMENTID", "SHIP_DATE"}) ASSERT_TRUE(f->SetKeyType(numeric, 'N', err)) << err;
  for (const auto &info : f->Tags())
    EXPECT_EQ(cdxtest::CompareWithIndexDump(cdx, info.name, info.name == "SHIPMENTID" || info.name == "SHIP_DATE",
                                            cdxtest::StoredOrder(*f, info)),
              "");
}

// The reported case: 400 rows whose index another program packed; one
// replace of CUST_ID on record 3 overfilled the leaf at 0xC00.
TEST(DenseIndex, HostTableTakesUpdatesDeletesAndAppends) {
  const std::string host = BuildHost("xbase/dense");
  ASSERT_FALSE(host.empty());
  const std::string table = host + "/SHIPMENT";
  {
    const std::string f = xbtest::ReadAll(table + ".CDX");
    EXPECT_GT(xbase::cdx::LeafUsedBytes(Decode(f, 0xC00, 18)), 512u);  // the leaf does not fit our sharing
  }
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, table, "CUSTDATE");
  ASSERT_NE(t, nullptr) << code4lastError(db);
  ASSERT_EQ(d4go(t, 3), 0);
  ASSERT_TRUE(replace(t, "CUST_ID", "C0150"));
  ASSERT_EQ(d4go(t, 1), 0);
  d4close(t);
  ExpectTableSound(table);

  t = mOpen(db, table, "CUSTDATE");
  std::mt19937 rng(7);
  for (int i = 0; i < 150; ++i) {
    ASSERT_EQ(d4go(t, 1 + static_cast<long>(rng() % 400)), 0);
    ASSERT_TRUE(replace(t, "CUST_ID", "C" + std::to_string(1000 + rng() % 250).substr(1)));
    if (i % 3 == 0) {
      ASSERT_TRUE(replace(t, "SHIP_DATE", i % 2 ? "20240301" : ""));
    }
  }
  for (long r = 5; r <= 400; r += 7) {
    ASSERT_EQ(d4go(t, r), 0);
    ASSERT_EQ(d4delete(t), 0);
  }
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(d4appendBlank(t), 0);
    ASSERT_TRUE(replace(t, "CUST_ID", "C0" + std::to_string(100 + i)));
    ASSERT_TRUE(ireplace(t, "SHIPMENTID", 401 + i));
    if (i % 2) {
      ASSERT_TRUE(replace(t, "SHIP_DATE", "20240101"));
    }
  }
  ASSERT_EQ(d4seek(t, "C0150"), r4success);
  d4close(t);
  CloseData(db);
  ExpectTableSound(table);
}

}  // namespace
