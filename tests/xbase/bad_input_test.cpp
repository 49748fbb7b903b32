// Damaged files give a failed open or a failed operation with a reason,
// never a crash (the whole suite also runs under the sanitizers).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine_test_support.h"
#include "support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

// Three tests break table, index and memo files on disk and then open them through the engine. The
// first cuts a good table short or changes chosen header bytes with Poke, which overwrites in
// place and does nothing when the bytes would run past the end, so the length never changes. The
// second ruins the start of an index. The third damages files at random and hands each table that
// still opens to Exercise, which reads, seeks, appends and queries without checking results, since
// coming back at all is the point.
void Poke(std::string &bytes, size_t at, const std::string &with) {
  if (at + with.size() <= bytes.size()) bytes.replace(at, with.size(), with);
}

TEST(BadInput, DamagedTablesFailToOpenWithAReason) {
  xbtest::ScratchDir dir;
  CODE4 db = OpenData();
  DATA4 t = xbtest::MakeTable(db, dir / "GOOD.DBF", {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}});
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(d4appendBlank(t), 0);
  d4close(t);
  const std::string good = xbtest::ReadAll(dir / "GOOD.DBF");
  struct Case {
    // The reason is looked for as a part of the last error text, so a case that fails on some
    // other check does not pass.
    const char *what, *reason;
    std::string bytes;
  } cases[] = {
      {"empty file", "truncated header", ""},
      {"half a header", "truncated header", good.substr(0, 20)},
      {"no descriptors", "truncated header", good.substr(0, 40)},
      {"header length beyond the file", "truncated header", good},
      {"record length", "record length", good},
      {"descriptors run on without 0x0D", "not ended by 0x0D", good},
      {"fewer records than the count", "file shorter", good},
      {"not a table", "not a dBASE table", good},
  };
  // The header length stands at offset 8, low byte first: 0x7FFF is 32767, far past the end of
  // three short rows.
  Poke(cases[3].bytes, 8, std::string("\xff\x7f", 2));
  // A row needs 1 + 10 + 5 = 16 bytes, its deletion mark included; the header now says 5.
  Poke(cases[4].bytes, 10, std::string("\x05\x00", 2));
  // The terminator overwritten and the header made to claim a second descriptor.
  Poke(cases[5].bytes, 8, std::string("\x81\x00", 2));
  Poke(cases[5].bytes, 96, "X");
  // 0x64 claims 100 rows where three were written.
  Poke(cases[6].bytes, 4, std::string("\x64\x00", 2));
  // The explicit length is needed because a plain literal would end at the zero byte.
  Poke(cases[7].bytes, 0, std::string("\x00", 1));
  for (const Case &c : cases) {
    xbtest::WriteAll(dir / "BAD.DBF", c.bytes);
    EXPECT_EQ(mOpen(db, dir / "BAD", nullptr), nullptr) << c.what;
    EXPECT_NE(code4lastError(db).find(c.reason), std::string::npos) << c.what << ": " << code4lastError(db);
  }
  CloseData(db);
}

TEST(BadInput, DamagedIndexHeaderFailsTheOpen) {
  const std::string host = BuildHost("xbase/seek");
  ASSERT_FALSE(host.empty());
  std::string cdx = xbtest::ReadAll(host + "/POSTAL.CDX");
  // The table itself stays whole, so it is the index that has to stop the open, and the error must
  // name that file.
  for (size_t i = 0; i < 24 && i < cdx.size(); ++i) cdx[i] = '\xEE';
  xbtest::WriteAll(host + "/POSTAL.CDX", cdx);
  CODE4 db = OpenData();
  EXPECT_EQ(mOpen(db, host + "/POSTAL", "POSTAL_TO"), nullptr);
  EXPECT_NE(code4lastError(db).find("POSTAL.CDX"), std::string::npos) << code4lastError(db);
  CloseData(db);
}

// Reads and writes everything a caller could on a table that opened.
void Exercise(DATA4 t) {
  std::vector<std::string> names;
  for (int i = 0; !xbase::FieldName(t, i).empty(); ++i) names.push_back(xbase::FieldName(t, i));
  std::vector<std::string> tags = xbase::TagNames(t);
  // The empty name gives one more round, so a table that lists no tags is still walked.
  tags.push_back("");
  for (const std::string &tag : tags) {
    d4tagSelect(t, tag.c_str());
    // Damaged links may lead the skips in circles; the cap ends such a walk.
    int steps = 0;
    for (int r = d4top(t); r == r4success && steps < 2000; r = d4skip(t, 1), ++steps)
      for (auto &n : names) fetch(t, n);
    d4bottom(t);
    d4skip(t, -1);
    // Text and numeric seeks both run on each tag, whatever type its keys have.
    d4seek(t, "ACME");
    d4seekNext(t, "ACME");
    d4seekDouble(t, 10);
  }
  if (d4appendBlank(t) == r4success) {
    replace(t, "CUST", "NEW");
    dreplace(t, "AMOUNT", 1.5);
    replace(t, "NOTE", "a new note");
    d4delete(t);
  }
  RELATE4 r = relate4init(t);
  relate4querySet(r, "CUST = \"ACME\"");
  int steps = 0;
  for (int rc = relate4top(r); rc == r4success && steps < 2000; rc = relate4skip(r, 1)) ++steps;
  // The 0 leaves the table open, as the caller closes it afterwards.
  relate4free(r, 0);
}

TEST(BadInput, RandomDamageNeverCrashes) {
  struct Subject {
    const char *fixture, *table;
    std::vector<std::string> files;
  } subjects[] = {{"xbase/seek", "ORDERS", {"ORDERS.DBF", "ORDERS.CDX"}},
                  {"xbase/memo", "NOTES", {"NOTES.DBF", "NOTES.CDX", "NOTES.FPT"}}};
  CODE4 db = OpenData();
  // Exercise writes the same field names to both tables, and damage can rename fields, so an
  // unknown name must not count as an error.
  code4errFieldName(db, 0);
  std::mt19937 rng(20240229);
  for (const Subject &s : subjects) {
    SCOPED_TRACE(s.table);
    const std::string host = BuildHost(s.fixture);
    ASSERT_FALSE(host.empty());
    std::vector<std::string> pristine;
    for (auto &f : s.files) pristine.push_back(xbtest::ReadAll(host + "/" + f));
    xbtest::ScratchDir dir;
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
      std::vector<std::string> bytes = pristine;
      std::string &victim = bytes[rng() % bytes.size()];
      if (rng() % 8 == 0) {
        // The new length is below the old one and can be 0.
        victim.resize(rng() % victim.size());  // truncated
      } else {
        const int hits = 1 + static_cast<int>(rng() % 6);
        for (int h = 0; h < hits; ++h) victim[rng() % victim.size()] = static_cast<char>(rng() % 256);
      }
      // All files are written again, not just the victim, because Exercise may have changed them
      // in the round before.
      for (size_t f = 0; f < bytes.size(); ++f) xbtest::WriteAll(dir / s.files[f], bytes[f]);
      DATA4 t = mOpen(db, dir / s.table, nullptr);
      if (t == nullptr) {
        EXPECT_FALSE(code4lastError(db).empty());
        continue;
      }
      ++opened;
      Exercise(t);
      d4close(t);
    }
    // Were each open refused, Exercise would not have run at all.
    EXPECT_GT(opened, 0);
  }
  CloseData(db);
}

}  // namespace
