// A pass of the order engine into real tables with Print To Suspend, which an
// unattended start cannot choose: suspended orders keep "S" through their
// printed save; a return service printed to suspend is an error with no message.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "order_test_support.h"
#include "orders/order.h"
#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"

namespace {

using ordertest::ParcelOrderHeader;

TEST(OrderCompleteTables, PrintToSuspendKeepsSAndMakesReturnServicesErrors) {
  UseTestDatabase();
  const std::string dir = BuildHost("complete/host");
  ASSERT_FALSE(dir.empty());
  const ScopedSettings settings(dir + "\\TOLVARIN.INI", true);
  std::ofstream(dir + "/ORDER.TXT", std::ios::binary) << ParcelOrderHeader("SUSP-1") << ParcelOrderHeader("SUSP-RS", "PRL");

  int32_t processed = 0, errors = 0, stop = 0;
  {
    TOrder order(&processed, &errors, &stop);
    ASSERT_TRUE(order.Open(3, dir + "\\ORDER.TXT", true, ""));
    order.AutoPrint = true;
    order.PrintToSuspend = true;
    order.ProcessOrders();
  }
  EXPECT_EQ(processed, 2);
  EXPECT_EQ(errors, 1);

  DATA4 ship = mOpen(CodeBaseHandle, dir + "\\SHIPMENT", "SHIPMENTID");
  ASSERT_NE(ship, nullptr);
  struct Row {
    int id;
    const char *ref, *status, *code;
    bool tracked;
  } rows[] = {{42, "SUSP-1", "S", "This shipment is currently Suspended.", true}, {43, "SUSP-RS", "E", "", false}};
  for (const Row &r : rows) {
    ASSERT_EQ(d4seekDouble(ship, r.id), r4success) << r.id;
    EXPECT_EQ(fetch(ship, "reference0"), r.ref);
    EXPECT_EQ(fetch(ship, "err_stat"), r.status);
    EXPECT_EQ(fetch(ship, "err_code"), r.code);
    EXPECT_EQ(!fetch(ship, "track_no").empty(), r.tracked) << r.ref;
  }
  d4close(ship);
}

}  // namespace
