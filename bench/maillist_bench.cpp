// A mailing-list run over a 10,000-line MLS file, auto-printed, into a fresh
// installation and into one whose SHIPMENT and PACKAGE tables already hold
// 200,000 shipments: time per record and the ratio of the two (the cost of a
// record must not grow with the host's history; goal at most 1.5).
//   maillist_bench [--records=N] [--history=N] [google benchmark flags]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_history.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/maillist.h"
#include "platform/ini_file.h"
#include "shipments/shipment_persistence.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

long gRecords = 10000;
long gHistory = 200000;
std::string gRoot;
double gPerRecordUs[2] = {0, 0};  // fresh, with history

fs::path Hostgen() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "hostgen"; }
fs::path Fixtures() { return fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures"; }

void Fail(const std::string &what) {
  std::fprintf(stderr, "maillist_bench: %s\n", what.c_str());
  std::exit(1);
}

void Hostgen(const fs::path &fixture, const std::string &dir) {
  std::string a0 = Hostgen().string(), a1 = "build", a2 = fixture.string(), a3 = dir;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("hostgen build failed for " + dir);
}

// The shipment tables with the mailing-list tables laid over them, and a
// domestic one-package default shipment as template 50.
std::string BuildHost(const std::string &name) {
  const std::string dir = gRoot + "/" + name;
  fs::remove_all(dir);
  Hostgen(Fixtures() / "persist" / "host", dir);
  Hostgen(Fixtures() / "maillist" / "host", dir + "-overlay");
  fs::copy(dir + "-overlay", dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove_all(dir + "-overlay");
  fs::copy_file(dir + "/DEFAULT.DBF", dir + "/DEFAULT.SHP");
  return dir;
}

void SaveDefault(const std::string &dir) {
  TNACBShipment s;
  s.CARRIER = 0;
  s.srv_lvl = "11";
  s.bill_opt = "P/P";
  s.pkg_count = 1;
  s.shipmentid = 50;
  s.ShipperParty.ShipperId = "SH1";
  s.ShipperParty.Country = "CA";
  s.ShipToParty.Country = "CA";
  auto p = std::make_unique<TPackage>();
  p->SHIPMENTID = 50;
  p->WGT = 2;
  s.AddPackage(std::move(p));
  if (!SaveShipment(s, dir + "\\", "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV")) Fail("cannot save the default");
}

void WriteList(const std::string &path) {
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < gRecords; ++i)
    out << "M,4,C" << i % 500 << ",A" << i % 500 << ",Receiver " << i % 500
        << ",Ann,6135550100,,1 Main St,,,M5V 2T6,Toronto,ON,,,,,,,,,,,,,,,P/P,CA,11,,,,,,,,,,,,,,,REF-" << i
        << ",\r\n";
}

void BM_MailList(benchmark::State &state) {
  const bool history = state.range(0) != 0;
  CODE4 db = CodeBaseHandle ? CodeBaseHandle : (CodeBaseHandle = OpenData());
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = BuildHost(history ? "history" : "fresh");
    if (history && !AddShipmentHistory(db, dir, gHistory)) Fail("cannot write the history of " + dir);
    {
      platform::TIniFile ini(dir + "\\TOLVARIN.INI");
      ini.WriteString("System Directories", "Data", dir + "/");
      ini.WriteString("System Directories", "Rating", dir + "/ZNRT");
      ini.WriteString("System Settings", "Use Mail List Ref Opt", "1");
    }
    auto settings = std::make_unique<TSystemSettings>(dir + "\\TOLVARIN.INI", true);
    SystemSettings = settings.get();
    SaveDefault(dir);
    WriteList(dir + "/list.MLS");
    int32_t processed = 0, errors = 0, stop = 0;
    TMailList list(&processed, &errors, &stop);
    list.AutoPrint = true;
    state.ResumeTiming();

    list.Run(true, dir + "\\list.MLS", dir + "\\DEFAULT.SHP");

    state.PauseTiming();
    if (processed != gRecords || errors != 0)
      Fail("the run did not take every record: " + std::to_string(processed) + " processed, " +
           std::to_string(errors) + " errors");
    SystemSettings = nullptr;
    settings.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(gRecords);
  state.counters["history"] = history ? static_cast<double>(gHistory) : 0;
  state.counters["us_per_record"] =
      benchmark::Counter(static_cast<double>(gRecords) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// Iteration time in microseconds per record, kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const bool history = run.counters.count("history") && run.counters.at("history").value > 0;
      gPerRecordUs[history ? 1 : 0] = run.GetAdjustedRealTime() * 1000.0 / static_cast<double>(gRecords);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_MailList)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  std::vector<char *> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = std::atol(argv[i] + 10);
    else if (std::strncmp(argv[i], "--history=", 10) == 0) gHistory = std::atol(argv[i] + 10);
    else rest.push_back(argv[i]);
  }
  char tmpl[] = "/tmp/maillist_bench_XXXXXX";
  if (!mkdtemp(tmpl)) Fail("no temporary folder");
  gRoot = tmpl;
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (gPerRecordUs[0] > 0 && gPerRecordUs[1] > 0)
    std::printf("per record: %.1f us fresh, %.1f us with %ld shipments of history; ratio %.2f (goal <= 1.5)\n",
                gPerRecordUs[0], gPerRecordUs[1], gHistory, gPerRecordUs[1] / gPerRecordUs[0]);
  fs::remove_all(gRoot);
  return 0;
}
