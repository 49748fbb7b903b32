// A process killed inside an index change leaves the whole change or none of
// it to the next process: a child appends rows whose long keys split pages,
// and is killed at a crash point inside the index write; the survivor (a
// fresh open, or a handle already open that reads or writes) rolls the
// journal back. Then the tags match the records, the file has the shape
// other engines rely on, and index_dump reads it.

#include <string>

#include "cdx_structure_check.h"
#include "engine_test_support.h"
#include "index_dump_peer.h"
#include "platform/crash_point.h"
#include "platform/xbase/cdx_journal.h"
#include "support/case_name.h"

namespace {

using xbtest::ScratchDir;

enum class Survivor { Open, Read, Write };

struct Case {
  const char *what;
  const char *point;  // ORDERS_CRASH_AT value
  Survivor survivor;
  bool tear;  // the journal is cut short after the kill, as a kill while writing it leaves it
};

constexpr Case kCases[] = {
    {"journal written, no page yet", "cdx:journal-written:3", Survivor::Open, false},
    {"journal torn while written", "cdx:journal-written:40", Survivor::Open, true},
    {"torn journal met by a reader", "cdx:journal-written:90", Survivor::Read, true},
    {"first page of a change (the header)", "cdx:page-written:1", Survivor::Open, false},
    {"second page", "cdx:page-written:2", Survivor::Open, false},
    {"inside early splits", "cdx:page-written:13", Survivor::Open, false},
    {"inside a split, met by a reader", "cdx:page-written:97", Survivor::Read, false},
    {"inside a split, met by a writer", "cdx:page-written:151", Survivor::Write, false},
    {"late, met by a reader", "cdx:page-written:402", Survivor::Read, false},
    {"late, met by a fresh open", "cdx:page-written:611", Survivor::Open, false},
    {"late, met by a writer", "cdx:page-written:733", Survivor::Write, false},
};

constexpr int kRows = 400;

class IndexJournal : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    db_ = OpenData();
    xbtest::MakeRowsTable(db_, dir_ / "ROWS.DBF", 60);
  }
  void TearDown() override { CloseData(db_); }
  std::string Table() const { return dir_ / "ROWS"; }

  // A child appends kRows rows with the point armed; true when it was killed.
  bool KilledAppending(const char *point) {
    return xbtest::KilledInChild([&] {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, Table(), "NAME");
      platform::ArmCrashPoint(point);
      xbtest::AppendRows(t, 1, kRows, 60);
      d4close(t);
    });
  }

  static long Listed(DATA4 t, const char *tag) {
    d4tagSelect(t, tag);
    long n = 0;
    for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) ++n;
    return n;
  }

  ScratchDir dir_;
  CODE4 db_ = nullptr;
};

std::string IndexPathIn(const ScratchDir &dir) {
  // CreateTag names the index after the table, in the table's case.
  for (const char *name : {"ROWS.CDX", "ROWS.cdx"})
    if (access((dir / name).c_str(), F_OK) == 0) return dir / name;
  return dir / "ROWS.CDX";
}

TEST_P(IndexJournal, KillLeavesTheWholeChangeOrNone) {
  const Case &c = GetParam();
  const std::string index = IndexPathIn(dir_);
  DATA4 early = c.survivor == Survivor::Open ? nullptr : mOpen(db_, Table(), "NAME");
  if (c.survivor != Survivor::Open) {
    ASSERT_NE(early, nullptr) << code4lastError(db_);
  }

  ASSERT_TRUE(KilledAppending(c.point)) << "the point was not reached";
  xbase::cdx::Journal journal(index);
  ASSERT_TRUE(journal.HasValid()) << "the kill did not land inside a change";
  if (c.tear) {
    const std::string whole = xbtest::ReadAll(journal.Path());
    xbtest::WriteAll(journal.Path(), whole.substr(0, whole.size() / 2));
    ASSERT_FALSE(journal.HasValid());
  }

  DATA4 t = early;
  if (c.survivor == Survivor::Open) t = mOpen(db_, Table(), "NAME");
  ASSERT_NE(t, nullptr) << code4lastError(db_);
  const long rows = d4recCountDo(t);
  std::string err;
  if (c.survivor == Survivor::Write) {
    ASSERT_TRUE(xbase::RelistRecord(t, rows, err)) << err;
  }
  // A reader sees either state; before the last row is relisted, every tag
  // lists the same rows: all of the last change or none of it.
  const long byName = Listed(t, "NAME");
  EXPECT_EQ(Listed(t, "ID"), byName);
  EXPECT_TRUE(byName == rows || byName == rows - 1) << byName << " listed of " << rows;
  if (std::string(c.point).rfind("cdx:page-written", 0) == 0) {
    EXPECT_FALSE(journal.HasValid()) << "not rolled back";
  }

  ASSERT_TRUE(xbase::RelistRecord(t, rows, err)) << err;
  std::string problem;
  EXPECT_TRUE(xbase::CheckTags(t, problem)) << problem;
  EXPECT_EQ(cdxtest::StructureCheck().Run(index, {{"ID", '\0'}}), "");
  d4close(t);

  if (!cdxtest::HaveIndexDump()) return;
  auto file = xbase::CdxFile::Open(index, true, err);
  ASSERT_NE(file, nullptr) << err;
  for (const xbase::CdxTagInfo &info : file->Tags()) {
    if (info.name == "NAME") {
      EXPECT_EQ(cdxtest::CompareWithIndexDump(index, "NAME", false, cdxtest::StoredOrder(*file, info)), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CrashPoints, IndexJournal, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return CaseName(info.param.what); });

}  // namespace
