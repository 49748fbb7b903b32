// A mailing-list run over a 10,000-line MLS file, auto-printed, into a fresh
// installation and into one whose SHIPMENT and PACKAGE tables already hold
// 200,000 shipments: time per record and the ratio of the two (the cost of a
// record must not grow with the host's history; goal at most 1.5).
//   maillist_bench [--records=N] [--history=N] [google benchmark flags]
#include "bench_support.h"
#include "orders/maillist.h"
#include "shipments/shipment_persistence.h"

namespace {

namespace fs = std::filesystem;

long gRecords = 10000;

// The shipment tables with the mailing-list tables laid over them, and a
// domestic one-package default shipment as template 50.
std::string BuildHost(const std::string &name) {
  const std::string dir = bench::BuildFixture("persist/host", name);
  const std::string overlay = bench::BuildFixture("maillist/host", name + "-overlay");
  fs::copy(overlay, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove_all(overlay);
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
  if (!SaveShipment(s, dir + "\\", "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV")) bench::Fail("cannot save the default");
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
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = bench::HostWithHistory(history, BuildHost);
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
      bench::Fail("the run did not take every record: " + std::to_string(processed) + " processed, " +
           std::to_string(errors) + " errors");
    SystemSettings = nullptr;
    settings.reset();
    state.ResumeTiming();
  }
  bench::SetRunCounters(state, "records", gRecords, history ? bench::gHistory : 0);
}

}  // namespace

BENCHMARK(BM_MailList)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  bench::RunWithRatio(argc, argv, "maillist_bench", "record", &gRecords);
  return 0;
}
