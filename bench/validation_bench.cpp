// The order pass with the carrier's rules on: an unattended, auto-printed pass
// over orders that pass every rule, into a fresh installation and into one
// whose SHIPMENT and PACKAGE tables already hold a long history; time per
// order, the ratio of the two (goal at most 1.5), and the time of the rules
// alone per shipment.
//   validation_bench [--orders=N] [--history=N]
#include <chrono>

#include "bench_support.h"
#include "orders/order_complete_steps.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long gOrders = 5000;
double gRulesUs = 0;  // inside the validation step, summed over the pass

// Microseconds per order of one pass.
double RunPass(bool history) {
  const std::string dir =
      bench::HostWithHistory(history, [](const std::string &name) { return bench::BuildFixture("complete/host", name); });
  bench::OrderPass pass(dir, gOrders);
  gRulesUs = 0;
  const auto start = Clock::now();
  pass.Run();
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  pass.Check();
  return us / static_cast<double>(gOrders);
}

}  // namespace

int main(int argc, char **argv) {
  bench::ProgramName() = "validation_bench";
  bench::TakeOptions(argc, argv, {{"--orders=", &gOrders}, {"--history=", &bench::gHistory}});
  bench::MakeRoot();
  bench::Engine();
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
              gOrders, fresh, freshRules, history, bench::gHistory, historyRules, history / fresh);
  fs::remove_all(bench::gRoot);
  return 0;
}
