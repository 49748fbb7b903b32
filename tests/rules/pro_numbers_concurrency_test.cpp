// Four processes propose, check and commit PRO numbers in one installation at
// once, as four workstations do.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "freight_test_host.h"
#include "platform/xbase/xbase_admin.h"
#include "rules/pro_numbers.h"
#include "rules/validation_errors.h"
#include "shipments/shipment.h"

namespace {

class ProNumbersConcurrency : public freight_test::FreightHost {};

TEST_F(ProNumbersConcurrency, FourProcessesMakeNoFalseErrorAndNeverDrawANumberTwice) {
  constexpr int kProcesses = 4;
  constexpr int kShipments = 100;
  constexpr size_t kFixtureRows = 5;
  // Generous, so that a slow machine never fails a commit for want of patience.
  xbase::SetLockWaitMs(20000);
  // All four start together, so that their commits interleave.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int n = 0; n < kProcesses; ++n) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      char go;
      (void)!read(start[0], &go, 1);
      std::ofstream out(dir + "/commits-" + std::to_string(n) + ".txt");
      for (int i = 0; i < kShipments; ++i) {
        // A new broker every shipment, in two currencies: each lane is opened
        // by two processes at once while the other two open another, so that
        // most proposals are of a new PRO whose number another lane may take.
        TShipment s;
        s.CARRIER = 2;
        s.ShipperParty.ShipperId = "SH1";
        s.NRV_ACCTNO = "1234";
        s.curr_type = n % 2 ? "USD" : "CAD";
        s.cst_broker = "LANE" + std::to_string(i);
        s.ShipToParty.Country = "US";
        ProposePRONumber(s);
        ValidationErrors check;
        std::string error;
        if (CheckPRONumber(s, check))
          out << "error " << check.First() << "\n";
        else if (CommitPRONumber(s, true, &error))
          out << s.TRUCK_NO << " " << s.LTL_NO << " " << s.curr_type << " " << s.cst_broker << "\n";
        else
          out << "error " << error << "\n";
      }
      out.close();
      _exit(0);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);  // end of file: every child reads it at once
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  xbase::SetLockWaitMs(2000);

  struct Commit {
    std::string pro, ltl, currency, broker;
  };
  std::vector<Commit> commits;
  std::vector<std::string> errors;
  for (int n = 0; n < kProcesses; ++n) {
    std::ifstream in(dir + "/commits-" + std::to_string(n) + ".txt");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("error ", 0) == 0) {
        errors.push_back(line);
        continue;
      }
      std::istringstream fields(line);
      Commit c;
      fields >> c.pro >> c.ltl >> c.currency >> c.broker;
      commits.push_back(c);
    }
  }
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(commits.size(), size_t{kProcesses * kShipments});

  // Every row whole; every PRO number on one row only, so on one lane.
  const std::vector<std::string> rows = TruckRows();
  ASSERT_GE(rows.size(), kFixtureRows + kShipments);
  std::map<std::string, std::string> laneOfPro;
  for (size_t i = kFixtureRows; i < rows.size(); ++i) {
    const std::vector<std::string> f = freight_test::RowFields(rows[i]);
    ASSERT_EQ(f.size(), 6u) << rows[i];
    EXPECT_EQ(f[1], "SH1") << rows[i];
    EXPECT_TRUE(!f[0].empty() && !f[2].empty() && !f[3].empty() && !f[5].empty()) << "a row not whole: " << rows[i];
    EXPECT_TRUE(f[4] == "0" || f[4] == "1") << rows[i];
    EXPECT_TRUE(laneOfPro.emplace(f[0], f[2] + " " + f[3]).second) << "a PRO number on two rows: " << f[0];
  }
  // Each shipment travels under a row of its own currency and broker.
  std::set<std::string> drawn;
  for (const auto &[pro, lane] : laneOfPro) drawn.insert(pro);
  for (const Commit &c : commits) {
    ASSERT_TRUE(laneOfPro.count(c.pro)) << "no row for " << c.pro;
    EXPECT_EQ(laneOfPro[c.pro], c.currency + " " + c.broker) << c.pro;
    EXPECT_TRUE(drawn.insert(c.ltl).second) << "a number drawn twice: " << c.ltl;
  }
  // The draws are exactly the counter's steps: 42 up to the value it ends at.
  const int32_t last = BolCounter();
  EXPECT_EQ(drawn.size(), size_t(last - 41));
  EXPECT_EQ(*drawn.begin(), "9310300123400042");
  EXPECT_EQ(*drawn.rbegin(), "93103001234" + std::string(5 - std::to_string(last).size(), '0') + std::to_string(last));
}

}  // namespace
