#pragma once
// An installation of tests/fixtures/complete/host with an order file beside
// it, the order engine of an unattended auto-print run over it, passes in
// this process or in a child that a crash point kills, and what the tables
// hold afterwards: the live shipments by first reference, their packages and
// whether every record is listed by its tags.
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
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/temp_dir.h"
#include "xbase/engine_test_support.h"

namespace intaketest {

// The fixture's own rows (ids 500 and up) are no concern here.
constexpr int32_t kFixtureIds = 500;

struct LiveRows {
  std::map<std::string, int> shipmentsByReference;
  std::map<std::string, std::string> statusByReference, codeByReference;
  std::set<int> shipmentIds, packageIds;
  int packages = 0;
};

class IntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    settings_.reset();
    processed_ = errors_ = stop_ = 0;
    dir_ = BuildHost("complete/host");
    ASSERT_FALSE(dir_.empty());
    UseSettings();
  }
  // (Again) a settings object over the installation's INI file, after values written into it.
  void UseSettings(const std::vector<IniSetting> &values = {}) {
    settings_.reset();
    ASSERT_TRUE(WriteIniSettings(dir_ + "/TOLVARIN.INI", values));
    settings_ = std::make_unique<ScopedSettings>(dir_ + "\\TOLVARIN.INI", true);
  }

  std::string OrderFile() const { return dir_ + "/ORDER.TXT"; }
  void WriteOrders(const std::vector<std::string> &refs) {
    std::string text;
    for (const std::string &ref : refs) text += ordertest::ParcelOrderHeader(ref);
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
  // Passes of one engine, as one run makes them a second apart, and their log.
  std::string LoggedPasses(int passes = 1) {
    auto order = Engine();
    if (!order) return "no engine";
    testing::internal::CaptureStderr();
    for (int i = 0; i < passes; ++i) order->ProcessOrders();
    return testing::internal::GetCapturedStderr();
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
      const std::string ref = fetch(ship, "reference0");
      ++live.shipmentsByReference[ref];
      live.statusByReference[ref] = fetch(ship, "err_stat");
      live.codeByReference[ref] = fetch(ship, "err_code");
      live.shipmentIds.insert(lfetch(ship, "shipmentid"));
    }
    d4close(ship);
    DATA4 pack = mOpen(CodeBaseHandle, dir_ + "\\PACKAGE", nullptr);
    for (int r = d4top(pack); r == r4success; r = d4skip(pack, 1))
      if (!d4deleted(pack) && lfetch(pack, "SHIPMENTID") < kFixtureIds) {
        live.packageIds.insert(lfetch(pack, "SHIPMENTID"));
        ++live.packages;
      }
    d4close(pack);
    return live;
  }
  int Saved(const LiveRows &live, const std::string &ref) const {
    return live.shipmentsByReference.count(ref) ? live.shipmentsByReference.at(ref) : 0;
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

  // The shipment id counter of SHIPNO.
  int32_t Counter() const {
    DATA4 t = mOpen(CodeBaseHandle, dir_ + "\\SHIPNO", nullptr);
    d4top(t);
    const int32_t value = lfetch(t, "SHIPMENTID");
    d4close(t);
    return value;
  }

  std::string dir_;
  std::unique_ptr<ScopedSettings> settings_;
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;
};

}  // namespace intaketest
