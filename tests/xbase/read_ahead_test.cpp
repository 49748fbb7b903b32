// Walks in record order without a tag read many records at a time. They must
// give what reading each record on its own gives (d4go reads one record from
// the file), also while another process appends or writes, and while another
// handle of this process writes.
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace {

using xbtest::InOtherProcess;
using xbtest::ScratchDir;

constexpr long kRows = 3000;  // several windows of records

std::string NameOf(long id) { return "ROW " + std::to_string(id) + std::string(id % 7, '*'); }

// A record as a reader sees it.
std::string Row(DATA4 t) {
  return std::to_string(d4recNo(t)) + (d4deleted(t) ? "*" : " ") + fetch(t, "ID") + "|" + fetch(t, "NAME");
}

bool AppendRows(DATA4 t, long from, long to) {
  for (long id = from; id <= to; ++id)
    if (d4appendBlank(t) != r4success || !ireplace(t, "ID", id) || !replace(t, "NAME", NameOf(id))) return false;
  return d4skip(t, 0) == r4success;  // the last one written
}

// Changes a field of a record under its lock, from a handle of its own.
bool WriteField(const std::string &path, long recno, const char *field, const std::string &value) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, path, nullptr);
  const bool ok = t && d4go(t, recno) == r4success && d4lock(t, recno) == r4success && replace(t, field, value) &&
                  d4unlock(t) == 0 && d4close(t) == 0;
  CloseData(db);
  return ok;
}

class ReadAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = OpenData();
    DATA4 t = xbtest::MakeTable(db_, path_ + ".DBF", {{"ID", 'N', 7, 0}, {"NAME", 'C', 30, 0}});
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(AppendRows(t, 1, kRows));
    for (long recno : {1L, 2L, 999L, 1000L, kRows}) {
      ASSERT_EQ(d4go(t, recno), r4success);
      ASSERT_EQ(d4delete(t), 0);
    }
    d4close(t);
    t_ = mOpen(db_, path_, nullptr);
    ASSERT_NE(t_, nullptr);
  }
  void TearDown() override {
    d4close(t_);
    CloseData(db_);
  }

  // Every record read on its own, from a handle of its own.
  std::vector<std::string> OneByOne() const {
    DATA4 t = mOpen(db_, path_, nullptr);
    std::vector<std::string> rows;
    for (long r = 1; r <= d4recCountDo(t); ++r) rows.push_back(d4go(t, r) == r4success ? Row(t) : "<none>");
    d4close(t);
    return rows;
  }
  // The records of a walk of skips of step from where rc left the handle, at
  // most `most` of them; the handle stays on the last.
  std::vector<std::string> Walk(int rc, long step, size_t most = SIZE_MAX) {
    std::vector<std::string> rows;
    for (; rc == r4success; rc = d4skip(t_, step)) {
      rows.push_back(Row(t_));
      if (rows.size() == most) break;
    }
    return rows;
  }
  static std::vector<std::string> Every(const std::vector<std::string> &rows, size_t first, long step) {
    std::vector<std::string> picked;
    for (long i = static_cast<long>(first); i >= 0 && i < static_cast<long>(rows.size()); i += step)
      picked.push_back(rows[static_cast<size_t>(i)]);
    return picked;
  }

  ScratchDir dir_;
  std::string path_ = dir_ / "WALK";
  CODE4 db_ = nullptr;
  DATA4 t_ = nullptr;
};

TEST_F(ReadAhead, WalksGiveTheRecordsThatSingleReadsGive) {
  const std::vector<std::string> rows = OneByOne();
  ASSERT_EQ(rows.size(), size_t{kRows});
  EXPECT_EQ(Walk(d4top(t_), 1), rows) << "forward";
  EXPECT_EQ(Walk(d4bottom(t_), -1), Every(rows, kRows - 1, -1)) << "backward";
  EXPECT_EQ(Walk(d4top(t_), 37), Every(rows, 0, 37)) << "in strides";
  EXPECT_EQ(Walk(d4go(t_, 2500), -13), Every(rows, 2499, -13)) << "back in strides from a record gone to";
  // Turning round inside a walk, and a skip of nothing.
  std::vector<std::string> seen, expected;
  int rc = d4go(t_, 1200);
  for (long step : {1L, 1L, -1L, -1L, -1L, 0L, 700L, -1L, 1L}) {
    rc = d4skip(t_, step);
    ASSERT_EQ(rc, r4success);
    seen.push_back(Row(t_));
    expected.push_back(rows[static_cast<size_t>(d4recNo(t_) - 1)]);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(d4go(t_, kRows), r4success);
  EXPECT_EQ(d4skip(t_, 1), r4eof);
  EXPECT_EQ(d4skip(t_, -1), r4success) << "from past the end, back onto the last";
  EXPECT_EQ(Row(t_), rows.back());
}

TEST_F(ReadAhead, RecordsAnotherProcessAppendsMeanwhileAreWalkedOn) {
  std::vector<std::string> walked = Walk(d4top(t_), 1, 1500);
  const auto appendRows = [&](long from, long to) {
    return InOtherProcess([&] {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, path_, nullptr);
      const bool ok = t && AppendRows(t, from, to) && d4close(t) == 0;
      CloseData(db);
      return ok;
    });
  };
  ASSERT_TRUE(appendRows(kRows + 1, kRows + 2000));
  for (const std::string &row : Walk(d4skip(t_, 1), 1)) walked.push_back(row);
  EXPECT_EQ(walked, OneByOne());
  ASSERT_EQ(walked.size(), size_t{kRows + 2000});

  // Standing on the last record, the next one appended is the next skip's.
  ASSERT_EQ(d4go(t_, kRows + 2000), r4success);
  ASSERT_TRUE(appendRows(kRows + 2001, kRows + 2001));
  ASSERT_EQ(d4skip(t_, 1), r4success);
  EXPECT_EQ(Row(t_), OneByOne().back());
}

TEST_F(ReadAhead, ARecordAnotherProcessWritesIsReadFreshUnderALock) {
  Walk(d4top(t_), 1, 100);  // records ahead are in the window now
  ASSERT_EQ(d4recNo(t_), 100);
  ASSERT_TRUE(InOtherProcess([&] {
    return WriteField(path_, 101, "NAME", "CHANGED 101") && WriteField(path_, 110, "NAME", "CHANGED 110");
  }));
  // A lock reads afresh what it locks, and what the walk reads after it.
  ASSERT_EQ(d4skip(t_, 1), r4success);
  ASSERT_EQ(d4lock(t_, d4recNo(t_)), r4success);
  EXPECT_EQ(fetch(t_, "NAME"), "CHANGED 101");
  EXPECT_EQ(d4unlock(t_), 0);
  EXPECT_EQ(Walk(d4skip(t_, 9), 1, 1), std::vector<std::string>{"110 110|CHANGED 110"});

  // Changed under the lock, the record keeps the other process's change.
  ASSERT_TRUE(InOtherProcess([&] { return WriteField(path_, 112, "NAME", "CHANGED 112"); }));
  ASSERT_EQ(d4skip(t_, 2), r4success);
  ASSERT_EQ(d4lock(t_, 112), r4success);
  EXPECT_TRUE(ireplace(t_, "ID", -112));
  EXPECT_EQ(d4unlock(t_), 0);
  EXPECT_EQ(OneByOne()[111], "112 -112|CHANGED 112");

  // A record about to be written is read afresh first, lock or none.
  ASSERT_EQ(d4skip(t_, 88), r4success);
  ASSERT_EQ(d4recNo(t_), 200);
  ASSERT_TRUE(InOtherProcess([&] { return WriteField(path_, 200, "NAME", "CHANGED 200"); }));
  EXPECT_TRUE(ireplace(t_, "ID", -200));
  EXPECT_EQ(d4skip(t_, 1), r4success);
  EXPECT_EQ(OneByOne()[199], "200 -200|CHANGED 200");
}

TEST_F(ReadAhead, AWalkBegunAgainReadsAfresh) {
  // Each time the record written lies in the window, ahead of the handle.
  Walk(d4top(t_), 1, 5);
  ASSERT_TRUE(InOtherProcess([&] { return WriteField(path_, 3, "NAME", "CHANGED 3"); }));
  EXPECT_EQ(Walk(d4top(t_), 1, 3).back(), "3 3|CHANGED 3");
  Walk(d4go(t_, 300), 1, 100);
  ASSERT_TRUE(InOtherProcess([&] { return WriteField(path_, 410, "NAME", "CHANGED 410"); }));
  EXPECT_EQ(Walk(d4go(t_, 405), 1, 6).back(), "410 410|CHANGED 410");
  Walk(d4bottom(t_), -1, 3);
  ASSERT_TRUE(InOtherProcess([&] { return WriteField(path_, kRows - 3, "NAME", "CHANGED"); }));
  EXPECT_EQ(Walk(d4bottom(t_), -1, 4).back(), std::to_string(kRows - 3) + " " + std::to_string(kRows - 3) + "|CHANGED");
}

TEST_F(ReadAhead, AnotherHandleOfThisProcessIsSeenAtOnce) {
  Walk(d4top(t_), 1, 300);
  DATA4 other = mOpen(db_, path_, nullptr);
  ASSERT_EQ(d4go(other, 400), r4success);
  ASSERT_TRUE(replace(other, "NAME", "WRITTEN 400"));
  ASSERT_EQ(d4go(other, 350), r4success);  // writes record 400
  ASSERT_TRUE(replace(other, "NAME", "PENDING 350"));  // written before another handle reads
  EXPECT_EQ(Walk(d4skip(t_, 50), 1, 1), std::vector<std::string>{"350 350|PENDING 350"});
  EXPECT_EQ(Walk(d4skip(t_, 50), 1, 1), std::vector<std::string>{"400 400|WRITTEN 400"});
  d4close(other);
  // This handle's own change, walked past and back.
  EXPECT_TRUE(replace(t_, "NAME", "OWN 400"));
  ASSERT_EQ(d4skip(t_, 1), r4success);
  ASSERT_EQ(d4skip(t_, -1), r4success);
  EXPECT_EQ(Row(t_), "400 400|OWN 400");
  EXPECT_EQ(Walk(d4top(t_), 1), OneByOne());
}

}  // namespace
