// The print step and the after-save updates of auto-printed orders on real
// tables, killed at a named step and run again: every order saved once, each
// shipment printed (at most the one request cut off by the kill made again,
// for the same shipment) and one tracking-output line per package.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "order_intake_host.h"
#include "orders/order_complete_steps.h"
#include "platform/dates.h"

namespace {

using ordertest::ParcelOrderHeader;

class PrintedIntake : public intaketest::IntakeTest {
 protected:
  void SetUp() override {
    IntakeTest::SetUp();
    track_ = dir_ + "/track";
    std::filesystem::create_directories(track_);
    UseSettings({{"AutoImport", "TrackOut", "1"},
                 {"AutoImport", "TrackOutPath", track_},
                 {"System Settings", "Print Receipt Tramble Regular", "1"}});
    saved_ = OrderCompletionSteps();
    // The print step as a journal of what was asked, kept across the kill.
    OrderCompletionSteps().Print = [this](const TPrintRequest &r) {
      const std::string line = std::to_string(r.ShipmentId) + " " + std::to_string(int(r.What)) + "\n";
      const int fd = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    };
  }
  void TearDown() override { OrderCompletionSteps() = saved_; }

  // Orders of two packages each.
  void WriteOrders(const std::vector<std::string> &refs) {
    std::string text;
    for (const std::string &ref : refs) text += ParcelOrderHeader(ref, "", {{17, "2"}}) + "P,2,3\r\n";
    WriteFile(OrderFile(), text);
  }
  // The print requests made, by shipment id.
  std::map<int, int> Requests() const {
    std::map<int, int> made;
    std::istringstream in(ReadFile(journal_));
    for (int id, kind; in >> id >> kind;) ++made[id];
    return made;
  }
  // The tracking numbers of the tracking output's lines, in order.
  std::vector<std::string> Tracked() const {
    std::vector<std::string> numbers;
    std::istringstream in(ReadFile(track_ + "/trackout.txt"));
    for (std::string line; std::getline(in, line);) {
      const size_t start = line.find(",\"") + 2;
      numbers.push_back(line.substr(start, line.find('"', start) - start));
    }
    return numbers;
  }
  std::set<std::string> LiveTrackingNumbers() const {
    std::set<std::string> numbers;
    DATA4 pack = mOpen(CodeBaseHandle, dir_ + "\\PACKAGE", nullptr);
    for (int r = d4top(pack); r == r4success; r = d4skip(pack, 1))
      if (!d4deleted(pack) && lfetch(pack, "SHIPMENTID") < intaketest::kFixtureIds)
        numbers.insert(fetch(pack, "TRACK_NO"));
    d4close(pack);
    return numbers;
  }

  std::string track_;
  std::string journal_;
  TOrderCompletionSteps saved_;
};

TEST_F(PrintedIntake, AKilledPrintStepOrAfterSaveIsFinishedForTheSameShipment) {
  const std::vector<std::string> refs = {"ORD-A", "ORD-B", "ORD-C"};
  // Each order makes two print requests (its labels and its receipt) and two
  // tracking lines: the kills fall in the second order.
  const struct {
    const char *point;
    int again;  // print requests made twice
  } cases[] = {
      {"intake:saved:2", 0},      // saved, not yet recorded: taken back and saved again
      {"intake:completed:2", 0},  // recorded, nothing printed
      {"print:made:3", 1},        // its labels made, not recorded: made again
      {"print:made:4", 1},        // its receipt made, not recorded
      {"aftersave:begun:2", 0},   // printed, no line written
      {"aftersave:line:3", 0},    // its first line written
      {"aftersave:line:4", 0},    // both written, not recorded
      {"aftersave:updated:2", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.point);
    SetUp();
    journal_ = dir_ + "/print-journal.txt";
    WriteOrders(refs);
    ASSERT_TRUE(PassKilledAt(c.point));
    const std::string log = LoggedPasses();  // the restart
    EXPECT_FALSE(std::filesystem::exists(OrderFile()));
    const intaketest::LiveRows live = Live();
    for (const std::string &ref : refs) EXPECT_EQ(Saved(live, ref), 1) << ref;
    EXPECT_EQ(live.shipmentIds, live.packageIds);
    // Every request for a shipment that stands, two each, one again at most.
    const std::map<int, int> made = Requests();
    int total = 0;
    for (const auto &[id, n] : made) {
      EXPECT_TRUE(live.shipmentIds.count(id)) << "printed for shipment " << id << ", which is not saved";
      EXPECT_GE(n, 2);
      total += n;
    }
    EXPECT_EQ(made.size(), refs.size());
    EXPECT_EQ(total, 2 * int(refs.size()) + c.again);
    // One line per package, each for a package saved.
    const std::vector<std::string> tracked = Tracked();
    EXPECT_EQ(tracked.size(), 2 * refs.size());
    EXPECT_EQ(std::set<std::string>(tracked.begin(), tracked.end()), LiveTrackingNumbers());
  }
}

// A return pair prints its outbound leg before it saves its return leg: the
// record keeps the leg done, and a restart does only the leg after it.
TEST_F(PrintedIntake, AReturnPairKilledBetweenItsLegsSavesEachLegOnce) {
  const std::string pickup = platform::DateToYmd(platform::Today() + 11);
  auto orders = [&] {
    WriteFile(OrderFile(), ParcelOrderHeader("PAIR-A", "PRL", {{100, pickup}, {101, "1"}}) +
                               ParcelOrderHeader("ORD-B", "", {{17, "2"}}) + "P,2,3\r\n");
  };
  journal_ = dir_ + "/print-journal.txt";
  orders();
  Pass();  // the run as it goes without a kill
  ASSERT_FALSE(std::filesystem::exists(OrderFile()));
  const intaketest::LiveRows whole = Live();
  ASSERT_EQ(Saved(whole, "PAIR-A"), 2);
  int requests = 0;
  for (const auto &[id, n] : Requests()) requests += n;
  std::vector<std::string> tracked = Tracked();
  std::sort(tracked.begin(), tracked.end());
  const struct {
    const char *point;
    int again;
  } cases[] = {
      {"intake:completed:1", 0},   // the outbound leg recorded as done, not printed
      {"print:made:1", 1},         // its labels made, not recorded
      {"aftersave:line:1", 0},     // its line written
      {"save:ids-recorded:2", 0},  // the return leg's ids recorded, nothing written
      {"intake:saved:2", 0},       // the return leg saved, not recorded: taken back and saved again
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.point);
    SetUp();
    journal_ = dir_ + "/print-journal.txt";
    orders();
    ASSERT_TRUE(PassKilledAt(c.point));
    Pass();
    EXPECT_FALSE(std::filesystem::exists(OrderFile()));
    const intaketest::LiveRows live = Live();
    EXPECT_EQ(Saved(live, "PAIR-A"), 2);
    EXPECT_EQ(Saved(live, "ORD-B"), 1);
    EXPECT_EQ(live.shipmentIds, whole.shipmentIds);  // the same ids as without the kill
    int total = 0;
    for (const auto &[id, n] : Requests()) {
      EXPECT_TRUE(live.shipmentIds.count(id)) << "printed for shipment " << id << ", which is not saved";
      total += n;
    }
    EXPECT_EQ(total, requests + c.again);
    std::vector<std::string> lines = Tracked();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, tracked);  // one line per printed package, as without the kill
  }
}

// The tables of the installation another program cannot take for itself now,
// as it would: an exclusive flock, and no byte of the file locked.
std::string TablesNotFree(const std::string &dir) {
  std::string busy;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    for (char &c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".DBF" && ext != ".CDX" && ext != ".FPT") continue;
    const int fd = ::open(entry.path().c_str(), O_RDWR);
    struct flock any {};
    any.l_type = F_WRLCK;
    any.l_whence = SEEK_SET;
    const bool free =
        fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_OFD_GETLK, &any) == 0 && any.l_type == F_UNLCK;
    if (!free) busy += " " + entry.path().lexically_relative(dir).string();
    if (fd >= 0) ::close(fd);
  }
  return busy;
}

// A running pass holds no table between two orders, nor while other programs
// print: the host can open any of them exclusively then.
TEST_F(PrintedIntake, AnotherProgramCanTakeAnyTableForItselfBetweenTwoOrders) {
  journal_ = dir_ + "/print-journal.txt";
  const std::vector<std::string> refs = {"ORD-A", "ORD-B", "ORD-C"};
  WriteOrders(refs);
  std::vector<std::string> busy;
  int looks = 0;
  auto look = [&](const std::string &when) {
    ++looks;
    const std::string tables = xbtest::InChild([&] { return TablesNotFree(dir_); });
    if (!tables.empty()) busy.push_back(when + ":" + tables);
  };
  const auto print = OrderCompletionSteps().Print;
  OrderCompletionSteps().Print = [&](const TPrintRequest &r) {
    look("printing shipment " + std::to_string(r.ShipmentId));
    print(r);
  };
  auto order = Engine();
  ASSERT_NE(order, nullptr);
  order->BeforeCompletion = [&](TOrder &o) { look("before " + o.CurrentShipment->reference0); };
  order->ProcessOrders();
  look("after the pass");
  EXPECT_EQ(busy, std::vector<std::string>{});
  EXPECT_EQ(looks, 3 + 2 * 3 + 1);  // before each order, its labels and receipt, the end
  const intaketest::LiveRows live = Live();
  for (const std::string &ref : refs) EXPECT_EQ(Saved(live, ref), 1) << ref;
}

}  // namespace
