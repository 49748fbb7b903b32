// PRO numbers over a TRUCK table of a long history (the host keeps no index
// on it, so it is walked in record order): the proposal, check and commit of
// one order, in milliseconds, for an order that opens a new PRO number (every
// walk goes through the whole table), one whose PRO number is the table's
// first row (its lane is found only there), and one whose PRO number is the
// newest (its first row is the table's last).
//   pro_numbers_bench [--rows=N] [google benchmark flags]
#include "bench_support.h"
#include "rules/pro_numbers.h"
#include "rules/validation_errors.h"
#include "shipments/shipment.h"

namespace {

namespace fs = std::filesystem;

long gRows = 100000;
std::string gDir;
std::unique_ptr<TSystemSettings> gSettings;

void BuildHost() {
  bench::MakeRoot();
  gDir = bench::BuildFixture("freight/host", "host");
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
      bench::Fail("cannot append TRUCK row " + std::to_string(n));
  }
  const bool ok = d4appendBlank(t) == 0 && replace(t, "TRUCK_NO", "9310300123400030") &&
                  replace(t, "SHIPPER_ID", "SH1") && replace(t, "CUR_CODE", "CAD") && replace(t, "B_CODE", "BRK1");
  d4close(t);
  if (!ok) bench::Fail("cannot append the recent PRO number");
}

// Proposal, check and commit of a parcel of SH1 in currency through broker
// (shipped to shipTo, or nowhere yet).
void ProposeCheckCommit(const char *currency, const char *broker, const char *shipTo) {
  TShipment s;
  s.CARRIER = 1;
  s.ShipperParty.ShipperId = "SH1";
  s.NRV_ACCTNO = "1234";
  s.curr_type = currency;
  s.cst_broker = broker;
  s.ShipToParty.Country = shipTo;
  ProposePRONumber(s);
  ValidationErrors errors;
  CheckPRONumber(s, errors);
  std::string error;
  if (!errors.Empty() || !CommitPRONumber(s, true, &error))
    bench::Fail("the PRO road failed: " + errors.First() + error);
  benchmark::DoNotOptimize(s.TRUCK_NO);
}

void ProRoad(benchmark::State &state, const char *currency) {
  for (auto _ : state) ProposeCheckCommit(currency, "BRK1", "US");
}

void BM_NewestPro(benchmark::State &state) { ProRoad(state, "CAD"); }
void BM_RowOnePro(benchmark::State &state) { ProRoad(state, "USD"); }
// Each iteration's currency is new, so each opens a PRO number.
void BM_NewPro(benchmark::State &state) {
  static int n = 0;
  char currency[8];
  for (auto _ : state) {
    state.PauseTiming();
    std::snprintf(currency, sizeof currency, "%03d", n++ % 1000);
    state.ResumeTiming();
    ProposeCheckCommit(currency, "NEW", "");
  }
}

BENCHMARK(BM_RowOnePro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewestPro)->Unit(benchmark::kMillisecond);
// Last, so that the rows it opens come after the newest.
BENCHMARK(BM_NewPro)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char **argv) {
  bench::ProgramName() = "pro_numbers_bench";
  auto rest = bench::TakeOptions(argc, argv, {{"--rows=", &gRows}});
  CODE4 db = OpenData();
  CodeBaseHandle = db;
  BuildHost();
  gSettings = std::make_unique<TSystemSettings>(gDir + "\\TOLVARIN.INI", true);
  SystemSettings = gSettings.get();
  AddHistory();
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  SystemSettings = nullptr;
  gSettings.reset();
  CloseData(db);
  fs::remove_all(bench::gRoot);
  return 0;
}
