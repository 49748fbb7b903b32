// The host-installation builder: fixture folders become installations, and
// dump prints a table in natural or tag order.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "support/host_fixture.h"

namespace {

TEST(Hostgen, BuildsTheInstallationAndDumpsTables) {
  const std::string host = BuildHost("xbase/basic");
  ASSERT_FALSE(host.empty());
  EXPECT_EQ(xbtest::ReadAll(host + "/TOLVARIN.INI"),
            xbtest::ReadAll(std::string(ORDERS_FIXTURES_DIR) + "/xbase/basic/TOLVARIN.INI"));
  const std::string tool = ORDERS_HOSTGEN;
  int status = 0;
  EXPECT_EQ(xbtest::RunCommand(tool + " dump '" + host + "/SHIPMENT'", &status),
            "_deleted,SHIPMENTID,CUST_ID,SHIP_DATE,RESIDENT\n"
            ",1,ACME,20240229,T\n"
            "*,2,\"SMITH, J\",,F\n"
            ",3,Café,20231231,\n");
  EXPECT_EQ(status, 0);
  // CUSTDATE is UPPER(CUST_ID)+DTOS(SHIP_DATE) FOR .NOT. DELETED().
  EXPECT_EQ(xbtest::RunCommand(tool + " dump '" + host + "/SHIPMENT' custdate", &status),
            "_deleted,SHIPMENTID,CUST_ID,SHIP_DATE,RESIDENT\n"
            ",1,ACME,20240229,T\n"
            ",3,Café,20231231,\n");
  EXPECT_EQ(status, 0);
  xbtest::RunCommand(tool + " dump '" + host + "/SHIPMENT' NOSUCH 2>/dev/null", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
