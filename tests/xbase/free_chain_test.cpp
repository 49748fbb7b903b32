// The free-page chain in the form other FoxPro-family writers read and
// write: a freed page is zeros with the next free page's offset in its first
// four bytes, 0 ending the chain, the header's offset 4 naming the first.
#include <fcntl.h>
#include <unistd.h>


#include "engine_test_support.h"
#include "platform/xbase/cdx_index.h"
#include "xbase/cdx_structure_check.h"
#include "xbase/cdx_test_support.h"

namespace {

std::string Key(uint32_t i) { return xbase::EncodeCharKey("K" + std::to_string(100000 + i * 7919 % 90000), 12); }

// The chain as another writer follows it: offsets from the first four bytes.
std::vector<uint32_t> ChainAsOthersReadIt(const std::string &f) {
  std::vector<uint32_t> pages;
  for (uint32_t p = cdxtest::U32(f, 4); p != 0 && p != 0xFFFFFFFFu && pages.size() < f.size() / 512; p = cdxtest::U32(f, p))
    pages.push_back(p);
  return pages;
}

std::string MakeIndex(const cdxtest::TempDir &dir, uint32_t keys) {
  const std::string path = dir.File("F.CDX");
  std::string err;
  auto f = xbase::CdxFile::Create(path, err);
  EXPECT_TRUE(f && f->AddTag({"K", "K", "", 12, 'C', false, false}, err)) << err;
  for (uint32_t i = 1; f && i <= keys; ++i) EXPECT_TRUE(f->Insert("K", Key(i), i, err)) << err;
  EXPECT_TRUE(f && f->Flush(err)) << err;
  return path;
}

TEST(FreeChain, FreedPagesAreChainedAsOthersReadThem) {
  cdxtest::TempDir dir;
  const std::string path = MakeIndex(dir, 3000);
  std::string err;
  {
    auto f = xbase::CdxFile::Open(path, false, err);
    ASSERT_TRUE(f) << err;
    for (uint32_t i = 1; i <= 2500; ++i) ASSERT_TRUE(f->Remove("K", Key(i), i, err)) << err;
    ASSERT_TRUE(f->Flush(err)) << err;
  }
  const std::string f = xbtest::ReadAll(path);
  auto chain = ChainAsOthersReadIt(f);
  ASSERT_GT(chain.size(), 10u);
  for (uint32_t page : chain) {
    ASSERT_TRUE(page % 512 == 0 && page >= 1024 && page + 512 <= f.size()) << page;
    EXPECT_GE(f.find_first_not_of('\0', page + 4), size_t{page} + 512) << "page " << page << " is not zeros";
  }
  EXPECT_EQ(cdxtest::StructureCheck().Run(path), "");  // every page on the chain once, none leaked
}

// Chains written by another program, and by earlier versions of our engine
// (0xFF at byte 0, the next offset at byte 4), are followed: their pages are
// used again before the file grows.
TEST(FreeChain, AChainWrittenElsewhereIsFollowed) {
  struct Form {
    const char *who;
    bool oldOwn;
  } forms[] = {{"another program", false}, {"our engine before", true}};
  for (const Form &form : forms) {
    SCOPED_TRACE(form.who);
    cdxtest::TempDir dir;
    const std::string path = MakeIndex(dir, 200);
    std::string f = xbtest::ReadAll(path);
    const size_t end = f.size();
    constexpr int kFree = 6;
    f.resize(end + kFree * 512, '\0');
    for (int i = 0; i < kFree; ++i) {
      const uint32_t page = static_cast<uint32_t>(end + i * 512), next = i + 1 < kFree ? page + 512 : 0;
      if (form.oldOwn) {
        f[page] = '\xFF';
        cdxtest::PutU32(f, page + 4, next);
      } else {
        cdxtest::PutU32(f, page, next);
      }
    }
    cdxtest::PutU32(f, 4, static_cast<uint32_t>(end));
    xbtest::WriteAll(path, f);
    std::string err;
    {
      auto file = xbase::CdxFile::Open(path, false, err);
      ASSERT_TRUE(file) << err;
      for (uint32_t i = 201; i <= 3000; ++i) ASSERT_TRUE(file->Insert("K", Key(i), i, err)) << err;
      ASSERT_TRUE(file->Flush(err)) << err;
    }
    const std::string after = xbtest::ReadAll(path);
    EXPECT_EQ(cdxtest::U32(after, 4), 0u) << "the chain was used up";
    EXPECT_EQ(cdxtest::StructureCheck().Run(path), "");  // the chain's pages now belong to the tree
    auto file = xbase::CdxFile::Open(path, true, err);
    ASSERT_TRUE(file) << err;
    auto c = file->Cursor("K");
    size_t n = 0;
    for (int r = c->First(); r == 0; r = c->Next()) ++n;
    EXPECT_EQ(n, 3000u);
  }
}

// After our deletes free pages, another writer takes every page on the chain
// as it reads it and writes its own data there: our header, tag headers and
// trees are untouched.
TEST(FreeChain, AFileOthersWriteAfterOurDeletesKeepsItsHeader) {
  xbtest::ScratchDir dir;
  const std::string table = dir / "SHIPMENT.DBF", cdx = dir / "SHIPMENT.CDX";
  CODE4 db = OpenData();
  DATA4 t = xbtest::MakeTable(db, table, {{"CUST_ID", 'C', 10, 0}});
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 3000; ++r) {
    ASSERT_EQ(d4appendBlank(t), 0);
    ASSERT_TRUE(replace(t, "CUST_ID", "C" + std::to_string(10000 + r)));
  }
  std::string err;
  ASSERT_TRUE(xbase::CreateTag(t, "LIVE", "CUST_ID", ".NOT. DELETED()", false, false, err)) << err;
  ASSERT_TRUE(xbase::CreateTag(t, "CUST_ID", "CUST_ID", "", false, false, err)) << err;
  for (long r = 1; r <= 2500; ++r) {
    ASSERT_EQ(d4go(t, r), 0);
    ASSERT_EQ(d4delete(t), 0);
  }
  d4close(t);

  std::string f = xbtest::ReadAll(cdx);
  const std::string before = f;
  auto chain = ChainAsOthersReadIt(f);
  ASSERT_GT(chain.size(), 5u);
  for (uint32_t page : chain) {
    ASSERT_TRUE(page % 512 == 0 && page >= 1024 && page + 512 <= f.size()) << "the chain leads to " << page;
    f.replace(page, 512, std::string(512, '\xAB'));  // the other writer's page
  }
  cdxtest::PutU32(f, 4, 0);
  xbtest::WriteAll(cdx, f);
  EXPECT_EQ(f.substr(8, 1016), before.substr(8, 1016)) << "the header was written over";

  t = mOpen(db, table, "LIVE");
  ASSERT_NE(t, nullptr) << code4lastError(db);
  std::string problem;
  EXPECT_TRUE(xbase::CheckTags(t, problem)) << problem;
  long live = 0;
  for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) ++live;
  EXPECT_EQ(live, 500);
  d4close(t);
  CloseData(db);
}

}  // namespace
