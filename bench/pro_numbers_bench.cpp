// PRO numbers over a TRUCK table of a long history (the host keeps no index
// on it, so it is walked from its last row back): the proposal, check and
// commit of a shipment whose PRO number was opened lately, of one whose PRO
// number is the table's first row, and of one that opens a new PRO number.
//   pro_numbers_bench [--rows=N] [google benchmark flags]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/ini_file.h"
#include "platform/xbase/table_access.h"
#include "rules/pro_numbers.h"
#include "rules/validation_errors.h"
#include "shipments/shipment.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

long gRows = 100000;
std::string gDir;
std::unique_ptr<TSystemSettings> gSettings;

void Fail(const std::string &what) {
  std::fprintf(stderr, "pro_numbers_bench: %s\n", what.c_str());
  std::exit(1);
}

void BuildHost() {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  gDir = (fs::temp_directory_path() / ("pro-bench-" + std::to_string(getpid()))).string();
  fs::remove_all(gDir);
  std::string a0 = (self.parent_path().parent_path() / "bin" / "hostgen").string(), a1 = "build",
              a2 = (fs::path(__FILE__).parent_path().parent_path() / "tests/fixtures/freight/host").string(), a3 = gDir;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("hostgen build failed for " + gDir);
  platform::TIniFile ini(gDir + "/TOLVARIN.INI");
  ini.WriteString("System Directories", "Data", gDir + "/");
  ini.WriteString("System Directories", "Rating", gDir + "/ZNRT");
}

// Other shippers' PRO numbers, then one lately opened for SH1, BRK1 in CAD.
void AddHistory() {
  DATA4 t = mOpen(CodeBaseHandle, gDir + "\\TRUCK", nullptr);
  char pro[32];
  for (long n = 1; n <= gRows; ++n) {
    std::snprintf(pro, sizeof pro, "93103000999%05ld", n % 100000);
    if (d4appendBlank(t) != 0 || !replace(t, "TRUCK_NO", pro) || !replace(t, "SHIPPER_ID", "OTHER") ||
        !replace(t, "CUR_CODE", "USD") || !replace(t, "B_CODE", "BRK1"))
      Fail("cannot append TRUCK row " + std::to_string(n));
  }
  const bool ok = d4appendBlank(t) == 0 && replace(t, "TRUCK_NO", "9310300123400030") &&
                  replace(t, "SHIPPER_ID", "SH1") && replace(t, "CUR_CODE", "CAD") && replace(t, "B_CODE", "BRK1");
  d4close(t);
  if (!ok) Fail("cannot append the recent PRO number");
}

// Proposal, check and commit of a parcel of SH1 with broker BRK1.
void ProRoad(benchmark::State &state, const char *currency) {
  for (auto _ : state) {
    TShipment s;
    s.CARRIER = 1;
    s.ShipperParty.ShipperId = "SH1";
    s.NRV_ACCTNO = "1234";
    s.curr_type = currency;
    s.cst_broker = "BRK1";
    s.ShipToParty.Country = "US";
    ProposePRONumber(s);
    ValidationErrors errors;
    CheckPRONumber(s, errors);
    std::string error;
    if (!errors.Empty() || !CommitPRONumber(s, true, &error)) Fail("the PRO road failed: " + errors.First() + error);
    benchmark::DoNotOptimize(s.TRUCK_NO);
  }
}

void BM_RecentPro(benchmark::State &state) { ProRoad(state, "CAD"); }
void BM_FirstRowPro(benchmark::State &state) { ProRoad(state, "USD"); }
// Each iteration's currency is new, so each opens a PRO number.
void BM_NewPro(benchmark::State &state) {
  static int n = 0;
  char currency[8];
  for (auto _ : state) {
    state.PauseTiming();
    std::snprintf(currency, sizeof currency, "%03d", n++ % 1000);
    state.ResumeTiming();
    TShipment s;
    s.CARRIER = 1;
    s.ShipperParty.ShipperId = "SH1";
    s.NRV_ACCTNO = "1234";
    s.curr_type = currency;
    s.cst_broker = "NEW";
    ProposePRONumber(s);
    ValidationErrors errors;
    CheckPRONumber(s, errors);
    if (!errors.Empty() || !CommitPRONumber(s, true)) Fail("a new PRO number failed: " + errors.First());
  }
}

BENCHMARK(BM_RecentPro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstRowPro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewPro)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--rows=", 7) == 0) gRows = std::atol(argv[i] + 7);
  CODE4 db = OpenData();
  CodeBaseHandle = db;
  BuildHost();
  gSettings = std::make_unique<TSystemSettings>(gDir + "\\TOLVARIN.INI", true);
  SystemSettings = gSettings.get();
  AddHistory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  SystemSettings = nullptr;
  gSettings.reset();
  CloseData(db);
  fs::remove_all(gDir);
  return 0;
}
