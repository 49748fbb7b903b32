// Faults of one order and refusals of the installation in an order-file pass
// on real tables: a value its column cannot hold is an error shipment of that
// order alone, saved once with the ids it drew; a counter locked by another
// program past the wait keeps the order, and those after it, in the file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "order_intake_host.h"
#include "platform/xbase/xbase_admin.h"

namespace {

using ordertest::ParcelOrderHeader;
using Intake = intaketest::IntakeTest;

TEST_F(Intake, AValueItsColumnCannotHoldIsAnErrorShipmentOfItsOrderAlone) {
  const struct {
    const char *what;
    std::vector<ordertest::OrderField> fields;
    const char *said;  // in the error shipment's err_code
  } cases[] = {
      {"a courier code of 210", {{111, "210"}}, "CARRIER 210 does not fit its column (N 2)"},
      {"a weight of 1e9", {{18, "1000000000"}}, "1000000000 does not fit its column"},
      {"a declared value of 1e12", {{37, "1000000000000"}}, "DECL_VAL 1000000000000 does not fit its column (N 10.2)"},
      {"a C.O.D. amount shifted by a missing comma", {{39, "6175550100"}}, "COD_AMT 6175550100 does not fit its column"},
      {"the dimensional weight of 2000 x 2000 x 2000 in", {{19, "48192771.08"}},
       "DIM_WGT 48192771.08 does not fit its column (N 9.1)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    WriteFile(OrderFile(), ParcelOrderHeader("BAD-1", "", c.fields) + ParcelOrderHeader("GOOD-1"));
    const int32_t counter = Counter();
    const std::string log = LoggedPasses();
    EXPECT_FALSE(std::filesystem::exists(OrderFile()));  // nothing held for a next look
    EXPECT_EQ(processed_, 2);
    EXPECT_EQ(errors_, 1);
    intaketest::LiveRows live = Live();
    EXPECT_EQ(Saved(live, "BAD-1"), 1);
    EXPECT_EQ(live.statusByReference["BAD-1"], "E");
    EXPECT_NE(live.codeByReference["BAD-1"].find(c.said), std::string::npos) << live.codeByReference["BAD-1"];
    EXPECT_EQ(Saved(live, "GOOD-1"), 1);
    EXPECT_EQ(live.statusByReference["GOOD-1"], "");
    // One id each: the error shipment took the id its first save drew.
    EXPECT_EQ(Counter(), counter + 2);
    EXPECT_EQ(live.shipmentIds, (std::set<int>{counter + 1, counter + 2}));
    EXPECT_EQ(live.shipmentIds, live.packageIds);
    EXPECT_EQ(UnlistedRecords("SHIPMENT", "SHIPMENTID"), 0);
    EXPECT_NE(log.find("order BAD-1: saved as an error shipment: "), std::string::npos) << log;
  }
}

// Another program holding SHIPNO record 1, as the host's record lock does.
class HeldCounter {
 public:
  explicit HeldCounter(const std::string &dir) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      CODE4 db = OpenData();
      DATA4 t = mOpen(db, dir + "\\SHIPNO", nullptr);
      const char held = t && d4lock(t, 1) == r4success ? 'y' : 'n';
      (void)!::write(ready[1], &held, 1);
      for (;;) ::pause();
    }
    char held = 'n';
    (void)!::read(ready[0], &held, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    held_ = held == 'y';
  }
  ~HeldCounter() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST_F(Intake, ACounterLockedPastTheWaitKeepsTheOrderAndThoseAfterIt) {
  xbase::SetLockWaitMs(100);
  WriteOrders({"LOCKED-1", "LOCKED-2"});
  const std::string file = ReadFile(OrderFile());
  const int32_t counter = Counter();
  HeldCounter other(dir_);
  ASSERT_TRUE(other.Held());
  const std::string log = LoggedPasses(3);  // while it is held
  EXPECT_EQ(ReadFile(OrderFile()), file);  // nothing dropped, nothing taken out
  EXPECT_EQ(processed_, 0);
  EXPECT_EQ(errors_, 0);
  EXPECT_TRUE(Live().shipmentsByReference.empty());
  const std::string said = "order LOCKED-1: the shipment could not be numbered: The counter in SHIPNO is locked by "
                           "another user; no number was drawn; it stays in the order file for the next pass";
  ASSERT_NE(log.find(said), std::string::npos) << log;
  EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << "said twice:\n" << log;
  EXPECT_EQ(log.find("read-only"), std::string::npos) << log;

  other.Release();
  Pass();
  xbase::SetLockWaitMs(2000);
  EXPECT_FALSE(std::filesystem::exists(OrderFile()));
  const intaketest::LiveRows live = Live();
  EXPECT_EQ(Saved(live, "LOCKED-1"), 1);
  EXPECT_EQ(Saved(live, "LOCKED-2"), 1);
  EXPECT_EQ(Counter(), counter + 2);
}

}  // namespace
