// Two writers on one table, each with its own index cache: forked processes
// taking turns or running freely, and two handles of one process. Whatever
// they interleave, every tag must agree with the records afterwards.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine_test_support.h"
#include "xbase/cdx_structure_check.h"

namespace {

using xbtest::ScratchDir;

constexpr int kRows = 2000;
constexpr int kHot = 40;  // updates go to a few records, so that the writers meet
constexpr int kUpdates = 2000;

// Runs of the forked loop; a longer soak sets XBASE_TWO_WRITER_RUNS.
int Runs() {
  const char *v = std::getenv("XBASE_TWO_WRITER_RUNS");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 2;
}

std::string CustOf(unsigned v) { return "C" + std::to_string(1000 + v % 300); }

// Twelve tags of every kind the host's tables have: compound, FOR, descending,
// unique, numeric and date keys. dense: the index packed as other writers pack it.
void BuildTable(const std::string &path, bool dense = false) {
  CODE4 db = OpenData();
  DATA4 t = xbtest::MakeTable(db, path,
                              {{"CUST_ID", 'C', 10, 0}, {"SHIP_DATE", 'D', 0, 0}, {"AMOUNT", 'N', 10, 2},
                               {"STATUS", 'C', 1, 0}, {"REF", 'C', 30, 0}});
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= kRows; ++r) {
    ASSERT_EQ(d4appendBlank(t), 0);
    ASSERT_TRUE(replace(t, "CUST_ID", CustOf(static_cast<unsigned>(r / 2))));
    if (r % 2 == 0) {
      ASSERT_TRUE(replace(t, "SHIP_DATE", "20240101"));
    }
    ASSERT_TRUE(dreplace(t, "AMOUNT", (r % 97) * 1.5));
    ASSERT_TRUE(replace(t, "STATUS", r % 3 ? "" : "X"));
    ASSERT_TRUE(replace(t, "REF", "REF" + std::to_string(r % 50)));
  }
  struct Tag {
    const char *name, *key, *filter;
    bool descending, unique;
  } tags[] = {
      {"CUST_ID", "CUST_ID", "", false, false},
      {"CUSTDATE", "UPPER(CUST_ID)+DTOS(SHIP_DATE)", "", false, false},
      {"LIVE", "CUST_ID", "STATUS <> \"X\"", false, false},
      {"DONE", "UPPER(CUST_ID)", "STATUS = \"X\"", false, false},
      {"AMOUNTD", "AMOUNT", "", true, false},
      {"AMOUNT", "AMOUNT", "", false, false},
      {"SHIP_DATE", "SHIP_DATE", "", false, false},
      {"DATED", "DTOS(SHIP_DATE)+CUST_ID", "", true, false},
      {"REF", "REF", "", false, false},
      {"REFCUST", "REF+CUST_ID", "STATUS <> \"X\"", false, false},
      {"CUSTU", "CUST_ID", "", false, true},
      {"NOTDEL", "CUST_ID+STATUS", ".NOT. DELETED()", false, false},
  };
  std::string err;
  for (const Tag &g : tags) ASSERT_TRUE(xbase::CreateTag(t, g.name, g.key, g.filter, g.descending, g.unique, err)) << err;
  if (dense) {
    ASSERT_TRUE(xbase::PackIndex(t, err)) << err;
  }
  d4close(t);
  CloseData(db);
}

// One key update: fields that several tags hold change together.
bool Update(DATA4 t, std::mt19937 &rng) {
  bool ok = replace(t, "CUST_ID", CustOf(rng()));
  if (rng() % 2) ok = ok && replace(t, "SHIP_DATE", rng() % 2 ? "20240315" : "");
  if (rng() % 3 == 0) ok = ok && replace(t, "STATUS", rng() % 2 ? "X" : "");
  if (rng() % 5 == 0) ok = ok && dreplace(t, "AMOUNT", static_cast<double>(rng() % 500));
  return ok;
}

bool ReadToken(int fd) {
  char c;
  return read(fd, &c, 1) == 1;
}
void PassToken(int fd) { (void)!write(fd, "t", 1); }

// A writer's loop. With turns, the turn ends between reading a record and
// writing it, so the other writer changes records under a read buffer.
int Writer(const std::string &path, unsigned seed, int waitFd, int passFd) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, path, "CUST_ID");
  int failures = t == nullptr ? 1 : 0;
  std::mt19937 rng(seed);
  long next = 1 + static_cast<long>(rng() % kHot);
  if (t) d4go(t, next);
  for (int i = 0; t && i < kUpdates; ++i) {
    if (waitFd >= 0 && !ReadToken(waitFd)) break;
    if (d4lock(t, next) != 0 || !Update(t, rng) || d4unlock(t) != 0) ++failures;
    next = 1 + static_cast<long>(rng() % kHot);
    if (d4go(t, next) != 0) ++failures;
    if (passFd >= 0) PassToken(passFd);
  }
  d4close(t);
  CloseData(db);
  return failures == 0 ? 0 : 1;
}

std::string Consistent(const std::string &path) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, path, nullptr);
  std::string problem = t ? "" : code4lastError(db);
  if (t) xbase::CheckTags(t, problem);
  d4close(t);
  CloseData(db);
  if (!problem.empty()) return problem;
  return cdxtest::StructureCheck().Run(path.substr(0, path.size() - 3) + "CDX",
                                       {{"AMOUNTD", '\0'}, {"AMOUNT", '\0'}, {"SHIP_DATE", '\0'}});
}

void ForkedRun(const std::string &path, bool turns, unsigned seed) {
  int ab[2], ba[2];
  ASSERT_EQ(pipe(ab), 0);
  ASSERT_EQ(pipe(ba), 0);
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      int wait = -1, pass = -1;
      if (turns) {
        wait = k == 0 ? ba[0] : ab[0];
        pass = k == 0 ? ab[1] : ba[1];
      }
      _exit(Writer(path, seed * 2 + static_cast<unsigned>(k), wait, pass));
    }
  }
  if (turns) PassToken(ba[1]);  // the first writer starts
  for (int fd : {ab[0], ab[1], ba[0], ba[1]}) close(fd);
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
}

struct Mode {
  bool turns, dense;
};

class TwoWriters : public ::testing::TestWithParam<Mode> {
protected:
  void SetUp() override { xbase::SetLockWaitMs(10000); }
  void TearDown() override { xbase::SetLockWaitMs(2000); }
  ScratchDir dir_;
};

TEST_P(TwoWriters, ForkedWritersKeepEveryTag) {
  for (int run = 0; run < Runs(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string path = dir_ / ("T" + std::to_string(run) + ".DBF");
    BuildTable(path, GetParam().dense);
    ASSERT_EQ(Consistent(path), "");
    ForkedRun(path, GetParam().turns, static_cast<unsigned>(run + 1));
    ASSERT_EQ(Consistent(path), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoWriters,
                         ::testing::Values(Mode{true, false}, Mode{false, false}, Mode{true, true}, Mode{false, true}),
                         [](const auto &info) {
                           return std::string(info.param.turns ? "TakingTurns" : "AtRandom") +
                                  (info.param.dense ? "OnADenseIndex" : "OnOurIndex");
                         });

// Two handles of one process: one reads a record, the other changes it, then
// the first writes its stale buffer under a lock taken afterwards.
TEST(TwoHandles, AStaleBufferKeepsEveryTagRight) {
  ScratchDir dir;
  const std::string path = dir / "T.DBF";
  BuildTable(path);
  CODE4 db = OpenData();
  DATA4 a = mOpen(db, path, "CUST_ID");
  DATA4 b = mOpen(db, path, "CUST_ID");
  ASSERT_EQ(d4go(a, 7), 0);
  ASSERT_EQ(d4go(b, 7), 0);
  ASSERT_EQ(d4lock(b, 7), 0);
  ASSERT_TRUE(replace(b, "CUST_ID", "BEFORE"));
  ASSERT_TRUE(replace(b, "STATUS", "X"));
  ASSERT_EQ(d4unlock(b), 0);
  ASSERT_TRUE(replace(a, "CUST_ID", "AFTER"));  // no lock: the write takes it
  ASSERT_EQ(d4go(a, 8), 0);
  ASSERT_EQ(d4lock(a, 8), 0);
  ASSERT_EQ(d4go(b, 8), 0);
  EXPECT_EQ(d4close(b), 0);
  std::string problem;
  EXPECT_TRUE(xbase::CheckTags(a, problem)) << problem;
  ASSERT_EQ(d4seek(a, "AFTER"), 0);
  EXPECT_EQ(d4recNo(a), 7);
  EXPECT_EQ(d4seek(a, "BEFORE"), r4after);
  d4close(a);
  CloseData(db);
}

}  // namespace
