// Intake of the order file into real tables when a pass is killed at a named
// step, when a save fails for a reason of the installation, and when the
// reader meets records it cannot take: every order saved exactly once, no
// shipment without its packages, every record listed by its tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "order_test_support.h"
#include "orders/order.h"
#include "platform/crash_point.h"
#include "platform/xbase/xbase_admin.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/temp_dir.h"
#include "xbase/engine_test_support.h"

namespace {

using ordertest::ParcelOrderHeader;

// The fixture's own rows (ids 500 and up) are no concern here.
constexpr int32_t kFixtureIds = 500;

struct LiveRows {
  std::map<std::string, int> shipmentsByReference;
  std::set<int> shipmentIds, packageIds;
};

class Intake : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    settings_.reset();
    dir_ = BuildHost("complete/host");
    ASSERT_FALSE(dir_.empty());
    settings_ = std::make_unique<ScopedSettings>(dir_ + "\\TOLVARIN.INI", true);
  }

  std::string OrderFile() const { return dir_ + "/ORDER.TXT"; }
  void WriteOrders(const std::vector<std::string> &refs) {
    std::string text;
    for (const std::string &ref : refs) text += ParcelOrderHeader(ref);
    WriteFile(OrderFile(), text);
  }

  // An engine of the run as the program opens it, for one or more passes.
  std::unique_ptr<TOrder> Engine() {
    auto order = std::make_unique<TOrder>(&processed_, &errors_, &stop_);
    if (!order->Open(3, dir_ + "\\ORDER.TXT", true, "")) return nullptr;
    order->AutoPrint = true;
    return order;
  }
  void Pass() {
    auto order = Engine();
    ASSERT_NE(order, nullptr);
    order->ProcessOrders();
  }

  // A pass in a child process that the armed point kills; true when it died so.
  bool PassKilledAt(const std::string &point) {
    return xbtest::KilledInChild([&] {
      platform::ArmCrashPoint(point);
      if (auto order = Engine()) order->ProcessOrders();
    });
  }

  LiveRows Live() const {
    LiveRows live;
    DATA4 ship = mOpen(CodeBaseHandle, dir_ + "\\SHIPMENT", nullptr);
    for (int r = d4top(ship); r == r4success; r = d4skip(ship, 1)) {
      if (d4deleted(ship) || lfetch(ship, "shipmentid") >= kFixtureIds) continue;
      ++live.shipmentsByReference[fetch(ship, "reference0")];
      live.shipmentIds.insert(lfetch(ship, "shipmentid"));
    }
    d4close(ship);
    DATA4 pack = mOpen(CodeBaseHandle, dir_ + "\\PACKAGE", nullptr);
    for (int r = d4top(pack); r == r4success; r = d4skip(pack, 1))
      if (!d4deleted(pack) && lfetch(pack, "SHIPMENTID") < kFixtureIds) live.packageIds.insert(lfetch(pack, "SHIPMENTID"));
    d4close(pack);
    return live;
  }

  // Every record of the table, deleted or not, is an entry of the tag.
  long UnlistedRecords(const std::string &table, const char *tag) const {
    DATA4 t = mOpen(CodeBaseHandle, dir_ + "\\" + table, tag);
    long listed = 0;
    for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) ++listed;
    const long records = d4recCountDo(t);
    d4close(t);
    return records - listed;
  }

  std::string dir_;
  std::unique_ptr<ScopedSettings> settings_;
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;
};

TEST_F(Intake, KillAtANamedStepIsRecoveredWithEveryOrderSavedOnce) {
  // Each kill falls in the second of three orders. An order appends a
  // SHIPMENT and a PACKAGE row and writes four records (SHIPNO, shipper,
  // SHIPMENT, PACKAGE): the 7th write is the second order's SHIPMENT row,
  // killed before its keys.
  const char *points[] = {"save:ids-recorded:2", "append:reserved:3",    "flush:record-written:7",
                          "save:shipment-row:2", "save:package-row:2",   "intake:saved:2",
                          "intake:completed:2"};
  for (const char *point : points) {
    SCOPED_TRACE(point);
    SetUp();
    WriteOrders({"ORD-A", "ORD-B", "ORD-C"});
    ASSERT_TRUE(PassKilledAt(point));
    ASSERT_TRUE(std::filesystem::exists(OrderFile()));
    Pass();  // the restart
    EXPECT_FALSE(std::filesystem::exists(OrderFile()));
    const LiveRows live = Live();
    for (const char *ref : {"ORD-A", "ORD-B", "ORD-C"})
      EXPECT_EQ(live.shipmentsByReference.count(ref) ? live.shipmentsByReference.at(ref) : 0, 1) << ref;
    EXPECT_EQ(live.shipmentIds, live.packageIds);  // no shipment without packages, nor the other way
    EXPECT_EQ(UnlistedRecords("SHIPMENT", "SHIPMENTID"), 0);
    EXPECT_EQ(UnlistedRecords("PACKAGE", "SHIPMENTID"), 0);
  }
}

TEST_F(Intake, SaveRefusedByTheInstallationTakesItsRowsBackAndKeepsTheOrder) {
  // A PACKAGE table without the columns a package writes: every save fails.
  const std::string package = dir_ + "/PACKAGE";
  std::filesystem::remove(package + ".DBF");
  std::filesystem::remove(package + ".CDX");
  std::string err;
  ASSERT_TRUE(xbase::CreateTable(package + ".DBF", {{"SHIPMENTID", 'N', 10, 0}, {"PKG_NO", 'N', 4, 0}}, 0x03, 0x03,
                                 err))
      << err;
  DATA4 t = mOpen(CodeBaseHandle, dir_ + "\\PACKAGE", nullptr);
  ASSERT_TRUE(xbase::CreateTag(t, "SHIPMENTID", "SHIPMENTID", "", false, false, err)) << err;
  d4close(t);
  WriteOrders({"ORD-A", "ORD-B"});
  const std::string file = ReadFile(OrderFile());

  auto order = Engine();
  ASSERT_NE(order, nullptr);
  testing::internal::CaptureStderr();
  order->ProcessOrders();
  order->ProcessOrders();  // the next pass meets the same fault
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(processed_, 0);
  EXPECT_EQ(errors_, 0);
  EXPECT_EQ(ReadFile(OrderFile()), file);
  EXPECT_EQ(Live().shipmentsByReference.count("ORD-A"), 0u);
  const std::string said = "order ORD-A: the shipment could not be saved";
  ASSERT_NE(log.find(said), std::string::npos) << log;
  EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << "said twice:\n" << log;

  // The installation mended, the next pass saves both, once.
  const std::string fresh = BuildHost("complete/host");
  for (const char *ext : {".DBF", ".CDX"}) std::filesystem::copy_file(fresh + "/PACKAGE" + ext, package + ext,
                                                                     std::filesystem::copy_options::overwrite_existing);
  order->ProcessOrders();
  EXPECT_EQ(processed_, 2);
  EXPECT_FALSE(std::filesystem::exists(OrderFile()));
  const LiveRows live = Live();
  EXPECT_EQ(live.shipmentsByReference.at("ORD-A"), 1);
  EXPECT_EQ(live.shipmentsByReference.at("ORD-B"), 1);
  EXPECT_EQ(live.shipmentIds, live.packageIds);
}

TEST_F(Intake, RecordsTheReaderCannotTakeAreReportedWithLineAndReference) {
  WriteFile(OrderFile(), ParcelOrderHeader("ORD-A") + "Z,2,stray\r\nH,x,ORD-B\r\nP,2\r\n" + ParcelOrderHeader("ORD-C") +
                             "H,1,ORD-D\r\n");
  testing::internal::CaptureStderr();
  Pass();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(processed_, 2);
  const LiveRows live = Live();
  EXPECT_EQ(live.shipmentsByReference.count("ORD-A"), 1u);
  EXPECT_EQ(live.shipmentsByReference.count("ORD-C"), 1u);
  EXPECT_NE(log.find("ORDER.TXT line 2: a record of unknown type \"Z\" (order ORD-A); not taken"), std::string::npos)
      << log;
  EXPECT_NE(log.find("ORDER.TXT line 3: a header whose version \"X\" is not a number (order ORD-B); not taken"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("1 orders of "), std::string::npos) << log;
  // A header of version 1 ends an order by design: not reported.
  EXPECT_EQ(log.find("ORD-D"), std::string::npos) << log;
  // Paths in the log are file-system paths.
  EXPECT_EQ(log.find('\\'), std::string::npos) << log;
}

}  // namespace
