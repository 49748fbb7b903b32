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

// A version-4 header of a prepaid domestic order that passes the carrier's
// rules; a return names the party it is picked up from.
std::string Header(const std::string &ref, const std::string &returnService) {
  std::string fields[145];
  fields[0] = "H";
  fields[1] = "4";
  fields[2] = ref;
  const std::pair<int, const char *> values[] = {
      {5, "Receiver Inc"}, {8, "1 Main St"},    {11, "CA"},          {12, "Toronto"},  {13, "M5V 2T6"},
      {14, "ON"},          {15, "11"},          {16, "P"},           {17, "1"},        {18, "4"},
      {23, "PRE"},         {25, "Main Shipper"}, {26, "4RT52X"},     {29, "1 Sussex Dr"}, {32, "CA"},
      {33, "K1A 0B1"},     {34, "Ottawa"},      {35, "ON"},          {111, "0"},       {141, "1"},
      {142, "1"}};
  for (const auto &[pos, value] : values) fields[pos - 1] = value;
  if (!returnService.empty()) {
    const std::pair<int, const char *> pickup[] = {{81, "4RT52X"},    {82, "Pickup Co"}, {83, "Bo"},
                                                   {84, "6135550111"}, {86, "2 Elgin St"}, {89, "CA"},
                                                   {90, "Ottawa"},     {91, "K1A 0B1"},    {92, "ON"}};
    for (const auto &[pos, value] : pickup) fields[pos - 1] = value;
  }
  fields[98] = returnService;
  if (!returnService.empty()) fields[99] = "20991231";  // the label's upload date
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
