// Behaviour of the compound index: seeks, tag kinds, cursors across changes,
// errors, page reuse and sharing one file between two handles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/xbase/cdx_index.h"
#include "xbase/cdx_structure_check.h"
#include "xbase/cdx_test_support.h"

namespace {

using xbase::CdxFile;
using xbase::CdxTagInfo;
using xbase::EncodeCharKey;

// Pads or cuts to ten bytes, the key length of the CUST tags. Insert and Seek take whole keys and
// refuse a shorter one, so the tests on those tags pass their text through here.
std::string K(const std::string &s) { return EncodeCharKey(s, 10); }

// Each test gets a fresh index file in its own directory. A fatal failure in SetUp keeps the test
// body from running, so the tests use file without checking it again.
class CdxIndex : public ::testing::Test {
protected:
  void SetUp() override {
    file = CdxFile::Create(path, err);
    ASSERT_TRUE(file) << err;
  }
  // An ASSERT in a helper returns from the helper and not from the test, so after a failed AddTag
  // or Insert the test still runs on with the tag or entry absent.
  void AddTag(const CdxTagInfo &info) { ASSERT_TRUE(file->AddTag(info, err)) << err; }
  void Insert(const std::string &tag, const std::string &key, uint32_t recno) {
    ASSERT_TRUE(file->Insert(tag, key, recno, err)) << err;
  }
  // Flushes, then drops the old handle before opening the path again, so what follows is answered
  // from the file's bytes and not from pages the first handle still held in memory. Cursors taken
  // earlier belong to the old handle; take new ones afterwards.
  void Reopen(bool readOnly = false) {
    ASSERT_TRUE(file->Flush(err)) << err;
    file.reset();
    file = CdxFile::Open(path, readOnly, err);
    ASSERT_TRUE(file) << err;
  }
  // Lists a tag in its own order as key#recno. The loop stops at whatever is not 0, so a read
  // error gives a short list just as the end does; callers compare the full list or its size. The
  // tag must exist, since a null cursor would be dereferenced.
  std::vector<std::string> Walk(const std::string &tag) {
    std::vector<std::string> out;
    auto c = file->Cursor(tag);
    for (int r = c->First(); r == 0; r = c->Next()) out.push_back(c->Key() + "#" + std::to_string(c->Recno()));
    return out;
  }

  cdxtest::TempDir dir;
  // Built from dir, so dir has to be declared before it. Members are destroyed in reverse order,
  // which closes file before the directory goes.
  std::string path = dir.File("TEST.CDX");
  std::string err;
  std::unique_ptr<CdxFile> file;
};

// ACME rec 2 and 4, BETA rec 1, ZETA rec 3, in an ascending and a descending tag.
TEST_F(CdxIndex, SeekAnswersInBothDirections) {
  AddTag({"CUST", "CUST", "", 10, 'C', false, false});
  AddTag({"CUSTD", "CUST", "", 10, 'C', true, false});
  const std::pair<const char *, uint32_t> rows[] = {{"BETA", 1}, {"ACME", 2}, {"ZETA", 3}, {"ACME", 4}};
  for (auto [name, recno] : rows) {
    Insert("CUST", K(name), recno);
    Insert("CUSTD", K(name), recno);
  }
  Reopen();
  // Seek gives 0 on an exact key, 2 when it stops on the next entry in tag order, and 3 past the
  // end, where Recno is 0. "ACMF" lies after ACME and stops on BETA, record 1. In the descending
  // tag "C" passes ZETA and also stops on BETA, while "A" is below all keys and runs off the end.
  struct Case {
    const char *tag, *key;
    int result;
    uint32_t recno;
  } cases[] = {
      {"CUST", "ACME", 0, 2}, {"CUST", "AB", 2, 2},   {"CUST", "ACMF", 2, 1},  {"CUST", "ZZZ", 3, 0},
      {"CUST", "", 2, 2},     {"CUST", "BETA", 0, 1}, {"CUSTD", "ACME", 0, 4}, {"CUSTD", "C", 2, 1},
      {"CUSTD", "ZZZ", 2, 3}, {"CUSTD", "A", 3, 0},   {"CUSTD", "ZETA", 0, 3},
  };
  for (const Case &c : cases) {
    auto cur = file->Cursor(c.tag);
    EXPECT_EQ(cur->Seek(K(c.key)), c.result) << c.tag << " " << c.key;
    EXPECT_EQ(cur->Recno(), c.recno) << c.tag << " " << c.key;
  }
  EXPECT_EQ(Walk("CUST"), (std::vector<std::string>{K("ACME") + "#2", K("ACME") + "#4", K("BETA") + "#1",
                                                    K("ZETA") + "#3"}));
  // Descending turns the record numbers round as well as the keys: ACME 4 comes before ACME 2.
  // That is why seeking ACME gives record 2 in CUST but 4 in CUSTD.
  EXPECT_EQ(Walk("CUSTD"), (std::vector<std::string>{K("ZETA") + "#3", K("BETA") + "#1", K("ACME") + "#4",
                                                     K("ACME") + "#2"}));
  auto cur = file->Cursor("custd");  // names match without regard to case
  ASSERT_TRUE(cur);
  EXPECT_EQ(cur->Last(), 0);
  EXPECT_EQ(cur->Recno(), 2u);
  EXPECT_EQ(cur->Prev(), 0);
  EXPECT_EQ(cur->Recno(), 4u);
  EXPECT_EQ(cur->SeekEntry(K("ACME"), 3), 2);  // would sit between rec 4 and rec 2
  EXPECT_EQ(cur->Recno(), 2u);
  // Record 2 under ACME is the last entry of the descending tag, so one more step ends the walk
  // with 3 and leaves the cursor without an entry.
  EXPECT_EQ(cur->Next(), 3);
  EXPECT_FALSE(cur->Valid());
}

TEST_F(CdxIndex, NumericAndDateTagsSeekByValue) {
  AddTag({"AMOUNT", "AMOUNT", "", 8, 'N', false, false});
  AddTag({"ODATE", "ODATE", "", 8, 'D', false, false});
  const double amounts[] = {-3.5, 0, 42.1, 150.25, 1000};
  // Record i + 1 holds amounts[i], so 42.1 is record 3. The dates run alongside: record 1 is the
  // empty date and record 3 is 2451544 + 2 = 2451546.
  for (uint32_t i = 0; i < std::size(amounts); ++i) {
    Insert("AMOUNT", xbase::EncodeNumericKey(amounts[i]), i + 1);
    Insert("ODATE", xbase::EncodeDateKey(i == 0 ? 0 : 2451544 + i), i + 1);
  }
  Reopen();
  ASSERT_TRUE(file->SetKeyType("AMOUNT", 'N', err)) << err;
  ASSERT_TRUE(file->SetKeyType("ODATE", 'D', err)) << err;
  auto c = file->Cursor("AMOUNT");
  EXPECT_EQ(c->Seek(xbase::EncodeNumericKey(42.1)), 0);
  EXPECT_EQ(c->Recno(), 3u);
  // No -1 was stored; between -3.5 and 0 the seek must move up by value and stop on 0.
  EXPECT_EQ(c->Seek(xbase::EncodeNumericKey(-1)), 2);
  EXPECT_EQ(xbase::DecodeNumericKey(c->Key()), 0.0);
  EXPECT_EQ(c->Seek(xbase::EncodeNumericKey(1e6)), 3);
  auto d = file->Cursor("ODATE");
  EXPECT_EQ(d->First(), 0);
  EXPECT_EQ(d->Recno(), 1u);  // the empty date sorts first
  EXPECT_EQ(d->Seek(xbase::EncodeDateKey(2451546)), 0);
  EXPECT_EQ(d->Recno(), 3u);
}

TEST_F(CdxIndex, UniqueTagKeepsTheFirstRecordOfAKey) {
  AddTag({"CUSTU", "CUST", "", 10, 'C', false, true});
  Insert("CUSTU", K("ACME"), 5);
  // Insert reports success although the key is already held by record 5 and nothing is added. A
  // caller cannot tell from the result whether its record is listed.
  Insert("CUSTU", K("ACME"), 2);
  Insert("CUSTU", K("BETA"), 3);
  EXPECT_EQ(Walk("CUSTU"), (std::vector<std::string>{K("ACME") + "#5", K("BETA") + "#3"}));
  EXPECT_TRUE(file->Remove("CUSTU", K("ACME"), 2, err)) << err;  // never went in
  EXPECT_TRUE(file->Remove("CUSTU", K("ACME"), 5, err)) << err;
  // With record 5 gone the key is free again, so this time record 2 goes in.
  Insert("CUSTU", K("ACME"), 2);
  Reopen();
  EXPECT_EQ(Walk("CUSTU"), (std::vector<std::string>{K("ACME") + "#2", K("BETA") + "#3"}));
  CdxTagInfo info = file->Tags().at(0);
  EXPECT_TRUE(info.unique);
}

TEST_F(CdxIndex, TagDefinitionsSurviveReopen) {
  AddTag({"POSITIVE", "UPPER(CUST)+DTOS(ODATE)", "AMOUNT > 0 .AND. .NOT. DELETED()", 18, 'C', true, false});
  // Added second and in lower case, yet it comes back first and as AMOUNT: names are folded to
  // upper case, and the order of the calls is not kept.
  AddTag({"amount", "AMOUNT", "", 8, 'N', false, true});
  Reopen(true);
  auto tags = file->Tags();
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].name, "AMOUNT");  // the directory is kept in name order
  EXPECT_EQ(tags[0].keyExpr, "AMOUNT");
  EXPECT_EQ(tags[0].forExpr, "");
  EXPECT_TRUE(tags[0].unique);
  EXPECT_EQ(tags[1].name, "POSITIVE");
  EXPECT_EQ(tags[1].keyExpr, "UPPER(CUST)+DTOS(ODATE)");
  EXPECT_EQ(tags[1].forExpr, "AMOUNT > 0 .AND. .NOT. DELETED()");
  EXPECT_EQ(tags[1].keyLen, 18);
  EXPECT_TRUE(tags[1].descending);
  EXPECT_FALSE(tags[1].unique);
}

// Entries widen as record numbers grow, up to the largest 32-bit number.
TEST_F(CdxIndex, RecordNumbersOfEveryWidth) {
  const uint16_t lengths[] = {1, 10, 240};
  // Values on both sides of the 8- and 16-bit limits, then past 22 and 24 bits and up to the full
  // 32. They ascend, which the expected order below relies on.
  const uint32_t recnos[] = {1, 255, 256, 65535, 65536, (1u << 22) + 1, (1u << 24) + 3, 0x7FFFFFFEu, 0xFFFFFFFFu};
  for (uint16_t len : lengths) AddTag({"L" + std::to_string(len), "F", "", len, 'C', false, false});
  for (uint16_t len : lengths)
    for (uint32_t r : recnos) Insert("L" + std::to_string(len), EncodeCharKey(r % 2 ? "A" : "B", len), r);
  Reopen();
  for (uint16_t len : lengths) {
    auto c = file->Cursor("L" + std::to_string(len));
    std::vector<uint32_t> got;
    for (int r = c->First(); r == 0; r = c->Next()) got.push_back(c->Recno());
    // Odd records were given key A and even ones B. The walk must therefore show the six odd
    // numbers ascending, then 256, 65536 and 0x7FFFFFFE, whatever the key length.
    std::vector<uint32_t> odd, even;
    for (uint32_t r : recnos) (r % 2 ? odd : even).push_back(r);
    odd.insert(odd.end(), even.begin(), even.end());
    EXPECT_EQ(got, odd) << len;
  }
}

TEST_F(CdxIndex, ManyTagsSplitTheDirectory) {
  // Names that share little, so that the directory needs several pages.
  auto name = [](int i) { return std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i) + "_TAGX"; };
  for (int i = 0; i < 120; ++i) AddTag({name(i), "F", "", 4, 'C', false, false});
  for (int i = 0; i < 120; ++i) Insert(name(i), EncodeCharKey(std::to_string(i), 4), 1);
  Reopen();
  auto tags = file->Tags();
  ASSERT_EQ(tags.size(), 120u);
  for (size_t i = 1; i < tags.size(); ++i) EXPECT_LT(tags[i - 1].name, tags[i].name);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(Walk(name(i)), std::vector<std::string>{EncodeCharKey(std::to_string(i), 4) + "#1"});
  unsigned char root[4];
  // The file starts with the offset of the directory's root page, low byte first. The page's own
  // first byte holds its kind; a root that was still a single leaf would have the leaf bit set too
  // and read 3.
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char *>(root), 4);
  unsigned char attr[2];
  std::ifstream in(path, std::ios::binary);
  in.seekg(root[0] | root[1] << 8 | root[2] << 16 | root[3] << 24);
  in.read(reinterpret_cast<char *>(attr), 2);
  EXPECT_EQ(attr[0], 1);  // an interior root above directory leaves
}

TEST_F(CdxIndex, CursorCarriesOnAfterChanges) {
  AddTag({"CUST", "CUST", "", 10, 'C', false, false});
  AddTag({"CUSTD", "CUST", "", 10, 'C', true, false});
  // 7 and 3001 share no factor, so r * 7 % 3001 gives each number from 1 to 3000 once, in
  // scattered order. Key 2000 thus belongs to one record: 2858 * 7 = 20006, less 6 * 3001, is
  // 2000.
  for (uint32_t r = 1; r <= 3000; ++r) {
    Insert("CUST", K(std::to_string(r * 7 % 3001)), r);
    Insert("CUSTD", K(std::to_string(r * 7 % 3001)), r);
  }
  for (const char *tag : {"CUST", "CUSTD"}) {
    SCOPED_TRACE(tag);
    auto c = file->Cursor(tag);
    ASSERT_EQ(c->Seek(K("2000")), 0);
    std::string key = c->Key();
    uint32_t recno = c->Recno();
    // A second cursor notes the neighbours beforehand, so that c itself stays on 2000. Keys sort
    // as text: in CUST the neighbours are 200 and 2001, in CUSTD the other way round.
    auto probe = file->Cursor(tag);
    ASSERT_EQ(probe->SeekEntry(key, recno), 0);
    ASSERT_EQ(probe->Next(), 0);
    std::string nextKey = probe->Key();
    ASSERT_EQ(probe->SeekEntry(key, recno), 0);
    ASSERT_EQ(probe->Prev(), 0);
    std::string prevKey = probe->Key();
    // The entry under the cursor goes, and thousands of others come and go around it.
    ASSERT_TRUE(file->Remove(tag, key, recno, err)) << err;
    // The new keys run from 13001 to 15000. All start with 1 and sort away from 2000, so both
    // noted neighbours stay the right answers while the pages around them change.
    for (uint32_t r = 3001; r <= 5000; ++r) Insert(tag, K("1" + std::to_string(r)), r);
    EXPECT_EQ(c->Next(), 0);
    EXPECT_EQ(c->Key(), nextKey);
    // One step back from the next entry has to reach the previous one directly, because the
    // removed entry no longer lies between them.
    EXPECT_EQ(c->Prev(), 0);
    EXPECT_EQ(c->Key(), prevKey);
  }
}

TEST_F(CdxIndex, BadRequestsAreRefused) {
  AddTag({"CUST", "CUST", "", 10, 'C', false, false});
  // Apart from the first, each entry breaks one rule. The length limits meet the accepted ones in
  // RecordNumbersOfEveryWidth: 1 and 240 pass there, 0 and 241 fail here. HUGE has a good name and
  // key length, so its expressions of 400 and 200 characters are what refuses it.
  const CdxTagInfo badTags[] = {
      {"CUST", "CUST", "", 10, 'C', false, false},           // exists
      {"", "CUST", "", 10, 'C', false, false},               // no name
      {"ELEVENCHARS", "CUST", "", 10, 'C', false, false},    // too long
      {"BAD NAME", "CUST", "", 10, 'C', false, false},       // blank inside
      {"K0", "CUST", "", 0, 'C', false, false},              // key length
      {"K241", "CUST", "", 241, 'C', false, false},
      {"NOEXPR", "", "", 10, 'C', false, false},
      {"HUGE", std::string(400, 'X'), std::string(200, 'Y'), 10, 'C', false, false},
  };
  for (const CdxTagInfo &t : badTags) {
    // Emptied first, so that a message left by the entry before cannot pass for this one's.
    err.clear();
    EXPECT_FALSE(file->AddTag(t, err)) << t.name;
    EXPECT_FALSE(err.empty()) << t.name;
  }
  EXPECT_FALSE(file->Insert("CUST", "SHORT", 1, err));
  EXPECT_NE(err.find("10 bytes"), std::string::npos) << err;
  EXPECT_FALSE(file->Insert("NOSUCH", K("A"), 1, err));
  EXPECT_FALSE(file->Remove("CUST", K("A"), 1, err));  // not there: the index is out of step
  EXPECT_FALSE(file->Cursor("NOSUCH"));
  // An unusable key is an error, -1, and not the 3 of a key that sorts past the end.
  EXPECT_EQ(file->Cursor("CUST")->Seek("SHORT"), -1);
  Reopen(true);
  EXPECT_FALSE(file->Insert("CUST", K("A"), 1, err));
  EXPECT_NE(err.find("read-only"), std::string::npos) << err;
  EXPECT_FALSE(file->AddTag({"NEW", "X", "", 4, 'C', false, false}, err));

  EXPECT_FALSE(CdxFile::Open(dir.File("MISSING.CDX"), false, err));
  EXPECT_NE(err.find("MISSING.CDX"), std::string::npos) << err;
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before Open reads it.
  std::ofstream(dir.File("SHORT.CDX")) << "not an index";
  EXPECT_FALSE(CdxFile::Open(dir.File("SHORT.CDX"), false, err));
  EXPECT_NE(err.find("too short"), std::string::npos) << err;
}

TEST_F(CdxIndex, FreedPagesAreReused) {
  AddTag({"NAME", "NAME", "", 40, 'C', false, false});
  auto fill = [&](bool insert) {
    for (uint32_t r = 1; r <= 20000; ++r) {
      // 7919 and 20011 share no factor, so the 20000 keys are distinct and arrive scattered. The
      // key depends on r alone, which lets the removing pass rebuild the same pairs.
      std::string key = EncodeCharKey("N" + std::to_string(r * 7919 % 20011), 40);
      ASSERT_TRUE(insert ? file->Insert("NAME", key, r, err) : file->Remove("NAME", key, r, err)) << err;
    }
    ASSERT_TRUE(file->Flush(err)) << err;
  };
  auto size = [&] {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_size;
  };
  fill(true);
  off_t full = size();
  fill(false);
  EXPECT_TRUE(Walk("NAME").empty());
  EXPECT_EQ(cdxtest::StructureCheck().Run(path), "");  // every emptied page is on the free chain
  // The second fill starts from a new handle, so it has to find the free pages through the file.
  Reopen();
  fill(true);
  // Allows four pages of 512 bytes, 2048 in all, over the first fill. Without reuse the file would
  // grow far beyond that.
  EXPECT_LE(size(), full + 4 * 512);
  EXPECT_EQ(Walk("NAME").size(), 20000u);
}

TEST_F(CdxIndex, RefreshSeesAnotherHandlesChanges) {
  AddTag({"CUST", "CUST", "", 10, 'C', false, false});
  Insert("CUST", K("ACME"), 1);
  ASSERT_TRUE(file->Flush(err)) << err;
  auto counter = [&] {
    unsigned char b[12] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char *>(b), 12);
    // This counter is stored high byte first, unlike the root offset at the start of the file.
    return b[8] << 24 | b[9] << 16 | b[10] << 8 | b[11];
  };
  int before = counter();
  auto reader = CdxFile::Open(path, true, err);
  ASSERT_TRUE(reader) << err;
  auto c = reader->Cursor("CUST");
  ASSERT_EQ(c->Seek(K("ACME")), 0);

  for (uint32_t r = 2; r <= 2000; ++r) Insert("CUST", K("B" + std::to_string(r)), r);
  AddTag({"LATER", "CUST", "", 10, 'C', false, false});
  ASSERT_TRUE(file->Flush(err)) << err;
  // The counter moves once per flush, not per change: 1999 inserts and a new tag add one.
  EXPECT_EQ(counter(), before + 1);
  ASSERT_TRUE(reader->Refresh(err)) << err;
  EXPECT_EQ(reader->Tags().size(), 2u);
  // The cursor was placed before the refresh and keeps its place on ACME. Its next key is B10, as
  // text the lowest of B2 to B2000.
  EXPECT_EQ(c->Next(), 0);
  EXPECT_EQ(c->Key(), K("B10"));
  EXPECT_EQ(c->Seek(K("B999")), 0);
  EXPECT_EQ(c->Recno(), 999u);
  EXPECT_TRUE(reader->Refresh(err)) << err;  // nothing moved: keeps its cache
}

}  // namespace
