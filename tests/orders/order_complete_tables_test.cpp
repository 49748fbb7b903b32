// A pass of the order engine into real tables with Print To Suspend, which an
// unattended start cannot choose: suspended orders keep "S" through their
// printed save; a return service printed to suspend is an error with no message.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"

namespace {

std::string Header(const std::string &ref, const std::string &returnService) {
  std::string fields[104];
  fields[0] = "H";
  fields[1] = "3";
  fields[2] = ref;
  const std::pair<int, const char *> values[] = {{5, "Receiver Inc"}, {8, "1 Main St"}, {11, "CA"}, {12, "Toronto"},
                                                 {13, "M5V 2T6"},     {14, "ON"},        {15, "11"}, {16, "P"},
                                                 {17, "1"},           {18, "4"}};
  for (const auto &[pos, value] : values) fields[pos - 1] = value;
  fields[98] = returnService;
  std::string line;
  for (const std::string &f : fields) line += f + ",";
  line.pop_back();
  return line + "\r\n";
}

TEST(OrderCompleteTables, PrintToSuspendKeepsSAndMakesReturnServicesErrors) {
  UseTestDatabase();
  const std::string dir = BuildHost("complete/host");
  ASSERT_FALSE(dir.empty());
  const ScopedSettings settings(dir + "\\TOLVARIN.INI", true);
  std::ofstream(dir + "/ORDER.TXT", std::ios::binary) << Header("SUSP-1", "") << Header("SUSP-RS", "PRL");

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
