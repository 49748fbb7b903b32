// Passes over the order file: framing into orders, the claim of the file,
// what a finished or stopped pass leaves of it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "order_test_support.h"
#include "orders/order_complete_steps.h"
#include "orders/order_pass.h"
#include "shipments/shipment_loader.h"
#include "support/host_fixture.h"
#include "support/recording_ui.h"
#include "support/host_globals.h"

namespace {


class OrderPass : public ordertest::OrderFileTest {
 protected:
  void SetUp() override {
    OrderFileTest::SetUp();
    engine_->BeforeCompletion = [this](TOrder &order) {
      completed_.push_back(order.CurrentShipment->reference0);
      if (completed_.size() == stopAfter_) stop_ = 1;  // the user stops while this order completes
    };
    // No installation here: numbers and saves that always work, so that the
    // passes are about the file alone.
    saved_ = OrderCompletionSteps();
    TOrderCompletionSteps &steps = OrderCompletionSteps();
    steps.NextShipmentID = [this](std::string *) { return ++lastId_; };
    steps.AssignNumbers = [](TShipment &, bool, std::string *) { return true; };
    steps.SaveShipment = steps.SaveOverwritingByReference = [](TShipment &, std::string_view) { return true; };
  }
  void TearDown() override {
    OrderCompletionSteps() = saved_;
    OrderFileTest::TearDown();
  }
  TOrderCompletionSteps saved_;
  int32_t lastId_ = 0;
  std::vector<std::string> completed_;
  size_t stopAfter_ = 0;
};

TEST(OrderRecords, TypesVersionsAndModesFrameOrders) {
  using R = TOrderRecord;
  struct Case {
    const char *type;
    int32_t version;
    uint8_t mode;
    bool underWay;
    R record;
  } cases[] = {
      {"H", 2, 3, false, R::NewOrder},      {"H", 9, 2, true, R::NewOrder},
      {"H", 1, 3, true, R::EndOrder},       {"H", 0, 3, false, R::EndOrder},
      {"P", 2, 3, true, R::Package},        {"P", 1, 3, true, R::Ignored},
      {"D", 5, 3, true, R::DangerousGoods}, {"D", 4, 3, true, R::Ignored},
      {"I", 2, 3, true, R::InvoiceLine},    {"I", 1, 3, true, R::Ignored},
      {"Q", 2, 3, true, R::Notifications},  {"Q", 1, 3, true, R::Ignored},
      {"P", 5, 3, false, R::Ignored},  // no header before it
      {"D", 5, 2, true, R::Ignored},   // intermediate processing reads no details
      {"P", 2, 2, true, R::Ignored},        {"X", 5, 3, true, R::Ignored},
      {"", 0, 3, true, R::Ignored},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ClassifyOrderRecord(c.type, c.version, c.mode, c.underWay), c.record)
        << c.type << " v" << c.version << " mode " << int(c.mode) << (c.underWay ? " under way" : "");
  const std::pair<const char *, int32_t> versions[] = {{"2", 2}, {"12", 12}, {"+3", 3}, {"-1", -1},
                                                       {"", 0},  {"2X", 0},  {"X", 0},  {"99999999999", 0}};
  for (const auto &[text, version] : versions) EXPECT_EQ(OrderRecordVersion(text), version) << text;
}

TEST_F(OrderPass, FinishedPassCompletesEveryOrderAndDeletesTheFile) {
  UseFile(
      "P,2,before any header\n"
      "h,2,a\nP,2\nX,9\n"
      "H,1,not an order\nP,2,skipped\n"
      "H,x,nor this\n"
      "H,3,b\r\nI,2\n"
      "H,2,c");  // no line end
  std::vector<size_t> packages;
  auto record = engine_->BeforeCompletion;
  engine_->BeforeCompletion = [&](TOrder &order) {
    packages.push_back(order.CurrentShipment->Packages.size());
    record(order);
  };
  engine_->ProcessOrders();
  EXPECT_EQ(completed_, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(processed_, 3);
  EXPECT_FALSE(FileLeft());
  // A keeps its one package; the details before the first header and under
  // the version-1 header went nowhere.
  ASSERT_EQ(packages.size(), 3u);
  EXPECT_EQ(packages[0], packages[2] + 1);
  EXPECT_EQ(packages[1], packages[2]);
}

TEST_F(OrderPass, EmptyFileIsDeletedAndMissingFileIsNoPass) {
  UseFile("");
  engine_->ProcessOrders();
  EXPECT_FALSE(FileLeft());
  engine_->ProcessOrders();  // nothing there now
  EXPECT_TRUE(completed_.empty());
}

TEST_F(OrderPass, FileHeldByAnotherProcessWaitsForTheNextPass) {
  UseFile("H,2,A\nH,2,B\n");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {  // the customer's program, still holding the file
    close(release[1]);
    int fd = open(path_.c_str(), O_RDWR);
    char byte = flock(fd, LOCK_EX) == 0 ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    _exit(0);
  }
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  engine_->ProcessOrders();
  EXPECT_TRUE(completed_.empty());
  EXPECT_TRUE(FileLeft());

  close(release[1]);  // the writer closes the file
  int status = 0;
  waitpid(writer, &status, 0);
  engine_->ProcessOrders();
  EXPECT_EQ(completed_, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(FileLeft());
  for (int fd : {ready[0], ready[1]}) close(fd);
}

TEST_F(OrderPass, StoppedPassKeepsExactlyTheOrdersNotCompleted) {
  const std::string rest = "H,2,C\nP,2,c1\nH,2,D\nP,2,d1\n";
  UseFile("H,2,A\nP,2,a1\nH,2,B\r\nP,2,b1\n" + rest);
  stopAfter_ = 2;  // stop while B completes: B is saved, C (read next) is not
  engine_->ProcessOrders();
  EXPECT_EQ(completed_, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(processed_, 2);
  EXPECT_EQ(ReadFile(path_), rest);

  // The next pass starts with the stop flag reset and reads only what was left.
  ASSERT_EQ(stop_, 1);
  stopAfter_ = 0;
  engine_->ProcessOrders();
  EXPECT_EQ(completed_, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(processed_, 4);
  EXPECT_FALSE(FileLeft());
}

TEST_F(OrderPass, StopWhileTheLastButOneCompletesKeepsTheLastOrder) {
  UseFile("H,2,A\nH,2,B");  // B's header is the last record of the file
  stopAfter_ = 1;
  engine_->ProcessOrders();
  EXPECT_EQ(completed_, (std::vector<std::string>{"A"}));
  EXPECT_EQ(ReadFile(path_), "H,2,B");
}

TEST_F(OrderPass, StopWhileTheLastOrderCompletesDeletesTheFile) {
  UseFile("H,2,A\nH,2,B\n");
  stopAfter_ = 2;
  engine_->ProcessOrders();
  EXPECT_EQ(completed_, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(FileLeft());
}

TEST_F(OrderPass, DetailsComeOnlyInAdvancedProcessing) {
  std::vector<size_t> packages, lines;
  engine_->BeforeCompletion = [&](TOrder &order) {
    packages.push_back(order.CurrentShipment->Packages.size());
    lines.push_back(order.CurrentShipment->InvoiceLines.size());
  };
  const std::string file = "H,2,A\nP,2\nI,2\nP,1\nH,2,B\n";
  UseFile(file);
  engine_->ProcessOrders();
  // Measured against an order without details, whatever its header adds.
  EXPECT_EQ(packages.at(0), packages.at(1) + 1);
  EXPECT_EQ(lines.at(0), lines.at(1) + 1);

  packages.clear();
  lines.clear();
  UseFile(file, 2);  // intermediate: the details are read past
  engine_->ProcessOrders();
  EXPECT_EQ(packages.at(0), packages.at(1));
  EXPECT_EQ(lines.at(0), lines.at(1));
  EXPECT_EQ(processed_, 4);
}

// Intermediate processing starts every order from the default shipment.
TEST_F(OrderPass, IntermediateOrdersStartFromTheDefaultShipmentWithoutDangerousGoods) {
  UseTestDatabase();
  const std::string host = BuildHost("persist/host");
  ASSERT_FALSE(host.empty());
  RecordingUI ui;
  const ScopedSettings settings(host + "\\TOLVARIN.INI", true);
  // Template 7 gets a dangerous-goods entry on its first package.
  DATA4 danger = mOpen(CodeBaseHandle, host + "\\DEFDNGR", "SHIPMENTID");
  ASSERT_NE(danger, nullptr);
  ASSERT_EQ(d4appendBlank(danger), 0);
  ireplace(danger, "SHIPMENTID", 7);
  ireplace(danger, "PKG_NO", 1);
  replace(danger, "IDG_REF_NO", "UN1845");
  d4close(danger);
  TNACBShipment plain;
  ASSERT_TRUE(LoadTemplate(plain, host + "\\", "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV", 7));
  ASSERT_FALSE(plain.Packages.empty());
  ASSERT_GT(plain.Packages[0]->DGCount(), 0);
  // The default-shipment file: a table whose first record names template 7.
  std::filesystem::copy_file(host + "/DEFSHIP.DBF", host + "/DEFAULT.SHP");

  struct Seen {
    size_t packages;
    int dangerousGoods;
    double firstWeight;
  };
  std::vector<Seen> seen;
  engine_->BeforeCompletion = [&](TOrder &order) {
    int dg = 0;
    for (const auto &p : order.CurrentShipment->Packages) dg += p->DGCount();
    seen.push_back({order.CurrentShipment->Packages.size(), dg,
                    order.CurrentShipment->Packages.empty() ? -1.0 : order.CurrentShipment->Packages[0]->WGT});
  };
  ASSERT_TRUE(engine_->Open(2, path_, true, host + "\\DEFAULT.SHP"));
  WriteFile(path_, "H,3,A\nP,2\nH,3,B\n");
  engine_->ProcessOrders();
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen &s : seen) {
    EXPECT_EQ(s.packages, plain.Packages.size());
    EXPECT_EQ(s.dangerousGoods, 0);
    EXPECT_EQ(s.firstWeight, plain.Packages[0]->WGT);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
