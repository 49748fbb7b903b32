// The order pass with the carrier's rules on: an unattended, auto-printed pass
// over orders that pass every rule, into a fresh installation and into one
// whose SHIPMENT and PACKAGE tables already hold a long history; time per
// order, the ratio of the two (goal at most 1.5), and the time of the rules
// alone per shipment.
//   validation_bench [--orders=N] [--history=N]
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "orders/order_complete_steps.h"
#include "platform/ini_file.h"
#include "platform/xbase/table_access.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long gOrders = 5000;
long gHistory = 200000;
std::string gRoot;
double gRulesUs = 0;  // inside the validation step, summed over the pass

[[noreturn]] void Fail(const std::string &what) {
  std::fprintf(stderr, "validation_bench: %s\n", what.c_str());
  std::exit(1);
}

std::string BuildHost(const std::string &name) {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "hostgen";
  const fs::path fixture = fs::path(__FILE__).parent_path().parent_path() / "tests/fixtures/complete/host";
  const std::string dir = gRoot + "/" + name;
  std::string a0 = bin.string(), a1 = "build", a2 = fixture.string(), a3 = dir;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("hostgen build failed for " + dir);
  fs::create_directories(dir + "/import");
  return dir;
}

void AddHistory(const std::string &dir) {
  DATA4 ship = mOpen(CodeBaseHandle, dir + "\\SHIPMENT", nullptr);
  DATA4 pkg = mOpen(CodeBaseHandle, dir + "\\PACKAGE", nullptr);
  char text[32];
  for (long id = 1; id <= gHistory; ++id) {
    std::snprintf(text, sizeof text, "HIST-%07ld", id);
    if (!(d4appendBlank(ship) == 0 && ireplace(ship, "shipmentid", id) && replace(ship, "reference0", text) &&
          d4appendBlank(pkg) == 0 && ireplace(pkg, "SHIPMENTID", id) && ireplace(pkg, "PKG_NO", 1)))
      Fail("cannot append history row " + std::to_string(id));
  }
  d4close(ship);
  d4close(pkg);
  DATA4 counter = mOpen(CodeBaseHandle, dir + "\\SHIPNO", nullptr);
  if (d4top(counter) != 0 || !ireplace(counter, "SHIPMENTID", gHistory)) Fail("cannot move SHIPNO");
  d4close(counter);
}

// Version-4 headers of prepaid domestic orders billed to the shipper.
void WriteOrders(const std::string &path) {
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < gOrders; ++i) {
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
}

// Microseconds per order of one pass.
double RunPass(bool history) {
  const std::string dir = BuildHost(history ? "history" : "fresh");
  if (history) AddHistory(dir);
  platform::TIniFile(dir + "\\TOLVARIN.INI").WriteString("AutoImport", "AutoPrint", "1");
  auto settings = std::make_unique<TSystemSettings>(dir + "\\TOLVARIN.INI", true);
  SystemSettings = settings.get();
  WriteOrders(dir + "/import/ORDER.TXT");
  int32_t processed = 0, errors = 0, stop = 0;
  TOrder order(&processed, &errors, &stop);
  if (!order.Open(3, dir + "\\import\\ORDER.TXT", true, "")) Fail("the order engine refused the run");
  order.AutoPrint = true;
  gRulesUs = 0;
  const auto start = Clock::now();
  order.ProcessOrders();
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  if (processed != gOrders || errors != 0)
    Fail(std::to_string(processed) + " processed, " + std::to_string(errors) + " errors: not every order passed");
  SystemSettings = nullptr;
  return us / static_cast<double>(gOrders);
}

}  // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--orders=", 9) == 0) gOrders = std::atol(argv[i] + 9);
    if (std::strncmp(argv[i], "--history=", 10) == 0) gHistory = std::atol(argv[i] + 10);
  }
  char tmpl[] = "/tmp/validation_bench_XXXXXX";
  if (!mkdtemp(tmpl)) Fail("no temporary folder");
  gRoot = tmpl;
  CodeBaseHandle = OpenData();
  // The rules' own share of the time, measured around the step.
  TOrderCompletionSteps &steps = OrderCompletionSteps();
  const auto rules = steps.ValidateParcel;
  steps.ValidateParcel = [rules](TShipment &s, TRuleMessages &m) {
    const auto start = Clock::now();
    rules(s, m);
    gRulesUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };
  const double fresh = RunPass(false);
  const double freshRules = gRulesUs / static_cast<double>(gOrders);
  const double history = RunPass(true);
  const double historyRules = gRulesUs / static_cast<double>(gOrders);
  std::printf("%ld orders: %.1f us per order fresh (rules %.1f us), %.1f us with %ld shipments of history "
              "(rules %.1f us); ratio %.2f (goal <= 1.5)\n",
              gOrders, fresh, freshRules, history, gHistory, historyRules, history / fresh);
  fs::remove_all(gRoot);
  return 0;
}
