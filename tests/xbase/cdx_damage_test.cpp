// A valid index damaged at many random places (fixed seed) must give a failed
// open or failed operations with a reason: never a crash, never an endless walk.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/xbase/cdx_index.h"
#include "xbase/cdx_test_support.h"

namespace {

// Each test builds a valid three-tag index once and keeps its bytes; every round then writes a
// damaged copy and works on it. One test opens the copy after the damage, the other damages it
// beneath an open file and its cursors. Walk bounds each traversal and accepts an early stop only
// with an error text. Damage and probing draw from one seeded generator, so a round can be
// repeated only by running those before it too.
const xbase::CdxTagInfo kTags[] = {
    {"CUST", "CUST", "", 10, 'C', false, false},
    {"AMOUNT", "AMOUNT", "", 8, 'N', false, false},
    {"NAMED", "NAME", "AMOUNT > 0", 40, 'C', true, true},
};

std::string Key(const xbase::CdxTagInfo &t, uint32_t r) {
  // Numeric keys repeat after 700 records, so 1 and 701 share -99.5 and the tree holds duplicates.
  // Text keys do not repeat below 1300; record 5 gives K155.
  if (t.keyType == 'N') return xbase::EncodeNumericKey(static_cast<double>(r % 700) - 100.5);
  return xbase::EncodeCharKey("K" + std::to_string(r % 1300 * 31), t.keyLen);
}

std::string BuildValidFile(const std::string &path) {
  std::string err;
  auto f = xbase::CdxFile::Create(path, err);
  EXPECT_TRUE(f) << err;
  for (auto &t : kTags) EXPECT_TRUE(f->AddTag(t, err)) << err;
  for (uint32_t r = 1; r <= 800; ++r)
    for (auto &t : kTags) EXPECT_TRUE(f->Insert(t.name, Key(t, r), r, err)) << err;
  for (uint32_t r = 5; r <= 800; r += 5)  // leave some freed pages behind
    for (auto &t : kTags) f->Remove(t.name, Key(t, r), r, err);
  EXPECT_TRUE(f->Flush(err)) << err;
  // Closes the file before its bytes are read back.
  f.reset();
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Walks one way; a damaged file may stop the walk, but never make it endless.
void Walk(xbase::CdxCursor &c, bool backwards, size_t limit) {
  size_t steps = 0;
  int r = backwards ? c.Last() : c.First();
  while (r == 0 && ++steps <= limit) r = backwards ? c.Prev() : c.Next();
  // steps passes limit only while the cursor is still moving. The intact index has 800 - 160 = 640
  // entries a tag, far below the 20000 allowed.
  ASSERT_LE(steps, limit) << "endless walk";
  // A walk may stop in two ways: -1 for an error, or 3 at the end.
  if (r == -1) {
    EXPECT_FALSE(c.LastError().empty());
  } else {
    EXPECT_EQ(r, 3);
  }
}

void Exercise(const std::string &path, std::mt19937 &rng) {
  std::string err;
  auto f = xbase::CdxFile::Open(path, false, err);
  if (!f) {
    EXPECT_FALSE(err.empty());
    return;
  }
  f->Refresh(err);
  for (const xbase::CdxTagInfo &info : f->Tags()) {
    if (info.name == "AMOUNT") f->SetKeyType(info.name, 'N', err);
    auto c = f->Cursor(info.name);
    ASSERT_TRUE(c);
    Walk(*c, false, 20000);
    Walk(*c, true, 20000);
    for (int i = 0; i < 10; ++i) {
      // Records 801 to 900 were not inserted by the build, yet 851 still meets the numeric key
      // 50.5 of record 151.
      uint32_t r = 1 + rng() % 900;
      std::string key = Key(info, r);
      // Damage can alter the key length stored in the file, and the numeric encoding in Key does
      // not follow it.
      if (key.size() != info.keyLen) key = xbase::EncodeCharKey(key, info.keyLen);
      int s = c->Seek(key);
      EXPECT_TRUE(s == 0 || s == 2 || s == 3 || s == -1) << s;
      c->SeekEntry(key, r);
      c->Next();
      // 4000 + r lies above the 800 records built, so in an intact index the pair is new until the
      // same r is drawn again.
      if (!f->Insert(info.name, key, 4000 + r, err)) {
        EXPECT_FALSE(err.empty());
      }
      f->Remove(info.name, key, r, err);
    }
  }
  f->Flush(err);
}

std::string Damage(const std::string &good, std::mt19937 &rng) {
  std::string bad = good;
  // Half of the damage lands in the headers and the directory.
  auto offset = [&] { return rng() % 2 ? rng() % 3072 : rng() % bad.size(); };
  switch (rng() % 5) {
    // The mask is 1 to 255, not 0, so the byte really changes.
    case 0: bad[offset()] ^= static_cast<char>(1 + rng() % 255); break;
    // The offset is held 4 short of the end, so four whole bytes are replaced and the length
    // stays.
    case 1: bad.replace(std::min(offset(), bad.size() - 4), 4, 4, '\0'); break;
    case 2: bad.replace(std::min(offset(), bad.size() - 4), 4, 4, '\xFF'); break;
    case 3: bad.resize(rng() % bad.size()); break;
    default:
      for (int i = 0; i < 8; ++i) bad[offset()] = static_cast<char>(rng());
  }
  return bad;
}

void Write(const std::string &path, const std::string &bytes) {
  // The temporary stream closes at the end of the statement, so the next open sees all the bytes.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(CdxDamage, RandomDamageFailsCleanly) {
  cdxtest::TempDir dir;
  const std::string good = BuildValidFile(dir.File("GOOD.CDX"));
  // Damage aims at the first 3072 bytes, so the file must be longer than that; this asks for more
  // than 10240.
  ASSERT_GT(good.size(), 20u * 512);
  const std::string path = dir.File("BAD.CDX");
  std::mt19937 rng(1219);
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Write(path, Damage(good, rng));
    Exercise(path, rng);
    // A failed ASSERT in Walk leaves only Walk, so the test has to stop itself here.
    if (HasFatalFailure()) return;
  }
}

// Another process damages the file under an open handle and its cursors.
TEST(CdxDamage, DamageUnderAnOpenFileFailsCleanly) {
  cdxtest::TempDir dir;
  const std::string good = BuildValidFile(dir.File("GOOD.CDX"));
  const std::string path = dir.File("BAD.CDX");
  std::mt19937 rng(1220);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Write(path, good);
    std::string err;
    auto f = xbase::CdxFile::Open(path, false, err);
    ASSERT_TRUE(f) << err;
    // Declared after f, so the cursors are destroyed before the file they came from.
    std::vector<std::unique_ptr<xbase::CdxCursor>> cursors;
    for (auto &t : kTags) {
      cursors.push_back(f->Cursor(t.name));
      cursors.back()->First();
    }
    std::string bad = Damage(good, rng);
    // Gives Refresh a changed counter to notice; a copy cut below 12 bytes has no such byte.
    if (bad.size() >= 12) bad[11] = static_cast<char>(bad[11] + 1);  // the counter moves, as after a write
    Write(path, bad);
    if (!f->Refresh(err)) {
      EXPECT_FALSE(err.empty());
    }
    // A failed refresh does not end the round: the old cursors are used all the same.
    for (size_t i = 0; i < cursors.size(); ++i) {
      Walk(*cursors[i], rng() % 2, 20000);
      cursors[i]->Seek(Key(kTags[i], rng() % 900));
      cursors[i]->Next();
      f->Insert(kTags[i].name, Key(kTags[i], 1), 9999, err);
    }
    f->Flush(err);
  }
}

}  // namespace
