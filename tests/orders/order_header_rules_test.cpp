// The rules a header applies while and after its fields are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/order_completion_rules.h"
#include "orders/order_header_test_host.h"
#include "shipments/consolidation.h"
#include "shipments/shipment_writer.h"

namespace {

class HeaderRulesTest : public OrderMapTest {};

// A domestic package order of the given version.
std::string Order(int version, std::vector<std::pair<int, std::string>> f = {}) {
  f.insert(f.begin(), {{3, "ORD1"}, {5, "ACME"}, {11, "CA"}, {13, "K1A 0B1"}, {16, "P"}, {17, "1"}, {18, "3"}});
  return HLine(version, f);
}

TEST_F(HeaderRulesTest, PrintToSuspendInEitherLanguage) {
  for (const char *language : {"US", "FR"}) {
    StartHost({{"Shipments Setup", "ReleaseDate", "20270105"}, {"System Settings", "Language", language}});
    order_->PrintToSuspend = true;
    auto s = ReadOne({Order(4)});
    EXPECT_EQ(s->err_stat, "S");
    EXPECT_EQ(platform::DateToYmd(s->rele_date), "20270105");
    EXPECT_EQ(s->err_code, std::string(language) == "FR" ? "L'expédition de cet envoi est présentement suspendue."
                                                          : "This shipment is currently Suspended.");
  }
  // A return date of the header replaces the release date.
  auto s = ReadOne({Order(3, {{99, "PRL"}, {100, "20270210"}})});
  EXPECT_EQ(platform::DateToYmd(s->rele_date), "20270210");
  order_->PrintToSuspend = false;
  EXPECT_EQ(ReadOne({Order(4)})->err_stat, "");
}

TEST_F(HeaderRulesTest, ReturnPairBelongsToItsOwnOrder) {
  const std::string pair = Order(3, {{99, "PRL"}, {100, "20270210"}, {101, "1"}});
  ReadOne({pair});
  EXPECT_TRUE(order_->ReturnPair);
  // The next order of the run, without a return service, is no return pair.
  auto both = Read({pair, Order(3, {{3, "ORD2"}})});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_FALSE(order_->ReturnPair);
  EXPECT_EQ(both[1]->RS, 0);
}

TEST_F(HeaderRulesTest, OlderHeadersAreConsolidationChildren) {
  // Version 2 always; without a port of entry it is an ordinary shipment again.
  auto domestic = ReadOne({Order(2)});
  EXPECT_EQ(domestic->RLX, 0);
  EXPECT_EQ(domestic->PORT_CODE, "");
  const auto usOrder = [](int version, std::vector<std::pair<int, std::string>> f) {
    f.insert(f.begin(), {{3, "ORD2"}, {5, "BUYER"}, {11, "US"}, {13, "14201"}, {14, "NY"}, {15, "1"}, {16, "P"},
                         {17, "1"}, {18, "3"}});
    return HLine(version, f);
  };
  auto v2 = ReadOne({usOrder(2, {})});
  EXPECT_EQ(v2->RLX, 1);
  EXPECT_EQ(v2->PORT_CODE, "BUF");
  EXPECT_EQ(v2->track_no, "*");  // a new consolidation is to be opened
  // The multi-shipper edition's version 2 has the shipper id after position
  // 3 and its two consolidation flags after position 14, read and then
  // overruled.
  StartHost({{"RLX", "Show RLX", "1"}, {"System Settings", "Mode", "1"}, {"System Settings", "MultiShipper", "1"}});
  auto ms = ReadOne({"H,2,ORD4,SH2,C1,BUYER,,,,,,US,BUFFALO,14201,NY,T,T,1,P,1,3"});
  EXPECT_EQ(ms->ShipperParty.ShipperId, "SH2");
  EXPECT_EQ(ms->ShipToParty.PostalCode + ms->srv_lvl, "1420101");
  EXPECT_EQ(ms->RLX, 1);
  EXPECT_FALSE(ms->CSE || ms->CC);
  // Version 3 with "Show RLX", a combined entry asked and no kind of its own.
  auto v3 = ReadOne({usOrder(3, {{96, "1"}})});
  EXPECT_EQ(v3->RLX, 1);
  EXPECT_FALSE(v3->CSE);
  // Version 4 stays as it is.
  auto v4 = ReadOne({usOrder(4, {{96, "1"}, {111, "0"}})});
  EXPECT_EQ(v4->RLX, 0);
  EXPECT_TRUE(v4->CSE);
  EXPECT_EQ(v4->PORT_CODE, "");
}

TEST_F(HeaderRulesTest, ConsolidationChildJoinsAnOpenConsolidation) {
  const std::string line =
      HLine(2, {{3, "ORD3"}, {5, "BUYER"}, {11, "US"}, {13, "14201"}, {14, "NY"}, {15, "1"}, {16, "P"}, {17, "1"},
                {18, "3"}, {60, "USD"}});
  auto lead = ReadOne({line});
  ASSERT_EQ(lead->track_no, "*");
  // The first child was saved as the lead of consolidation L100.
  lead->shipmentid = 501;
  lead->track_no = "L100";
  for (auto &p : lead->Packages) p->SHIPMENTID = 501, p->PKG_NO = 1;
  ASSERT_TRUE(SaveShipment(*lead, SystemSettings->DataDir, "SHIPMENT", "PACKAGE", "DANGER", "INVOICE"));
  {
    DATA4 consol = mOpen(CodeBaseHandle, SystemSettings->DataDir + "\\CONSOL", "LEAD_TRACK");
    ASSERT_EQ(d4appendBlank(consol), 0);
    replace(consol, "LEAD_TRACK", "L100");
    ireplace(consol, "SHIPMENTID", 501);
    treplace(consol, "VOID", false);
    d4close(consol);
  }
  auto child = ReadOne({line});
  int code = -1;
  CheckConsolidationLead(*child, "L100", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(child->track_no, "L100");
  EXPECT_EQ(child->RLX, 1);
  // A child to another port opens its own.
  auto other = ReadOne({HLine(2, {{5, "B"}, {11, "US"}, {13, "10001"}, {14, "NY"}, {15, "11"}, {16, "P"}})});
  EXPECT_NE(other->track_no, "L100");
}

TEST_F(HeaderRulesTest, HeaderPackagePlacement) {
  // Advanced: the header package comes first, the P records after it.
  auto advanced = ReadOne({Order(4, {{75, "R1"}}), DetailLine("P", 2, {"1"}), DetailLine("P", 2, {"2"})});
  ASSERT_EQ(advanced->Packages.size(), 3u);
  EXPECT_DOUBLE_EQ(advanced->Packages[0]->WGT, 3);
  EXPECT_EQ(advanced->Packages[0]->SHIP_REF1, "ORD1");
  EXPECT_EQ(advanced->Packages[0]->SHIP_REF2, "R1");

  const auto withPackages = [](int count, bool empty) {
    return [count, empty](TShipment &s) {
      s.tot_wgt = 12;
      s.tot_dim = 14;
      s.decl_value = 90;
      for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<TPackage>();
        p->WGT = empty ? 0 : 5 + i;
        p->REFERENCE1 = "OLD";
        if (empty) p->REFERENCE1.clear();
        s.AddPackage(std::move(p));
      }
    };
  };
  // Merged, one package and none in the default: the header's, with the totals.
  auto none = ReadOne({Order(4)}, true, withPackages(0, false));
  ASSERT_EQ(none->Packages.size(), 1u);
  EXPECT_DOUBLE_EQ(none->Packages[0]->WGT, 12);
  EXPECT_DOUBLE_EQ(none->Packages[0]->DIM_WGT, 14);
  EXPECT_DOUBLE_EQ(none->Packages[0]->DECL_VAL, 90);
  // Merged, one package and the default's only package empty: replaced.
  auto replaced = ReadOne({Order(4, {{76, "X"}})}, true, withPackages(1, true));
  ASSERT_EQ(replaced->Packages.size(), 1u);
  EXPECT_DOUBLE_EQ(replaced->Packages[0]->WGT, 12);
  EXPECT_EQ(replaced->Packages[0]->REFERENCE1, "X");
  // Merged, one package but the default's package has values: it stays.
  auto kept = ReadOne({Order(4)}, true, withPackages(1, false));
  ASSERT_EQ(kept->Packages.size(), 1u);
  EXPECT_DOUBLE_EQ(kept->Packages[0]->WGT, 5);
  EXPECT_EQ(kept->Packages[0]->SHIP_REF1, "ORD1");
  // Merged, two packages: the default's stay; references only when all four are given.
  auto some = ReadOne({Order(4, {{17, "2"}, {76, "A"}, {77, "B"}})}, true, withPackages(2, false));
  ASSERT_EQ(some->Packages.size(), 2u);
  EXPECT_EQ(some->Packages[1]->REFERENCE1, "OLD");
  auto all = ReadOne({Order(4, {{17, "2"}, {76, "A"}, {77, "B"}, {78, "C"}, {79, "D"}})}, true, withPackages(2, false));
  ASSERT_EQ(all->Packages.size(), 2u);
  EXPECT_EQ(all->Packages[1]->REFERENCE1 + all->Packages[1]->REFERENCE4, "AD");
  EXPECT_DOUBLE_EQ(all->Packages[1]->WGT, 6);
}

TEST_F(HeaderRulesTest, ShipperDefaults) {
  const std::string line = Order(4, {{80, "SH2"}, {81, "HACC"}, {82, "Header Co"}, {89, "US"}, {90, "Albany"}});
  // A plain installation ships as its own shipper, whatever the header says.
  auto plain = ReadOne({line});
  EXPECT_EQ(plain->ShipperParty.Account, "4RT52X");
  EXPECT_EQ(plain->ShipperParty.Country, "CA");
  EXPECT_EQ(plain->ShipperParty.PostalCode, "K1A 0B1");
  // A return service keeps the header's sender but not its account.
  auto ret = ReadOne({Order(4, {{81, "HACC"}, {89, "US"}, {99, "PRL"}})});
  EXPECT_EQ(ret->ShipperParty.Account, "4RT52X");
  EXPECT_EQ(ret->ShipperParty.Country, "US");
  // A reseller keeps the header's shipper.
  StartHost({{"System Settings", "Reseller", "1"}});
  auto resold = ReadOne({line});
  EXPECT_EQ(resold->ShipperParty.Account + "|" + resold->ShipperParty.Name + "|" + resold->ShipperParty.City,
            "HACC|HEADER CO|ALBANY");
  // Multi-shipper: the SHIPPER record of the shipper id; a courier shipment
  // ships from the US and carries the shipper's default name.
  StartHost({{"System Settings", "MultiShipper", "1"}});
  auto multi = ReadOne({Order(4, {{80, "SH2"}, {111, "0"}})});
  EXPECT_EQ(multi->ShipperParty.Account, "999999");
  EXPECT_EQ(multi->ShipperParty.City, "Toronto");
  EXPECT_EQ(multi->ShipperParty.Country, "CA");
  auto courier = ReadOne({Order(4, {{80, "SH2"}, {111, "2"}})});
  EXPECT_EQ(courier->ShipperParty.Country, "US");
  EXPECT_EQ(courier->ShipperParty.Name, "OTHER FREIGHT DESK");
  {
    DATA4 shipper = mOpen(CodeBaseHandle, SystemSettings->DataDir + "\\SHIPPER", "SHIPPER_ID");
    ASSERT_EQ(d4appendBlank(shipper), 0);
    replace(shipper, "SHIPPER_ID", "SH3");
    replace(shipper, "SH_COUNTRY", "PR");
    d4close(shipper);
  }
  EXPECT_EQ(ReadOne({Order(4, {{80, "SH3"}, {111, "2"}})})->ShipperParty.Country, "PR");
}

TEST_F(HeaderRulesTest, DefaultServiceLevel) {
  StartHost({{"System settings", "Default Domestic SrvLvl", "STANDARD"},
             {"System settings", "Default U.S.A. SrvLvl", "STANDARD"},
             {"System settings", "Default International SrvLvl", "EXPRESS"}});
  const struct {
    const char *Country, *Courier, *Expected;
  } kCases[] = {
      {"CA", "0", "11"},  // the domestic lane's standard slot
      {"US", "0", "25"},  // the US lane's standard slot
      {"DE", "0", "31"},  // express abroad
      {"US", "1", ""},    // "SKYVAULT" names no slot
  };
  for (const auto &c : kCases) {
    auto s = ReadOne({HLine(4, {{5, "X"}, {11, c.Country}, {16, "P"}, {111, c.Courier}})});
    EXPECT_EQ(s->srv_lvl, c.Expected) << c.Country << " courier " << c.Courier;
  }
  // A header's own service level stays.
  EXPECT_EQ(ReadOne({HLine(4, {{11, "CA"}, {15, "2"}, {16, "P"}})})->srv_lvl, "02");
}

}  // namespace
