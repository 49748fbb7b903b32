// An unattended pass over a 10,000-order file, auto-printed and rated
// locally, into a fresh installation and into one whose SHIPMENT and PACKAGE
// tables already hold 200,000 shipments: time per order, the ratio of the two (the cost of an
// order must not grow with the host's history; goal at most 1.5) and the
// peak memory of the run.
//   orders_bench [--orders=N] [--history=N] [google benchmark flags]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "platform/ini_file.h"
#include "platform/xbase/table_access.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

long gOrders = 10000;
long gHistory = 200000;
std::string gRoot;
double gPerOrderUs[2] = {0, 0};  // fresh, with history

fs::path Hostgen() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "hostgen"; }
fs::path Fixtures() { return fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures"; }

void Fail(const std::string &what) {
  std::fprintf(stderr, "orders_bench: %s\n", what.c_str());
  std::exit(1);
}

void RunHostgen(const fs::path &fixture, const std::string &dir) {
  fs::remove_all(dir);
  std::string a0 = Hostgen().string(), a1 = "build", a2 = fixture.string(), a3 = dir;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("hostgen build failed for " + dir);
}

// The complete installation with the rate tables of the rate fixture (its own
// service catalogue kept).
std::string BuildHost(const std::string &name) {
  const std::string dir = gRoot + "/" + name;
  RunHostgen(Fixtures() / "complete" / "host", dir);
  const std::string rates = gRoot + "/rates";
  RunHostgen(Fixtures() / "rates" / "host", rates);
  for (const auto &entry : fs::directory_iterator(rates + "/ZNRT"))
    if (entry.path().stem() != "SERVICES")
      fs::copy_file(entry.path(), dir + "/ZNRT/" + entry.path().filename().string(),
                    fs::copy_options::overwrite_existing);
  fs::create_directories(dir + "/import");
  return dir;
}

// Standard service to Toronto (zone 15) for every weight the orders carry, in
// every rate set.
void AddStandardRates(CODE4 db, const std::string &dir) {
  for (const char *table : {"PRATES", "nrates", "MRATES"}) {
    DATA4 rates = mOpen(db, dir + "\\ZNRT\\" + table, nullptr);
    if (!rates) Fail(std::string("cannot open ") + table);
    char key[16];
    for (int weight = 1; weight <= 30; ++weight) {
      std::snprintf(key, sizeof key, "CAN96T15%03d", weight);
      if (weight == 2 || weight == 5) continue;  // rows of the fixture
      if (d4appendBlank(rates) != 0 || !replace(rates, "KEY", key) || !dreplace(rates, "STD_MIN", 8) ||
          !dreplace(rates, "STD_SGL", 8 + 0.5 * weight))
        Fail(std::string("cannot append a rate row to ") + table);
    }
    d4close(rates);
  }
}

// Every order of the pass was priced.
long RatedOrders(CODE4 db, const std::string &dir) {
  DATA4 ship = mOpen(db, dir + "\\SHIPMENT", nullptr);
  long rated = 0;
  for (int rc = d4top(ship); rc == r4success; rc = d4skip(ship, 1))
    if (fetch(ship, "reference0").rfind("BENCH-", 0) == 0 && dfetch(ship, "pub_charge") > 0 &&
        dfetch(ship, "pub_hst") > 0)
      ++rated;
  d4close(ship);
  return rated;
}

// History written through the engine itself, every tag kept, and the shipment
// counter moved past it.
void AddHistory(CODE4 db, const std::string &dir) {
  DATA4 ship = mOpen(db, dir + "\\SHIPMENT", nullptr);
  DATA4 pkg = mOpen(db, dir + "\\PACKAGE", nullptr);
  if (!ship || !pkg) Fail("cannot open the shipment tables of " + dir);
  char text[32];
  for (long id = 1; id <= gHistory; ++id) {
    std::snprintf(text, sizeof text, "HIST-%07ld", id);
    const bool ok = d4appendBlank(ship) == 0 && ireplace(ship, "shipmentid", id) && replace(ship, "err_stat", " ") &&
                    replace(ship, "reference0", text) && replace(ship, "shipper_id", "SH1") &&
                    d4appendBlank(pkg) == 0 && ireplace(pkg, "SHIPMENTID", id) && ireplace(pkg, "PKG_NO", 1);
    if (!ok) Fail("cannot append history row " + std::to_string(id));
  }
  d4close(ship);
  d4close(pkg);
  DATA4 counter = mOpen(db, dir + "\\SHIPNO", nullptr);
  if (!counter || d4top(counter) != 0 || !ireplace(counter, "SHIPMENTID", gHistory)) Fail("cannot move SHIPNO");
  d4close(counter);
}

void WriteOrders(const std::string &path) {
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < gOrders; ++i)
    out << "H,2,BENCH-" << i << ",C" << i % 500 << ",Receiver " << i % 500
        << ",Ann,6135550100,1 Main St,,,CA,Toronto,M5V 2T6,ON,11,P,1," << 1 + i % 20 << ".25\r\n";
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_OrderFile(benchmark::State &state) {
  const bool history = state.range(0) != 0;
  CODE4 db = CodeBaseHandle ? CodeBaseHandle : (CodeBaseHandle = OpenData());
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = BuildHost(history ? "history" : "fresh");
    if (history) AddHistory(db, dir);
    AddStandardRates(db, dir);
    {
      platform::TIniFile ini(dir + "\\TOLVARIN.INI");
      ini.WriteString("AutoImport", "AutoPrint", "1");
    }
    auto settings = std::make_unique<TSystemSettings>(dir + "\\TOLVARIN.INI", true);
    SystemSettings = settings.get();
    const std::string orderFile = dir + "/import/ORDER.TXT";
    WriteOrders(orderFile);
    int32_t processed = 0, errors = 0, stop = 0;
    TOrder order(&processed, &errors, &stop);
    if (!order.Open(3, dir + "\\import\\ORDER.TXT", true, "")) Fail("the order engine refused the run");
    order.AutoPrint = true;
    state.ResumeTiming();

    order.ProcessOrders();

    state.PauseTiming();
    if (processed != gOrders || errors != 0 || fs::exists(orderFile))
      Fail("the pass did not take every order: " + std::to_string(processed) + " processed, " +
           std::to_string(errors) + " errors");
    if (const long rated = RatedOrders(db, dir); rated != gOrders)
      Fail("only " + std::to_string(rated) + " orders were rated");
    SystemSettings = nullptr;
    settings.reset();
    state.ResumeTiming();
  }
  state.counters["orders"] = static_cast<double>(gOrders);
  state.counters["history"] = history ? static_cast<double>(gHistory) : 0;
  state.counters["us_per_order"] =
      benchmark::Counter(static_cast<double>(gOrders) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakKb());
}

// Iteration time in microseconds per order, kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const bool history = run.counters.count("history") && run.counters.at("history").value > 0;
      gPerOrderUs[history ? 1 : 0] = run.GetAdjustedRealTime() * 1000.0 / static_cast<double>(gOrders);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_OrderFile)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  std::vector<char *> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--orders=", 9) == 0) gOrders = std::atol(argv[i] + 9);
    else if (std::strncmp(argv[i], "--history=", 10) == 0) gHistory = std::atol(argv[i] + 10);
    else rest.push_back(argv[i]);
  }
  char tmpl[] = "/tmp/orders_bench_XXXXXX";
  if (!mkdtemp(tmpl)) Fail("no temporary folder");
  gRoot = tmpl;
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (gPerOrderUs[0] > 0 && gPerOrderUs[1] > 0)
    std::printf("per order: %.1f us fresh, %.1f us with %ld shipments of history; ratio %.2f (goal <= 1.5)\n",
                gPerOrderUs[0], gPerOrderUs[1], gHistory, gPerOrderUs[1] / gPerOrderUs[0]);
  std::printf("peak memory of the run (ru_maxrss): %ld kB\n", PeakKb());
  fs::remove_all(gRoot);
  return 0;
}
