// Four processes draw from the same counters at once.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/xbase/xbase_admin.h"
#include "shipments/numbering.h"
#include "shipments/shipment_persistence_test_host.h"

namespace {

class NumberingConcurrency : public persist_test::HostTest {};

TEST_F(NumberingConcurrency, FourProcessesDrawDistinctNumbers) {
  constexpr int kProcesses = 4;
  constexpr int kDraws = 500;
  // Generous, so that a slow machine never fails a draw for want of patience.
  xbase::SetLockWaitMs(20000);
  std::vector<pid_t> children;
  for (int n = 0; n < kProcesses; ++n) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::ofstream out(dir + "/draws-" + std::to_string(n) + ".txt");
      for (int i = 0; i < kDraws; ++i) {
        std::string error;
        out << "id " << NextShipmentID(&error) << "\n";
        out << "serial " << NextTrackingSerial(&error) << "\n";
        if (!error.empty()) out << "error " << error << "\n";
      }
      out.close();
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  xbase::SetLockWaitMs(2000);

  std::set<int> ids;
  std::set<std::string> serials;
  std::vector<std::string> errors;
  for (int n = 0; n < kProcesses; ++n) {
    std::ifstream in(dir + "/draws-" + std::to_string(n) + ".txt");
    std::string kind, value;
    while (in >> kind && std::getline(in >> std::ws, value)) {
      if (kind == "id") ids.insert(std::stoi(value));
      if (kind == "serial") serials.insert(value);
      if (kind == "error") errors.push_back(value);
    }
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(ids.size(), size_t{kProcesses * kDraws});
  EXPECT_EQ(serials.size(), size_t{kProcesses * kDraws});
  EXPECT_EQ(ids.count(0), 0u);
  EXPECT_EQ(serials.count(""), 0u);
  // The fixture's counters stood at 41: every draw is one step, but for the
  // nine ids its SHIPMENT table holds already (500 to 503, 600 to 604).
  for (int saved : {500, 501, 502, 503, 600, 601, 602, 603, 604}) EXPECT_EQ(ids.count(saved), 0u) << saved;
  EXPECT_EQ(*ids.begin(), 42);
  EXPECT_EQ(*ids.rbegin(), 41 + kProcesses * kDraws + 9);
  EXPECT_EQ(NextShipmentID(), 41 + kProcesses * kDraws + 9 + 1);
  EXPECT_EQ(NextTrackingSerial(), "0002042");
  EXPECT_EQ(*serials.begin(), "0000042");
  EXPECT_EQ(*serials.rbegin(), "0002041");
}

}  // namespace
