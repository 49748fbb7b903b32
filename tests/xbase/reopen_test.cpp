// What one open of a table leaves the next: the table's layout, where its
// files are, its index's tags and pages. Whatever another writer changed in
// between, a later open finds what a first open would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine_test_support.h"

namespace {

using xbtest::ScratchDir;

class Reopen : public ::testing::Test {
protected:
  void SetUp() override { db_ = OpenData(); }
  void TearDown() override { CloseData(db_); }
  DATA4 Make(const std::string &name, const std::vector<xbase::FieldDef> &fields) {
    return xbtest::MakeTable(db_, dir_ / name, fields);
  }
  static ino_t Inode(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  ScratchDir dir_;
  CODE4 db_ = nullptr;
};

TEST_F(Reopen, TheLayoutIsTheOneTheHeaderHasNow) {
  DATA4 t = Make("T.DBF", {{"A", 'C', 3, 0}});
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(d4appendBlank(t), 0);
  ASSERT_TRUE(replace(t, "A", "abc"));
  d4close(t);
  t = mOpen(db_, dir_ / "T", nullptr);  // the layout is known now
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(fetch(t, "A"), "abc");
  d4close(t);

  // Another writer appends: the count moves, the layout stays.
  DATA4 other = Make("OTHER.DBF", {{"A", 'C', 3, 0}});
  ASSERT_NE(other, nullptr);
  for (const char *value : {"abc", "def"}) {
    ASSERT_EQ(d4appendBlank(other), 0);
    ASSERT_TRUE(replace(other, "A", value));
  }
  d4close(other);
  const ino_t inode = Inode(dir_ / "T.DBF");
  xbtest::WriteAll(dir_ / "T.DBF", xbtest::ReadAll(dir_ / "OTHER.DBF"));
  t = mOpen(db_, dir_ / "T", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(d4recCountDo(t), 2);
  EXPECT_EQ(d4go(t, 2), 0);
  EXPECT_EQ(fetch(t, "A"), "def");
  d4close(t);

  // The file is written over in place with another layout.
  other = Make("WIDER.DBF", {{"NUM", 'N', 5, 0}, {"A", 'C', 8, 0}});
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(d4appendBlank(other), 0);
  ASSERT_TRUE(ireplace(other, "NUM", 42));
  ASSERT_TRUE(replace(other, "A", "abcdefgh"));
  d4close(other);
  xbtest::WriteAll(dir_ / "T.DBF", xbtest::ReadAll(dir_ / "WIDER.DBF"));
  ASSERT_EQ(Inode(dir_ / "T.DBF"), inode);  // the same file, so the same identity
  t = mOpen(db_, dir_ / "T", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(f4len(d4field(t, "A")), 8);
  EXPECT_EQ(ifetch(t, "NUM"), 42);
  EXPECT_EQ(fetch(t, "a"), "abcdefgh");
  d4close(t);
}

// An open leaves the table on its first record; whatever call comes first
// after it answers as it would after an explicit top.
TEST_F(Reopen, TheFirstCallAfterAnOpenFindsTheFirstRecord) {
  DATA4 t = Make("NAMES.DBF", {{"NAME", 'C', 4, 0}});
  ASSERT_NE(t, nullptr);
  std::string err;
  ASSERT_TRUE(xbase::CreateTag(t, "NAME", "NAME", "", false, false, err)) << err;
  for (const char *name : {"b", "a", "c"}) {
    ASSERT_EQ(d4appendBlank(t), 0);
    ASSERT_TRUE(replace(t, "NAME", name));
  }
  d4close(t);
  d4close(Make("EMPTY.DBF", {{"NAME", 'C', 4, 0}}));
  struct Case {
    const char *what;
    const char *table, *tag;
    std::function<std::string(DATA4)> call;
  } cases[] = {
      {"record number", "NAMES", "NAME", [](DATA4 t) { return std::to_string(d4recNo(t)); }},
      {"fetch", "NAMES", "NAME", [](DATA4 t) { return fetch(t, "NAME"); }},
      {"fetch in record order", "NAMES", nullptr, [](DATA4 t) { return fetch(t, "NAME"); }},
      {"skip", "NAMES", "NAME", [](DATA4 t) { return std::to_string(d4skip(t, 1)) + fetch(t, "NAME"); }},
      {"skip back", "NAMES", "NAME", [](DATA4 t) { return std::to_string(d4skip(t, -1)) + fetch(t, "NAME"); }},
      {"seek next", "NAMES", "NAME", [](DATA4 t) { return std::to_string(d4seekNext(t, "a")) + fetch(t, "NAME"); }},
      {"tag select keeps the record", "NAMES", "NAME",
       [](DATA4 t) { return std::to_string(d4tagSelect(t, nullptr)) + std::to_string(d4recNo(t)); }},
      {"lock", "NAMES", "NAME", [](DATA4 t) { return std::to_string(d4lock(t, 2)) + fetch(t, "NAME"); }},
      {"end and deleted flags", "NAMES", "NAME",
       [](DATA4 t) { return std::to_string(d4eof(t)) + std::to_string(d4deleted(t)); }},
      {"replace", "NAMES", "NAME",
       [](DATA4 t) {
         const bool ok = replace(t, "NAME", "z");
         d4unlock(t);
         return std::to_string(ok) + std::to_string(d4recNo(t));
       }},
      {"an empty table", "EMPTY", nullptr, [](DATA4 t) { return std::to_string(d4eof(t)) + fetch(t, "NAME"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string answers[2];
    for (int explicitTop = 0; explicitTop < 2; ++explicitTop) {
      const std::string saved = xbtest::ReadAll(dir_ / "NAMES.DBF"), index = xbtest::ReadAll(dir_ / "NAMES.CDX");
      DATA4 t = mOpen(db_, dir_ / c.table, c.tag);
      ASSERT_NE(t, nullptr);
      if (explicitTop) d4top(t);
      answers[explicitTop] = c.call(t);
      d4close(t);
      xbtest::WriteAll(dir_ / "NAMES.DBF", saved);
      xbtest::WriteAll(dir_ / "NAMES.CDX", index);
    }
    EXPECT_EQ(answers[0], answers[1]);
  }
}

}  // namespace
