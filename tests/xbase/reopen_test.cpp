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

}  // namespace
