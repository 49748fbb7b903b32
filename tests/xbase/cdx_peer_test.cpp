// Files we write must read back the same through an independent reader
// (index_dump from libdbd-xbase-perl): same tags, same keys, same order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/cdx_index.h"
#include "xbase/cdx_structure_check.h"
#include "xbase/cdx_test_support.h"
#include "xbase/index_dump_peer.h"

namespace {

// Builds a seven-tag compound index from 6000 computed rows, moves some of its entries, then reads
// the file with a page structure check, our own reader and index_dump. The rows are kept nowhere:
// MakeRow computes a row from its number, so an entry is removed by building the same key again.
// Tags pairs each tag definition with the code that makes its keys, and Put applies one row to the
// tags that take it. The index is flushed and let go before the checks open it.
struct Row {
  std::string cust;
  double amount;
  int64_t jdn;
};

Row MakeRow(uint32_t r) {
  static const char *names[] = {"ACME", "BETA", "ZETA LTD", "beta", "A", "", "*STAR", "ACME CORP", "9LIVES"};
  std::string cust = names[r % std::size(names)];
  if (r % 5 == 0) cust += std::to_string(r % 97);
  // The cast to int comes before the subtraction because r is unsigned: r = 7 gives (7 - 150) *
  // 1.25 = -178.75, where 7 - 150 in uint32_t would wrap. Amounts run from -187.5 to 312.5.
  double amount = (r % 11 == 0) ? 0.0 : static_cast<double>(static_cast<int>(r % 401) - 150) * 1.25;
  int64_t jdn = (r % 13 == 0) ? 0 : 2451545 + static_cast<int64_t>(r % 900);
  return {cust, amount, jdn};
}

struct TagDef {
  xbase::CdxTagInfo info;
  bool (*filter)(const Row &);
  std::string (*key)(const Row &);
};

const std::vector<TagDef> &Tags() {
  static const std::vector<TagDef> defs = {
      {{"CUST", "CUST", "", 10, 'C', false, false}, nullptr,
       [](const Row &r) { return xbase::EncodeCharKey(r.cust, 10); }},
      {{"AMOUNT", "AMOUNT", "", 8, 'N', false, false}, nullptr,
       [](const Row &r) { return xbase::EncodeNumericKey(r.amount); }},
      {{"ODATE", "ODATE", "", 8, 'D', false, false}, nullptr,
       [](const Row &r) { return xbase::EncodeDateKey(r.jdn); }},
      {{"ODATED", "ODATE", "", 8, 'D', true, false}, nullptr,
       [](const Row &r) { return xbase::EncodeDateKey(r.jdn); }},
      {{"POSITIVE", "UPPER(CUST)", "AMOUNT > 0", 40, 'C', false, false}, [](const Row &r) { return r.amount > 0; },
       [](const Row &r) { return xbase::EncodeCharKey(r.cust + " " + std::to_string(r.amount), 40); }},
      {{"CUSTU", "CUST", "", 10, 'C', false, true}, nullptr,
       [](const Row &r) { return xbase::EncodeCharKey(r.cust, 10); }},
      {{"NOTES", "NOTES", "", 240, 'C', false, false}, nullptr,  // two entries per interior node: a deep tree
       [](const Row &r) { return xbase::EncodeCharKey(r.cust + std::string(r.jdn % 200, '-') + "|", 240); }},
  };
  return defs;
}

void Put(xbase::CdxFile &f, uint32_t recno, const Row &row, bool insert) {
  std::string err;
  for (const TagDef &t : Tags()) {
    // A null filter takes every row. The filter sees the same row on insert and on removal, so a
    // removal is skipped exactly when its insert was.
    if (t.filter && !t.filter(row)) continue;
    bool ok = insert ? f.Insert(t.info.name, t.key(row), recno, err) : f.Remove(t.info.name, t.key(row), recno, err);
    ASSERT_TRUE(ok) << t.info.name << ": " << err;
  }
}

TEST(CdxPeer, IndexDumpReadsWhatWeWrite) {
  if (!cdxtest::HaveIndexDump()) GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
  cdxtest::TempDir dir;
  const std::string path = dir.File("ORDERS.CDX");
  std::string err;
  {
    auto f = xbase::CdxFile::Create(path, err);
    ASSERT_TRUE(f) << err;
    for (const TagDef &t : Tags()) ASSERT_TRUE(f->AddTag(t.info, err)) << err;
    const uint32_t kRows = 6000;
    for (uint32_t r = 1; r <= kRows; ++r) Put(*f, r, MakeRow(r), true);
    // Field writes: every seventh row changes its values, every 29th row twice.
    for (uint32_t r = 7; r <= kRows; r += 7) {
      Put(*f, r, MakeRow(r), false);
      Put(*f, r, MakeRow(r * 3 + 1), true);
    }
    for (uint32_t r = 29; r <= kRows; r += 29) {
      // Remove needs the key the row has now, and the loop above already moved multiples of 7: row
      // 203 holds MakeRow(610), row 29 still MakeRow(29).
      Row now = MakeRow(r % 7 == 0 ? r * 3 + 1 : r);
      Put(*f, r, now, false);
      Put(*f, r, MakeRow(r + 5), true);
    }
    ASSERT_TRUE(f->Flush(err)) << err;
  }
  // Keys of these tags are padded with zero bytes; the check takes blanks for a tag missing from
  // the map.
  ASSERT_EQ(cdxtest::StructureCheck().Run(path, {{"AMOUNT", '\0'}, {"ODATE", '\0'}, {"ODATED", '\0'}}), "");
  auto f = xbase::CdxFile::Open(path, true, err);
  ASSERT_TRUE(f) << err;
  for (const TagDef &t : Tags())
    if (t.info.keyType != 'C') {
      ASSERT_TRUE(f->SetKeyType(t.info.name, t.info.keyType, err)) << err;
    }

  // Error output joins the list, so a failing tool shows up as a wrong set of names.
  std::vector<std::string> names = cdxtest::Lines("index_dump --type char '" + path + "' 2>&1");
  std::vector<std::string> ours;
  for (auto &t : f->Tags()) ours.push_back(t.name);
  std::sort(names.begin(), names.end());
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(names, ours);

  for (const TagDef &t : Tags()) {
    auto want = cdxtest::StoredOrder(*f, t.info);
    // Two empty lists would compare equal, so a tag that lost its entries has to fail here.
    ASSERT_GT(want.size(), 500u);
    EXPECT_EQ(cdxtest::CompareWithIndexDump(path, t.info.name, t.info.keyType != 'C', want), "");
  }
}

}  // namespace
