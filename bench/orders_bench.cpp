// An unattended pass over a 10,000-order file with every step on, as the
// program runs it: rated locally (the rating engines loaded), checked, saved,
// printed through the print dispatcher over the stand-in printing libraries
// and written to the tracking output; into a fresh installation and into one
// whose SHIPMENT and PACKAGE tables already hold 200,000 shipments. It gives
// the time per order (goal at most 1 ms), the ratio of the two (the cost of
// an order must not grow with the host's history; goal at most 1.2) and the
// peak memory of the run. Every order passes the carrier's rules, so the
// whole road is timed.
//   orders_bench [--orders=N] [--history=N] [google benchmark flags]
#include <sys/resource.h>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

long gOrders = 10000;

// The complete installation with the rate tables of the rate fixture (its own
// service catalogue kept).
std::string BuildHost(const std::string &name) {
  const std::string dir = bench::BuildFixture("complete/host", name);
  bench::LayFixture("rates/host", dir, [](const fs::path &file) {
    return *file.begin() == "ZNRT" && file.stem() != "SERVICES";
  });
  return dir;
}

// Standard service to Toronto (zone 15) for every weight the orders carry, in
// every rate set.
void AddStandardRates(CODE4 db, const std::string &dir) {
  for (const char *table : {"PRATES", "nrates", "MRATES"}) {
    DATA4 rates = mOpen(db, dir + "\\ZNRT\\" + table, nullptr);
    if (!rates) bench::Fail(std::string("cannot open ") + table);
    char key[16];
    for (int weight = 1; weight <= 30; ++weight) {
      std::snprintf(key, sizeof key, "CAN96T15%03d", weight);
      if (weight == 2 || weight == 5) continue;  // rows of the fixture
      if (d4appendBlank(rates) != 0 || !replace(rates, "KEY", key) || !dreplace(rates, "STD_MIN", 8) ||
          !dreplace(rates, "STD_SGL", 8 + 0.5 * weight))
        bench::Fail(std::string("cannot append a rate row to ") + table);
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

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_OrderFile(benchmark::State &state) {
  const bool history = state.range(0) != 0;
  CODE4 db = bench::Engine();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = bench::HostWithHistory(history, BuildHost);
    AddStandardRates(db, dir);
    {
      bench::OrderPass pass(dir, gOrders, true);
      state.ResumeTiming();

      pass.Run();

      state.PauseTiming();
      pass.Check();
      state.counters["processed"] = static_cast<double>(pass.Processed());
      state.counters["errors"] = static_cast<double>(pass.Errors());
    }
    if (const long rated = RatedOrders(db, dir); rated != gOrders)
      bench::Fail("only " + std::to_string(rated) + " orders were rated");
    state.ResumeTiming();
  }
  bench::SetRunCounters(state, "order", gOrders, history ? bench::gHistory : 0);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakKb());
}

}  // namespace

BENCHMARK(BM_OrderFile)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  bench::RunWithRatio(argc, argv, "orders_bench", "order", &gOrders, 1.2);
  std::printf("peak memory of the run (ru_maxrss): %ld kB\n", PeakKb());
  return 0;
}
