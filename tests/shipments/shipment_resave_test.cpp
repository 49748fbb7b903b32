// A saved shipment loaded and saved again, and a shipment id the counter
// offers although SHIPMENT holds it already.
#include <gtest/gtest.h>

#include "shipments/numbering.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence.h"
#include "shipments/shipment_persistence_test_host.h"

namespace {

using persist_test::FieldByNumber;

class Resave : public persist_test::HostTest {};

TEST_F(Resave, LoadedShipmentSavedAgainKeepsItsTimeAndReleaseDate) {
  // Shipment 603 is suspended until 24 December 2026; it was shipped at 14:35.
  {
    DATA4 t = mOpen(CodeBaseHandle, Table("SHIPMENT"), "shipmentid");
    ASSERT_EQ(d4seekDouble(t, 603), r4success);
    ASSERT_TRUE(replace(t, "shiptime", "1435"));
    d4close(t);
  }
  TShipment s;
  ASSERT_TRUE(LoadShipment(s, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE", 603));
  ASSERT_TRUE(SaveShipment(s, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
  EXPECT_EQ(FieldByNumber(Table("SHIPMENT"), "shipmentid", 603, "shiptime"), "1435");
  EXPECT_EQ(FieldByNumber(Table("SHIPMENT"), "shipmentid", 603, "rele_date"), "20261224");

  // A template gives its orders neither.
  TShipment fromTemplate;
  ASSERT_TRUE(LoadTemplate(fromTemplate, Data(), "SHIPMENT", "PACKAGE", "DANGER", "INVOICE", 603));
  EXPECT_EQ(fromTemplate.shiptime, 0);
  EXPECT_EQ(fromTemplate.rele_date, 0);
}

TEST_F(Resave, NewIdsSkipThoseSHIPMENTHoldsAlready) {
  // The counter stands behind its table: 500 to 503 are saved shipments.
  {
    DATA4 t = mOpen(CodeBaseHandle, Table("SHIPNO"), nullptr);
    ASSERT_EQ(d4go(t, 1), r4success);
    ASSERT_TRUE(ireplace(t, "shipmentid", 499));
    d4close(t);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(NextShipmentID(), 504);
  EXPECT_EQ(NextShipmentID(), 505);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(FieldByNumber(Table("SHIPMENT"), "shipmentid", 500, "reference0"), "ORD-7");
  const std::string said = "shipment ids 500 to 503 are in SHIPMENT already";
  ASSERT_NE(log.find(said), std::string::npos) << log;
  EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << log;
}

}  // namespace
