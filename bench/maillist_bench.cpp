// A mailing-list run over a 10,000-line MLS file, auto-printed, into a fresh
// installation and into one whose SHIPMENT and PACKAGE tables already hold
// 200,000 shipments: time per record and the ratio of the two (the cost of a
// record must not grow with the host's history; goal at most 1.5). With
// --children=1 every record is a consolidation child to Buffalo: the first
// opens the port's consolidation and every later one joins it.
//   maillist_bench [--records=N] [--history=N] [--children=1] [google benchmark flags]
#include "bench_support.h"
#include "orders/maillist.h"
#include "shipments/shipment_persistence.h"

namespace {

namespace fs = std::filesystem;

long gRecords = 10000;
long gChildren = 0;

// The zip table of the zone charts, with the express service reaching
// Buffalo, for the consolidation children.
void AddExpressToBuffalo(const std::string &dir) {
  bench::LayFixture("zones", dir, [](const fs::path &file) { return file.stem() == "USZIP"; });
  DATA4 zips = mOpen(bench::Engine(), dir + "\\ZNRT\\USZIP", nullptr);
  if (!zips || d4appendBlank(zips) != 0 || !replace(zips, "ZIP_CODE", "14201") || !replace(zips, "STATE_CODE", "NY") ||
      !replace(zips, "XPR", "T"))
    bench::Fail("cannot add Buffalo to the zip table of " + dir);
  d4close(zips);
}

// The complete installation (its reference tables as the rules need them)
// with the default-shipment tables and the mailing-list customers, and a
// domestic one-package default shipment as template 50.
std::string BuildHost(const std::string &name) {
  const std::string dir = bench::BuildFixture("complete/host", name);
  bench::LayFixture("persist/host", dir, [](const fs::path &file) { return file.stem().string().rfind("DEF", 0) == 0; });
  bench::LayFixture("maillist/host", dir, [](const fs::path &file) { return *file.begin() != "ZNRT"; });
  fs::copy_file(dir + "/DEFAULT.DBF", dir + "/DEFAULT.SHP");
  if (gChildren) AddExpressToBuffalo(dir);
  return dir;
}

// The installation's own shipper, as the rules want a party named in full.
void FillMainShipper(TShipperInfo &party) {
  party.ShipperId = "SH1";
  party.Account = "4RT52X";
  party.Name = "MAIN SHIPPER";
  party.SetAddress(1, "1 SUSSEX DR");
  party.SetPostalCode("K1A0B1");
  party.City = "OTTAWA";
  party.Province = "ON";
  party.Country = "CA";
  party.Contact = "SAM";
  party.Phone = "6135550199";
}

// Prepaid, billed to the shipper with both payer codes: a default that the
// carrier's rules accept.
void SaveDefault(const std::string &dir) {
  TNACBShipment s;
  s.CARRIER = 0;
  s.srv_lvl = "11";
  s.bill_opt = "P/P";
  s.BILL_FRT = 1;
  s.BILL_DT = 1;
  s.pkg_count = 1;
  s.shipmentid = 50;
  FillMainShipper(s.ShipperParty);
  FillMainShipper(s.BillToParty);
  s.BillToParty.ShipperId.clear();
  s.ShipToParty.Country = "CA";
  if (gChildren) {
    // What the carrier's rules want of a child: customs texts and a duties payer.
    s.RLX = 1;
    s.srv_lvl = "01";
    s.customs_d = "PRINTED BOOKS";
    s.invoice_no = "INV-1";
    s.curr_type = "CAD";
    s.DutyPayerParty = s.BillToParty;
  }
  auto p = std::make_unique<TPackage>();
  p->SHIPMENTID = 50;
  p->WGT = 2;
  s.AddPackage(std::move(p));
  if (!SaveShipment(s, dir + "\\", "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV")) bench::Fail("cannot save the default");
}

// Customers in Toronto, or consolidation children in Buffalo with an
// importer of their own as sold-to.
void WriteList(const std::string &path) {
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < gRecords; ++i) {
    const std::string c = std::to_string(i % 500);
    const std::string destination = gChildren ? "14201,Buffalo,NY" : "M5V 2T6,Toronto,ON";
    const std::string soldTo = gChildren ? "S" + c + ",IMP" + c + ",Sold " + c + ",,,,1 Sold St,,,14202,Buffalo,NY,"
                                         : std::string(12, ',');
    out << "M,4,C" << c << ",A" << c << ",Receiver " << c << ",Ann,6135550100,,1 Main St,,," << destination << ",,"
        << soldTo << ",P/P," << (gChildren ? "US,01" : "CA,11") << std::string(13, ',') << ",REF-" << i << ",\r\n";
  }
}

// Consolidations recorded in CONSOL.
long Consolidations(const std::string &dir) {
  DATA4 consol = mOpen(bench::Engine(), dir + "\\CONSOL", nullptr);
  long n = 0;
  for (int rc = d4top(consol); rc == r4success; rc = d4skip(consol, 1)) ++n;
  d4close(consol);
  return n;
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
    if (gChildren && Consolidations(dir) != 1) bench::Fail("the children did not join one consolidation");
    SystemSettings = nullptr;
    settings.reset();
    state.ResumeTiming();
  }
  bench::SetRunCounters(state, "record", gRecords, history ? bench::gHistory : 0);
}

}  // namespace

BENCHMARK(BM_MailList)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  std::vector<char *> args = bench::TakeOptions(argc, argv, {{"--children=", &gChildren}});
  bench::RunWithRatio(static_cast<int>(args.size()), args.data(), "maillist_bench", "record", &gRecords);
  return 0;
}
