// Writes the system refuses: part-way through an append (a file size limit
// gives EFBIG as a full disk gives ENOSPC) the table stays as a reader
// expects it (header count, file length and end mark agree), the index is
// untouched or rolled back, and the caller gets an error with the system's
// reason; a table or index that cannot be written says read-only, never
// that somebody else holds a lock; a change whose index journal cannot be
// made writes nothing at all.
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "cdx_structure_check.h"
#include "engine_test_support.h"
#include "platform/xbase/cdx_journal.h"
#include "support/case_name.h"

namespace {

using xbtest::ScratchDir;

constexpr int kRows = 300;

uint64_t SizeOf(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

uint32_t Le32At(const std::string &bytes, size_t at) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + at);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// "" when the header's count, the file's length and the end mark agree.
std::string TableShape(const std::string &dbf) {
  const std::string f = xbtest::ReadAll(dbf);
  if (f.size() < 32) return "no header";
  const uint32_t count = Le32At(f, 4), header = Le32At(f, 8) & 0xFFFF, recLen = Le32At(f, 10) & 0xFFFF;
  const uint64_t end = header + uint64_t{count} * recLen;
  if (f.size() != end + 1 || f.back() != '\x1A')
    return std::to_string(count) + " records, " + std::to_string(f.size()) + " bytes: the end mark is not after the last";
  return "";
}

struct Case {
  const char *what;
  int nameWidth, fillWidth;
  bool indexGrows;  // the limit stops the index (else the table) from growing
  const char *refused;  // the step that fails: "append" or "write"
};

constexpr Case kCases[] = {
    // Wide records beside a small index: the append itself meets the limit.
    {"the table cannot grow", 20, 200, false, "append"},
    // Long scattered keys beside short records: a leaf split meets it first.
    {"the index cannot grow", 100, 0, true, "write"},
};

class RefusedWrites : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    db_ = OpenData();
    xbtest::MakeRowsTable(db_, Dbf(), GetParam().nameWidth, GetParam().fillWidth);
    DATA4 t = mOpen(db_, Table(), nullptr);
    ASSERT_NE(t, nullptr);
    xbtest::AppendRows(t, 1, kRows, static_cast<size_t>(GetParam().nameWidth));
    d4close(t);
  }
  void TearDown() override { CloseData(db_); }
  std::string Table() const { return dir_ / "ROWS"; }
  std::string Dbf() const { return dir_ / "ROWS.DBF"; }
  std::string Cdx() const { return dir_ / "ROWS.CDX"; }

  ScratchDir dir_;
  CODE4 db_ = nullptr;
};

TEST_P(RefusedWrites, LeaveTheTableAsAReaderExpectsItAndSayWhy) {
  const Case &c = GetParam();
  const uint64_t dbfSize = SizeOf(Dbf()), cdxSize = SizeOf(Cdx());
  // The limit lets the other file grow by what the child may write.
  const uint64_t limit = c.indexGrows ? cdxSize : dbfSize + 100;
  ASSERT_LT(c.indexGrows ? dbfSize + 200 * 111 : cdxSize, limit) << "the fixture does not separate the two files";

  const std::string said = xbtest::InChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the signal
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    CODE4 db = OpenData();
    DATA4 t = mOpen(db, Table(), "ID");
    int kept = 0;
    for (int row = kRows + 1; t && row <= kRows + 200; ++row, ++kept) {
      const std::string prefix = "kept " + std::to_string(kept) + "; ";
      if (d4appendBlank(t) != r4success) return prefix + "append: " + code4lastError(db);
      ireplace(t, "ID", row);
      replace(t, "NAME", xbtest::ScatteredName(row, static_cast<size_t>(c.nameWidth)));
      if (d4unlock(t) != 0) return prefix + "write: " + code4lastError(db);
    }
    return std::string(t ? "never refused" : "no table");
  });
  ASSERT_EQ(said.rfind("kept ", 0), 0u) << said;
  EXPECT_NE(said.find(std::string("; ") + c.refused + ": "), std::string::npos) << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  const int kept = std::stoi(said.substr(5));

  EXPECT_EQ(TableShape(Dbf()), "");
  DATA4 t = mOpen(db_, Table(), "ID");
  ASSERT_NE(t, nullptr) << code4lastError(db_);
  EXPECT_EQ(d4recCountDo(t), kRows + kept) << "the refused record was not taken back";
  std::string problem;
  EXPECT_TRUE(xbase::CheckTags(t, problem)) << problem;
  EXPECT_EQ(d4seekDouble(t, kRows + kept + 1), r4eof);
  d4close(t);
  EXPECT_FALSE(xbase::cdx::Journal(Cdx()).HasValid());
  EXPECT_EQ(cdxtest::StructureCheck().Run(Cdx(), {{"ID", '\0'}}), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, RefusedWrites, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return CaseName(info.param.what); });

struct ReadOnlyCase {
  const char *what;
  bool tableReadOnly;  // else only the index refuses writing
};

class ReadOnlyFiles : public ::testing::TestWithParam<ReadOnlyCase> {};

// The ROWS table of these tests with rows 1 to rows, closed again.
void MakeSmallRows(const ScratchDir &dir, int rows) {
  CODE4 db = OpenData();
  xbtest::MakeRowsTable(db, dir / "ROWS.DBF", 20);
  DATA4 t = mOpen(db, dir / "ROWS", nullptr);
  ASSERT_NE(t, nullptr);
  xbtest::AppendRows(t, 1, rows, 20);
  d4close(t);
  CloseData(db);
}

TEST_P(ReadOnlyFiles, SayReadOnlyNeverLocked) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeSmallRows(dir, 5));
  // Root writes anything: the files become nobody's, and the child nobody.
  if (geteuid() == 0) {
    for (const std::string &p : {dir.path(), dir / "ROWS.DBF", dir / "ROWS.CDX"}) {
      ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    }
  }
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "ROWS.CDX").c_str(), 0444), 0);
  if (GetParam().tableReadOnly) {
    ASSERT_EQ(chmod((dir / "ROWS.DBF").c_str(), 0444), 0);
  }

  const std::string said = xbtest::InChild([&] {
    if (!xbtest::DropWriteRights()) return std::string("cannot drop the right to write");
    CODE4 child = OpenData();
    DATA4 r = mOpen(child, dir / "ROWS", "ID");
    if (!r) return "no table: " + code4lastError(child);
    std::string findings;
    auto refused = [&](const char *step, bool failed) {
      const std::string why = code4lastError(child);
      if (!failed) findings += std::string(step) + " went through; ";
      else if (why.find("read-only") == std::string::npos || why.find("locked by another") != std::string::npos)
        findings += std::string(step) + ": \"" + why + "\"; ";
    };
    if (d4seekDouble(r, 3) != r4success) findings += "cannot read; ";
    refused("d4lock", d4lock(r, 3) == -1);
    refused("d4appendBlank", d4appendBlank(r) == -1);
    refused("replace", !replace(r, "NAME", "CHANGED"));
    if (d4recCountDo(r) != 5) findings += "the count moved; ";
    d4close(r);
    return findings;
  });
  EXPECT_EQ(said, "");
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyFiles,
                         ::testing::Values(ReadOnlyCase{"the table and its index", true},
                                           ReadOnlyCase{"the index alone", false}),
                         [](const auto &info) { return CaseName(info.param.what); });

struct BlockedJournal {
  const char *what;
  bool directory;  // a directory stands where the journal goes; else the folder refuses new files
  const char *reason;
};

class JournalRefused : public ::testing::TestWithParam<BlockedJournal> {};

TEST_P(JournalRefused, TheChangeWritesNothingAndSaysWhy) {
  const BlockedJournal &c = GetParam();
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeSmallRows(dir, 50));
  const std::string journal = dir / "ROWS.CDX-journal";
  unlink(journal.c_str());  // kept by the build of the table
  if (c.directory) {
    ASSERT_EQ(mkdir(journal.c_str(), 0755), 0);
  } else {
    // The files stay writable, the folder takes no new one (root writes
    // anything: the files become nobody's, and the child nobody).
    if (geteuid() == 0) {
      for (const std::string &p : {dir / "ROWS.DBF", dir / "ROWS.CDX"}) {
        ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
      }
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  }
  const std::string table = xbtest::ReadAll(dir / "ROWS.DBF"), index = xbtest::ReadAll(dir / "ROWS.CDX");

  const std::string said = xbtest::InChild([&] {
    if (!c.directory && !xbtest::DropWriteRights()) return std::string("cannot drop the right to write");
    CODE4 child = OpenData();
    DATA4 r = mOpen(child, dir / "ROWS", "ID");
    if (!r) return "no table: " + code4lastError(child);
    std::string findings;
    auto refused = [&](const char *step, bool failed) {
      const std::string why = code4lastError(child);
      if (!failed) findings += std::string(step) + " went through; ";
      else if (why.find(journal) == std::string::npos || why.find(c.reason) == std::string::npos)
        findings += std::string(step) + ": \"" + why + "\"; ";
    };
    if (d4seekDouble(r, 7) != r4success) findings += "cannot read; ";
    refused("d4appendBlank", d4appendBlank(r) == -1);
    d4go(r, 3);
    replace(r, "NAME", "RENAMED");
    refused("a new key", d4unlock(r) == -1);
    d4close(r);
    return findings;
  });
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(said, "");
  EXPECT_EQ(xbtest::ReadAll(dir / "ROWS.DBF") == table, true) << "the table changed";
  EXPECT_EQ(xbtest::ReadAll(dir / "ROWS.CDX") == index, true) << "the index changed";
}

INSTANTIATE_TEST_SUITE_P(Paths, JournalRefused,
                         ::testing::Values(BlockedJournal{"a directory in its place", true, "Is a directory"},
                                           BlockedJournal{"a folder that refuses new files", false, "read-only"}),
                         [](const auto &info) { return CaseName(info.param.what); });

}  // namespace
