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

// Our writer is killed inside a change of record 5's NAME; then a program
// that knows nothing of the journal (our engine with journals off stands in
// for it) appends rows over the half-written index. Our next open must not
// roll its work back: the journal is left unapplied, every tag is checked
// against the records and the one that disagrees is built again.
struct ForeignCase {
  const char *what;
  const char *point;
};

constexpr ForeignCase kForeignCases[] = {
    {"killed after the header", "cdx:page-written:1"},
    {"killed after the first leaf", "cdx:page-written:2"},
    {"killed with the journal written, no page yet", "cdx:journal-written:1"},
};

class ForeignWriter : public ::testing::Test {
protected:
  static constexpr int kFirst = 300, kOther = 200, kWidth = 20;
  void SetUp() override {
    db_ = OpenData();
    xbtest::MakeRowsTable(db_, dir_ / "ROWS.DBF", kWidth);
    DATA4 t = mOpen(db_, Table(), nullptr);
    ASSERT_NE(t, nullptr);
    xbtest::AppendRows(t, 1, kFirst, kWidth);
    d4close(t);
    setenv("ORDERS_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORDERS_LOG");
    CloseData(db_);
  }
  std::string Table() const { return dir_ / "ROWS"; }

  // Our writer killed at point while it renames record 5, then the other
  // program's appends.
  void KilledThenOverwritten(const char *point) {
    ASSERT_TRUE(xbtest::KilledInChild([&] {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, Table(), "ID");
      d4go(t, 5);
      replace(t, "NAME", std::string(kWidth, 'Z'));
      platform::ArmCrashPoint(point);
      d4unlock(t);
    })) << "the point was not reached";
    ASSERT_TRUE(xbase::cdx::Journal(IndexPathIn(dir_)).HasValid());
    ASSERT_EQ(xbtest::InChild([&] {
                xbase::SetIndexJournal(false);
                CODE4 db = OpenData();
                DATA4 t = mOpen(db, Table(), "ID");
                if (!t) return "the other writer cannot open: " + code4lastError(db);
                xbtest::AppendRows(t, kFirst + 1, kFirst + kOther, kWidth);
                return std::string(d4close(t) == 0 ? "" : "the other writer failed");
              }),
              "");
  }

  // Every tag walks and seeks every record; the index is sound.
  void ExpectWhole(DATA4 t) {
    const long rows = kFirst + kOther;
    ASSERT_EQ(d4recCountDo(t), rows);
    for (const char *tag : {"ID", "NAME"}) {
      d4tagSelect(t, tag);
      long n = 0;
      for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) ++n;
      EXPECT_EQ(n, rows) << "tag " << tag << " walks " << n << " records";
    }
    for (long rec = 1; rec <= rows; ++rec) {
      ASSERT_EQ(d4go(t, rec), r4success);
      const std::string name = fetch(t, "NAME");
      d4tagSelect(t, "NAME");
      EXPECT_EQ(d4seek(t, name), r4success) << "record " << rec << " by NAME";
      EXPECT_EQ(d4recNo(t), rec);
      d4tagSelect(t, "ID");
      EXPECT_EQ(d4seekDouble(t, static_cast<double>(rec)), r4success) << "record " << rec << " by ID";
      EXPECT_EQ(d4recNo(t), rec);
    }
    std::string problem;
    EXPECT_TRUE(xbase::CheckTags(t, problem)) << problem;
  }

  void ExpectSoundIndex() {
    const std::string index = IndexPathIn(dir_);
    EXPECT_FALSE(xbase::cdx::Journal(index).HasValid());
    EXPECT_EQ(cdxtest::StructureCheck().Run(index, {{"ID", '\0'}}), "");
  }

  ScratchDir dir_;
  const std::string log_ = dir_ / "engine.log";
  CODE4 db_ = nullptr;
};

class ForeignWriterKills : public ForeignWriter, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignWriterKills, NeverUndoOtherProgramsWork) {
  KilledThenOverwritten(GetParam().point);
  DATA4 t = mOpen(db_, Table(), "ID");
  ASSERT_NE(t, nullptr) << code4lastError(db_);
  ExpectWhole(t);
  d4close(t);
  ExpectSoundIndex();
  // Each step of the check is logged with the table's path.
  const std::string logged = xbtest::ReadAll(log_);
  const std::string dbf = dir_ / "ROWS.DBF";
  for (const char *step : {": the journal ", ": checking every tag against the records", ": every tag checked"})
    EXPECT_NE(logged.find(dbf + step), std::string::npos) << step << " not in the log:\n" << logged;
}

// The check waits for the table's file lock: while another program holds a
// record, the table reads as it is and refuses writes; once free, the next
// write makes the check and goes through.
TEST_F(ForeignWriter, TheCheckWaitsForTheTablesFileLock) {
  KilledThenOverwritten("cdx:page-written:1");
  xbase::SetLockWaitMs(100);
  const int dbf = open((dir_ / "ROWS.DBF").c_str(), O_RDWR);
  ASSERT_TRUE(xbtest::RawLock(dbf, 0x7FFFFFFE - 250));  // record 250, as another program locks it
  DATA4 t = mOpen(db_, Table(), "ID");
  ASSERT_NE(t, nullptr) << code4lastError(db_);
  EXPECT_EQ(d4seekDouble(t, 420), r4success);
  EXPECT_NE(d4appendBlank(t), r4success);
  EXPECT_NE(code4lastError(db_).find("check against the records"), std::string::npos) << code4lastError(db_);
  EXPECT_EQ(d4recCountDo(t), kFirst + kOther);
  close(dbf);  // the other program's lock goes
  ASSERT_EQ(d4appendBlank(t), r4success) << code4lastError(db_);
  ireplace(t, "ID", kFirst + kOther + 1);
  replace(t, "NAME", "LAST");
  ASSERT_EQ(d4unlock(t), 0) << code4lastError(db_);
  xbase::SetLockWaitMs(2000);
  std::string problem;
  EXPECT_TRUE(xbase::CheckTags(t, problem)) << problem;
  d4close(t);
  ExpectSoundIndex();
}

INSTANTIATE_TEST_SUITE_P(Kills, ForeignWriterKills, ::testing::ValuesIn(kForeignCases),
                         [](const auto &info) { return CaseName(info.param.what); });

}  // namespace
