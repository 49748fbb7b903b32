// The data engine beside SQLite on a 1,000,000-record table with a 10-character,
// a numeric and a date index: exact seek, append with every index kept, and an
// open-seek-read-close cycle. Prints engine/SQLite ratios at the end (of the
// medians when repeated: on a shared machine, repeat them interleaved).
//   xbase_bench [--rows=N] [google benchmark flags]
//   xbase_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/xbase/table_access.h"
#include "platform/xbase/xbase_admin.h"

namespace {

long gRows = 1000000;
std::string gDir;

std::string KeyOf(long i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "K%09ld", (i * 7919L) % 1000003L);  // scattered insert order
  return buf;
}
std::string DateOf(long i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", 2000 + i % 25, 1 + i % 12, 1 + i % 28);
  return buf;
}

std::string TablePath() { return gDir + "/BENCH"; }
std::string SqlitePath() { return gDir + "/bench.sqlite"; }

// The table's records are written one by one through a stdio buffer, as a
// table grown by writes is (one write of the whole file would leave it in the
// system's large page-cache pieces, which make every later small write into
// them dearer, and SQLite's file is written a page at a time); the tags are
// then built by the engine.
void BuildTable() {
  std::string err;
  const std::string dbf = TablePath() + ".DBF";
  if (!xbase::CreateTable(dbf, {{"KEY", 'C', 10, 0}, {"NUM", 'N', 10, 0}, {"DAY", 'D', 0, 0}, {"FILL", 'C', 20, 0}},
                          0x03, 0x03, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(1);
  }
  std::string file = [&] {
    FILE *f = std::fopen(dbf.c_str(), "rb");
    std::string s(4096, '\0');
    s.resize(std::fread(s.data(), 1, s.size(), f));
    std::fclose(f);
    return s;
  }();
  file.pop_back();  // the end mark comes after the records
  for (int b = 0; b < 4; ++b) file[4 + b] = static_cast<char>((gRows >> (8 * b)) & 0xFF);
  FILE *f = std::fopen(dbf.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  const unsigned recLen = 1 + 10 + 10 + 8 + 20;
  std::string rec(recLen, ' ');
  for (long i = 0; i < gRows; ++i) {
    rec.replace(1, 10, KeyOf(i));
    char num[24];
    std::snprintf(num, sizeof num, "%10ld", i);
    rec.replace(11, 10, num);
    rec.replace(21, 8, DateOf(i));
    std::fwrite(rec.data(), 1, rec.size(), f);
  }
  std::fputc('\x1A', f);
  std::fclose(f);
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, TablePath(), nullptr);
  if (!xbase::CreateTag(t, "KEY", "KEY", "", false, false, err) ||
      !xbase::CreateTag(t, "NUM", "NUM", "", false, false, err) ||
      !xbase::CreateTag(t, "DAY", "DAY", "", false, false, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(1);
  }
  d4close(t);
  CloseData(db);
}

void Exec(sqlite3 *db, const char *sql) {
  char *msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", msg);
    std::exit(1);
  }
}

void BuildSqlite() {
  sqlite3 *db;
  sqlite3_open(SqlitePath().c_str(), &db);
  Exec(db, "PRAGMA synchronous=OFF; CREATE TABLE t(key TEXT, num INTEGER, day TEXT, fill TEXT);");
  Exec(db, "BEGIN");
  sqlite3_stmt *ins;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,'')", -1, &ins, nullptr);
  for (long i = 0; i < gRows; ++i) {
    const std::string k = KeyOf(i), d = DateOf(i);
    sqlite3_bind_text(ins, 1, k.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(ins, 2, i);
    sqlite3_bind_text(ins, 3, d.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT; CREATE INDEX ik ON t(key); CREATE INDEX inum ON t(num); CREATE INDEX iday ON t(day);");
  sqlite3_close(db);
}

sqlite3 *OpenSqlite() {
  sqlite3 *db;
  sqlite3_open_v2(SqlitePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  Exec(db, "PRAGMA synchronous=OFF");
  return db;
}

std::vector<std::string> SeekKeys() {
  std::mt19937 rng(42);
  std::vector<std::string> keys(4096);
  for (auto &k : keys) k = KeyOf(static_cast<long>(rng() % static_cast<unsigned>(gRows)));
  return keys;
}

void BM_Seek_Engine(benchmark::State &state) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, TablePath(), "KEY");
  const auto keys = SeekKeys();
  size_t i = 0;
  for (auto _ : state) {
    if (d4seek(t, keys[i++ & 4095]) != r4success) state.SkipWithError("not found");
    benchmark::DoNotOptimize(lfetch(t, "NUM"));
  }
  d4close(t);
  CloseData(db);
}

void BM_Seek_SQLite(benchmark::State &state) {
  sqlite3 *db = OpenSqlite();
  sqlite3_stmt *q;
  sqlite3_prepare_v2(db, "SELECT num FROM t WHERE key=?", -1, &q, nullptr);
  const auto keys = SeekKeys();
  size_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_text(q, 1, keys[i++ & 4095].c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(q) != SQLITE_ROW) state.SkipWithError("not found");
    benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// Resident memory in kB, to show that opening and closing keeps nothing behind.
long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_OpenSeekClose_Engine(benchmark::State &state) {
  CODE4 db = OpenData();
  const auto keys = SeekKeys();
  size_t i = 0;
  long before = 0;
  for (auto _ : state) {
    DATA4 t = mOpen(db, TablePath(), "KEY");
    if (d4seek(t, keys[i++ & 4095]) != r4success) state.SkipWithError("not found");
    benchmark::DoNotOptimize(fetch(t, "DAY"));
    d4close(t);
    if (i == 100) before = ResidentKb();  // after the allocator has settled
  }
  if (i > 100) state.counters["rss_growth_kB"] = static_cast<double>(ResidentKb() - before);
  CloseData(db);
}

void BM_OpenSeekClose_SQLite(benchmark::State &state) {
  const auto keys = SeekKeys();
  size_t i = 0;
  for (auto _ : state) {
    sqlite3 *db;
    sqlite3_open_v2(SqlitePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *q;
    sqlite3_prepare_v2(db, "SELECT day FROM t WHERE key=?", -1, &q, nullptr);
    sqlite3_bind_text(q, 1, keys[i++ & 4095].c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(q) != SQLITE_ROW) state.SkipWithError("not found");
    benchmark::DoNotOptimize(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
  }
}

// Each append benchmark goes on with new rows where its last repetition
// stopped, so that repetitions (--benchmark_repetitions) measure the same work.
void BM_Append_Engine(benchmark::State &state) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, TablePath(), "KEY");
  static long next = gRows;
  long &i = next;
  for (auto _ : state) {
    if (d4appendBlank(t) != r4success) state.SkipWithError("append failed");
    replace(t, "KEY", KeyOf(i));
    ireplace(t, "NUM", i);
    replace(t, "DAY", DateOf(i));
    ++i;
  }
  d4close(t);
  CloseData(db);
}

// One insert per iteration, from row number i on (i ends past the last).
void InsertEach(benchmark::State &state, sqlite3 *db, long &i) {
  sqlite3_stmt *ins;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,'')", -1, &ins, nullptr);
  for (auto _ : state) {
    const std::string k = KeyOf(i), d = DateOf(i);
    sqlite3_bind_text(ins, 1, k.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(ins, 2, i);
    sqlite3_bind_text(ins, 3, d.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(ins);
    ++i;
  }
  sqlite3_finalize(ins);
}

void BM_Append_SQLite(benchmark::State &state) {
  sqlite3 *db = OpenSqlite();
  static long next = gRows;
  Exec(db, "BEGIN");
  InsertEach(state, db, next);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// Each insert its own transaction, visible to other connections at once, as
// an engine append is; WAL without syncs is SQLite's fastest way to do that.
void BM_Append_SQLiteAutocommitWal(benchmark::State &state) {
  sqlite3 *db = OpenSqlite();
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF");
  static long next = 2 * gRows;
  InsertEach(state, db, next);
  Exec(db, "PRAGMA journal_mode=DELETE");  // the other cases keep their rollback journal
  sqlite3_close(db);
}

BENCHMARK(BM_Seek_Engine);
BENCHMARK(BM_Seek_SQLite);
BENCHMARK(BM_OpenSeekClose_Engine);
BENCHMARK(BM_OpenSeekClose_SQLite);
BENCHMARK(BM_Append_Engine)->Iterations(20000);
BENCHMARK(BM_Append_SQLite)->Iterations(20000);
BENCHMARK(BM_Append_SQLiteAutocommitWal)->Iterations(20000);

// Keeps each benchmark's time per iteration for the ratio table: the median
// of its repetitions (--benchmark_repetitions), or its one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") medians[name] = r.GetAdjustedRealTime();
      } else {
        samples[name].push_back(r.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  bool Time(const std::string &name, double &out) {
    if (auto m = medians.find(name); m != medians.end()) return out = m->second, true;
    auto s = samples.find(name);
    if (s == samples.end() || s->second.empty()) return false;
    std::vector<double> v = s->second;
    std::sort(v.begin(), v.end());
    out = v[v.size() / 2];
    return true;
  }
  std::map<std::string, double> medians;
  std::map<std::string, std::vector<double>> samples;
};

}  // namespace

int main(int argc, char **argv) {
  std::vector<char *> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0) gRows = std::atol(argv[i] + 7);
    else args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  char tmpl[] = "/tmp/xbase-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  gDir = tmpl;
  std::fprintf(stderr, "building %ld records in %s ...\n", gRows, gDir.c_str());
  BuildTable();
  BuildSqlite();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nengine / SQLite (goal):\n");
  const struct {
    const char *name, *engine, *sqlite;
    double goal;
  } pairs[] = {{"exact seek", "BM_Seek_Engine", "BM_Seek_SQLite", 1.0},
               {"open-seek-read-close", "BM_OpenSeekClose_Engine", "BM_OpenSeekClose_SQLite", 1.0},
               {"append, all tags kept", "BM_Append_Engine/iterations:20000", "BM_Append_SQLite/iterations:20000", 2.0},
               {"append vs autocommit WAL", "BM_Append_Engine/iterations:20000",
                "BM_Append_SQLiteAutocommitWal/iterations:20000", 1.0}};
  for (const auto &p : pairs) {
    double e = 0, s = 0;
    if (!reporter.Time(p.engine, e) || !reporter.Time(p.sqlite, s) || s <= 0) continue;
    std::printf("  %-24s %6.2fx  (goal <= %.1fx)\n", p.name, e / s, p.goal);
  }
  std::error_code ec;
  std::filesystem::remove_all(gDir, ec);
  return 0;
}
