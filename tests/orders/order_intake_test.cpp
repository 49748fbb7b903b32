// Intake of the order file into real tables when a pass is killed at a named
// step, when a save fails for a reason of the installation, and when the
// reader meets records it cannot take: every order saved exactly once, no
// shipment without its packages, every record listed by its tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "order_intake_host.h"
#include "platform/xbase/xbase_admin.h"

namespace {

using ordertest::ParcelOrderHeader;
using intaketest::LiveRows;
using Intake = intaketest::IntakeTest;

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
  const int32_t counter = Counter();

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
  // Every try of ORD-A took the id it drew at the first.
  EXPECT_EQ(Counter(), counter + 2);
  EXPECT_EQ(live.shipmentIds, (std::set<int>{counter + 1, counter + 2}));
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
