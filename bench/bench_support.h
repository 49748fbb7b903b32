#pragma once
// What the benchmarks share: hosts built from the text fixtures, a long
// shipment history, order files that pass the carrier's rules, one timed order
// pass, and the fresh-against-history ratio. A helper that cannot do its part
// ends the benchmark (a figure over a broken setup would mislead).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "orders/order_complete_steps.h"
#include "platform/host_path.h"
#include "platform/ini_file.h"
#include "platform/xbase/table_access.h"
#include "printing/print_dispatch.h"
#include "rating/rating_engines.h"
#include "ui/print_request.h"

extern char **environ;

namespace bench {

namespace fs = std::filesystem;

inline std::string &ProgramName() {
  static std::string name = "bench";
  return name;
}

[[noreturn]] inline void Fail(const std::string &what) {
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), what.c_str());
  std::exit(1);
}

// The history the benchmarks measure against, and their scratch folder.
inline long gHistory = 200000;
inline std::string gRoot;

inline fs::path Fixtures() { return fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures"; }

// gRoot: a fresh folder under /tmp named for the benchmark.
inline void MakeRoot() {
  std::string tmpl = "/tmp/" + ProgramName() + "_XXXXXX";
  if (!mkdtemp(tmpl.data())) Fail("no temporary folder");
  gRoot = tmpl;
}

// hostgen (built beside the benchmarks) turns a text fixture (a folder of
// tests/fixtures) into the folder name of gRoot; answers its path.
inline std::string BuildFixture(const std::string &fixture, const std::string &name) {
  const std::string dir = gRoot + "/" + name;
  fs::remove_all(dir);
  const fs::path hostgen = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "hostgen";
  std::string a0 = hostgen.string(), a1 = "build", a2 = (Fixtures() / fixture).string(), a3 = dir;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("hostgen build failed for " + dir);
  return dir;
}

// The data engine of the run, opened once.
inline CODE4 Engine() { return CodeBaseHandle ? CodeBaseHandle : (CodeBaseHandle = OpenData()); }

// gHistory shipments appended to SHIPMENT and PACKAGE through the engine
// itself (every tag kept current), and the shipment-id counter moved past them.
inline void AddShipmentHistory(const std::string &dir) {
  CODE4 db = Engine();
  DATA4 ship = mOpen(db, dir + "\\SHIPMENT", nullptr);
  DATA4 pkg = mOpen(db, dir + "\\PACKAGE", nullptr);
  if (!ship || !pkg) Fail("cannot open the shipment tables of " + dir);
  char text[32];
  for (long id = 1; id <= gHistory; ++id) {
    std::snprintf(text, sizeof text, "HIST-%07ld", id);
    if (!(d4appendBlank(ship) == 0 && ireplace(ship, "shipmentid", id) && replace(ship, "err_stat", " ") &&
          replace(ship, "reference0", text) && replace(ship, "shipper_id", "SH1") && d4appendBlank(pkg) == 0 &&
          ireplace(pkg, "SHIPMENTID", id) && ireplace(pkg, "PKG_NO", 1)))
      Fail("cannot append history row " + std::to_string(id));
  }
  d4close(ship);
  d4close(pkg);
  DATA4 counter = mOpen(db, dir + "\\SHIPNO", nullptr);
  if (!counter || d4top(counter) != 0 || !ireplace(counter, "SHIPMENTID", gHistory)) Fail("cannot move SHIPNO");
  d4close(counter);
}

// The files of a fixture that take(relative path) accepts, laid over dir.
template <class Take>
void LayFixture(const std::string &fixture, const std::string &dir, Take take) {
  const std::string layer = BuildFixture(fixture, "layer");
  for (const auto &entry : fs::recursive_directory_iterator(layer)) {
    const fs::path relative = fs::relative(entry.path(), layer);
    if (entry.is_regular_file() && take(relative)) {
      fs::create_directories((dir / relative).parent_path());
      fs::copy_file(entry.path(), dir / relative, fs::copy_options::overwrite_existing);
    }
  }
  fs::remove_all(layer);
}

// The host's customer table (every installation has one; the pass stamps the
// customers it ships to), from a fixture of two customers.
inline void AddCustomerTable(const std::string &dir) {
  LayFixture("printing/e2e", dir, [](const fs::path &) { return true; });
}

// The host "history" (with gHistory shipments) or "fresh", as build(name)
// builds it.
template <class Build>
std::string HostWithHistory(bool history, Build build) {
  const std::string dir = build(history ? "history" : "fresh");
  if (history) AddShipmentHistory(dir);
  return dir;
}

// Version-4 headers of prepaid domestic one-package orders to Toronto, billed
// to the shipper with both payer codes, weighing 1.25 to 20.25 lb: orders the
// carrier's rules accept.
inline void WriteParcelOrders(const std::string &path, long count) {
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < count; ++i) {
    std::string f[145];
    f[0] = "H", f[1] = "4", f[2] = "BENCH-" + std::to_string(i);
    const std::pair<int, std::string> values[] = {
        {4, "C" + std::to_string(i % 500)}, {5, "Receiver " + std::to_string(i % 500)}, {6, "Ann"},
        {7, "6135550100"}, {8, "1 Main St"}, {11, "CA"}, {12, "Toronto"}, {13, "M5V 2T6"}, {14, "ON"}, {15, "11"},
        {16, "P"}, {17, "1"}, {18, std::to_string(1 + i % 20) + ".25"}, {23, "PRE"}, {25, "Main Shipper"},
        {26, "4RT52X"}, {29, "1 Sussex Dr"}, {32, "CA"}, {33, "K1A 0B1"}, {34, "Ottawa"}, {35, "ON"}, {111, "0"},
        {141, "1"}, {142, "1"}};
    for (const auto &[pos, value] : values) f[pos - 1] = value;
    for (int n = 0; n < 145; ++n) out << (n ? "," : "") << f[n];
    out << "\r\n";
  }
  if (!out) Fail("cannot write " + path);
}

// The steps of a printed order that lie beyond the engines, as the program
// has them: dir becomes the program folder with the stand-in rating engines
// and printing libraries (built beside hostgen) linked into it, labels and
// the report printed through the print dispatcher on a thermal printer driven
// directly (the print journal in dir), and the tracking output written into
// dir/track. Set up before the settings object is made (the INI keys), then
// Start()ed after it.
class ProgramSteps {
 public:
  explicit ProgramSteps(const std::string &dir) : dir_(dir) {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
    for (const char *lib : {"Quenby.so", "Marlevo.so", "Tovik32A.so", "Vardel32F.so", "Jorin32A.so", "RLXPrn32.so"})
      fs::create_symlink(bin / lib, fs::path(dir) / lib);
    fs::create_directories(dir + "/track");
    platform::TIniFile ini(dir + "\\TOLVARIN.INI");
    std::vector<std::pair<std::string, std::string>> printers = {{"PackagePrinter", "Direct To Eltron"},
                                                                 {"ReportPrinter", "Direct To Eltron"}};
    for (const char *key : {"CommInvoicePrinter", "KeyentryPrinter", "IntlReturnsPrinter", "RLXPackagePrinter",
                            "ShipReceiptPrinter", "IDGDocumentPrinter"})
      printers.emplace_back(key, "<< none >>");
    bool ok = ini.WriteString("AutoImport", "TrackOut", "1") && ini.WriteString("AutoImport", "TrackOutPath", dir + "/track");
    for (const auto &[key, value] : printers) ok = ok && ini.WriteString("Printer Setup", key, value);
    if (!ok) Fail("cannot write the settings of " + dir);
    platform::SetProgramDirForTests(dir);
  }
  ~ProgramSteps() {
    OrderCompletionSteps().Print = ProgramCompletionSteps().Print;
    dispatch_.reset();
    CloseUSRating();
    CloseLTLRating();
    platform::SetProgramDirForTests("");
  }
  ProgramSteps(const ProgramSteps &) = delete;
  ProgramSteps &operator=(const ProgramSteps &) = delete;

  // With the settings object made: the rating engines started and the print
  // dispatcher installed as the print step.
  void Start() {
    StartUSRating(SystemSettings->RatingDir);
    StartLTLRating(SystemSettings->RatingDir);
    dispatch_ = std::make_unique<TPrintDispatch>();
    if (!dispatch_->AllLoaded()) Fail("the printing libraries did not load from " + dir_);
    TPrintDispatch *dispatch = dispatch_.get();
    OrderCompletionSteps().Print = [dispatch](const TPrintRequest &request) { ui::PrintRequest(*dispatch, request); };
  }

  // Lines of the print journal and of the tracking output so far.
  long PrintedLines() const { return Lines(dir_ + "/print-journal.txt"); }
  long TrackedLines() const { return Lines(dir_ + "/track/trackout.txt"); }

 private:
  static long Lines(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    long n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

  std::string dir_;
  std::unique_ptr<TPrintDispatch> dispatch_;
};

// An unattended, auto-printed pass over `orders` parcel orders dropped into
// dir/import, set up up to the point where only ProcessOrders is left to time.
// With everyStep, the orders are also printed, rated through the program's
// rating engines when they need them, and tracked (ProgramSteps).
class OrderPass {
 public:
  OrderPass(const std::string &dir, long orders, bool everyStep = false) : dir_(dir), orders_(orders) {
    fs::create_directories(dir + "/import");
    AddCustomerTable(dir);
    platform::TIniFile(dir + "\\TOLVARIN.INI").WriteString("AutoImport", "AutoPrint", "1");
    if (everyStep) steps_ = std::make_unique<ProgramSteps>(dir);
    settings_ = std::make_unique<TSystemSettings>(dir + "\\TOLVARIN.INI", true);
    SystemSettings = settings_.get();
    if (steps_) steps_->Start();
    WriteParcelOrders(dir + "/import/ORDER.TXT", orders);
    if (!order_.Open(3, dir + "\\import\\ORDER.TXT", true, "")) Fail("the order engine refused the run");
    order_.AutoPrint = true;
  }
  ~OrderPass() {
    steps_.reset();
    SystemSettings = nullptr;
  }
  OrderPass(const OrderPass &) = delete;
  OrderPass &operator=(const OrderPass &) = delete;

  void Run() { order_.ProcessOrders(); }
  long Processed() const { return processed_; }
  long Errors() const { return errors_; }

  // Every order taken without an error, and the order file consumed; with
  // every step, each order printed and its package tracked.
  void Check() const {
    if (processed_ != orders_ || errors_ != 0 || fs::exists(dir_ + "/import/ORDER.TXT"))
      Fail("the pass did not take every order: " + std::to_string(processed_) + " processed, " +
           std::to_string(errors_) + " errors");
    if (steps_ && (steps_->PrintedLines() < orders_ || steps_->TrackedLines() != orders_))
      Fail("the pass printed " + std::to_string(steps_->PrintedLines()) + " journal lines and tracked " +
           std::to_string(steps_->TrackedLines()) + " packages of " + std::to_string(orders_) + " orders");
  }

 private:
  std::string dir_;
  long orders_;
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;
  std::unique_ptr<ProgramSteps> steps_;
  std::unique_ptr<TSystemSettings> settings_;
  TOrder order_{&processed_, &errors_, &stop_};
};

// Counters of a run over `units` items ("orders" and "us_per_order" for the
// unit "order"), fresh or over `history` shipments.
inline void SetRunCounters(benchmark::State &state, const char *unit, long units, long history) {
  state.counters[std::string(unit) + "s"] = static_cast<double>(units);
  state.counters["history"] = static_cast<double>(history);
  state.counters[std::string("us_per_") + unit] =
      benchmark::Counter(static_cast<double>(units) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// Keeps the microseconds per item of the fresh run and of the run over a
// history (told apart by the "history" counter) for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(long units, double goal) : units_(units), goal_(goal) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const bool history = run.counters.count("history") && run.counters.at("history").value > 0;
      perItemUs_[history ? 1 : 0] = run.GetAdjustedRealTime() * 1000.0 / static_cast<double>(units_);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio(const char *unit, long history) const {
    if (perItemUs_[0] > 0 && perItemUs_[1] > 0)
      std::printf("per %s: %.1f us fresh, %.1f us with %ld shipments of history; ratio %.2f (goal <= %.1f)\n", unit,
                  perItemUs_[0], perItemUs_[1], history, perItemUs_[1] / perItemUs_[0], goal_);
  }

 private:
  long units_;
  double goal_;
  double perItemUs_[2] = {0, 0};  // fresh, with history
};

// Takes the benchmark's own --name=N options out of the arguments into their
// numbers; answers the rest (the program name first) for Google Benchmark.
inline std::vector<char *> TakeOptions(int argc, char **argv,
                                       std::initializer_list<std::pair<const char *, long *>> options) {
  std::vector<char *> rest;
  for (int i = 0; i < argc; ++i) {
    bool taken = false;
    for (const auto &[name, value] : options)
      if (i > 0 && std::strncmp(argv[i], name, std::strlen(name)) == 0) {
        *value = std::atol(argv[i] + std::strlen(name));
        taken = true;
      }
    if (!taken) rest.push_back(argv[i]);
  }
  return rest;
}

// main of a benchmark fresh against history: --<unit>s=N and --history=N,
// the Google Benchmark flags, then the ratio beside its goal.
inline void RunWithRatio(int argc, char **argv, const char *program, const char *unit, long *units,
                         double goal = 1.5) {
  ProgramName() = program;
  const std::string option = std::string("--") + unit + "s=";
  std::vector<char *> rest = TakeOptions(argc, argv, {{option.c_str(), units}, {"--history=", &gHistory}});
  MakeRoot();
  Engine();
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  RatioReporter reporter(*units, goal);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatio(unit, gHistory);
  fs::remove_all(gRoot);
}

}  // namespace bench
