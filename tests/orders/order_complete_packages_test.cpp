// Package preparation and invoice totals of an order's completion.
#include <gtest/gtest.h>

#include <memory>

#include "orders/order.h"
#include "orders/order_complete.h"
#include "shipments/shipment.h"

namespace {

// Package preparation, the choice of how an order is saved, and the invoice totals are tested on
// shipments built in memory. This helper adds one package per weight, each measuring 7 by 7 by 7,
// so a test can tell sizes that PreparePackages set from those it left alone. The shipment's
// courier, package type and return service are set before PreparePackages runs, because its
// results depend on them.
TShipment &WithPackages(TShipment &s, std::initializer_list<double> weights) {
  for (double w : weights) {
    auto p = std::make_unique<TPackage>();
    p->WGT = w;
    p->LENGTH = p->WIDTH = p->HEIGHT = 7;
    s.AddPackage(std::move(p));
  }
  return s;
}

TEST(OrderCompletePackages, ExpressBoxSizesByTypeCourierAndUnits) {
  // Courier 0 gets fixed sizes for types 3 to 6, in the units of the metric flag: type 3 is 18 x
  // 13 x 3 or 46 x 32 x 8. Type 1, and type 4 with courier 1, are cleared to zero, while types 0
  // and 7 keep the 7s.
  struct Case {
    uint8_t carrier, pkgType;
    bool metric;
    float l, w, h;
  } cases[] = {
      {0, 3, false, 18, 13, 3}, {0, 3, true, 46, 32, 8},  {0, 4, true, 97, 15, 15}, {0, 5, false, 15, 11, 3},
      {0, 6, true, 33, 28, 5},  {1, 4, true, 0, 0, 0},    {0, 1, false, 0, 0, 0},   {0, 0, false, 7, 7, 7},
      {0, 7, true, 7, 7, 7},    {2, 7, false, 7, 7, 7},
  };
  for (const Case &c : cases) {
    TShipment s;
    s.CARRIER = c.carrier;
    s.pkg_type = c.pkgType;
    WithPackages(s, {1, 1});
    PreparePackages(s, false, c.metric);
    for (const auto &p : s.Packages) {
      EXPECT_EQ(p->LENGTH, c.l) << int(c.carrier) << "/" << int(c.pkgType) << "/" << c.metric;
      EXPECT_EQ(p->WIDTH, c.w);
      EXPECT_EQ(p->HEIGHT, c.h);
    }
  }
}

TEST(OrderCompletePackages, WeightsRoundUpToOneDecimal) {
  // Anything beyond a tenth goes up, so 1.01 gives 1.1, but exact tenths such as 0.3 must not gain
  // another one.
  const double cases[][2] = {{2.25, 2.3}, {2.5, 2.5}, {0, 0}, {1.01, 1.1}, {0.3, 0.3}};
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(RoundUpOneDecimal(c[0]), c[1]) << c[0];
}

TEST(OrderCompletePackages, DeliveryConfirmationRemovedForReturnsAndFreight) {
  struct Case {
    uint8_t carrier, rs;
    bool kept;
  } cases[] = {{0, 0, true}, {1, 0, true}, {0, 1, false}, {2, 0, false}, {3, 0, false}};
  for (const Case &c : cases) {
    TShipment s;
    s.CARRIER = c.carrier;
    s.RS = c.rs;
    s.VRBL_CONF = true;
    WithPackages(s, {1});
    s.Packages[0]->DEL_CONF = true;
    s.Packages[0]->DelConfKind = 2;
    PreparePackages(s, false, false);
    EXPECT_EQ(s.Packages[0]->DEL_CONF, c.kept);
    EXPECT_EQ(s.Packages[0]->DelConfKind, c.kept ? 2 : 0);
    // The verbal confirmation follows its own rule: it stays for courier 1 alone, so courier 0
    // without a return loses it while keeping the delivery confirmation.
    EXPECT_EQ(s.VRBL_CONF, c.carrier == 1);
  }
}

TEST(OrderCompletePackages, FreightFromTheOrderFileCarriesTheTotalAndCartons) {
  TShipment s;
  s.CARRIER = 2;
  s.pkg_type = 7;
  WithPackages(s, {450.04, 10, 20});
  const char *refs[] = {"3", "12", "x"};
  for (int i = 0; i < 3; ++i) {
    s.Packages[i]->NUMCARTONS = i + 1;
    s.Packages[i]->REFERENCE4 = refs[i];
  }
  PreparePackages(s, true, false);
  // The total is the first package's weight, unrounded, not the sum of 480.04. Every package then
  // carries it rounded up, 450.1, and the carton sum 1 + 2 + 3 = 6.
  EXPECT_DOUBLE_EQ(s.tot_wgt, 450.04);
  for (const auto &p : s.Packages) {
    EXPECT_DOUBLE_EQ(p->WGT, 450.1);
    EXPECT_EQ(p->CARTONS, 6);
  }
  EXPECT_EQ(s.Packages[0]->REFERENCE4, "3");
  // "12" and "x" are both replaced by "1", while "3" is kept.
  EXPECT_EQ(s.Packages[1]->REFERENCE4, "1");
  EXPECT_EQ(s.Packages[2]->REFERENCE4, "1");
}

TEST(OrderCompletePackages, SaveWayIsTheFirstCaseThatApplies) {
  // Discarding matters only after a failure, and a failed order without packages is an Error even
  // then. For a good order a COD amount comes before automatic printing.
  struct Case {
    bool failed, discard;
    size_t packages;
    double cod;
    bool autoPrint;
    TSaveWay way;
  } cases[] = {
      {true, true, 1, 5, true, TSaveWay::Dropped},    {true, true, 0, 0, true, TSaveWay::Error},
      {true, false, 1, 5, true, TSaveWay::Error},     {false, true, 1, 5, true, TSaveWay::ImportedCOD},
      {false, false, 1, 0, false, TSaveWay::Imported}, {false, false, 1, 0, true, TSaveWay::Printed},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ChooseSaveWay(c.failed, c.discard, c.packages, c.cod, c.autoPrint), c.way);
}

TEST(OrderCompletePackages, InvoiceTotals) {
  int32_t processed = 0, errors = 0, stop = 0;
  TOrder order(&processed, &errors, &stop);
  order.CurrentShipment = std::make_unique<TNACBShipment>();
  struct Line {
    // 3 x 0.001 is 0.003 and counts as 0.01. The sum is 0.01 + 21 + 0 - 2 = 19.01, so negative
    // lines reduce it.
    int32_t units;
    double value, total;
  } lines[] = {{3, 0.001, 0.01}, {2, 10.5, 21}, {0, 5, 0}, {1, -2, -2}};
  for (const Line &l : lines) {
    auto line = std::make_unique<TInvoiceLine>();
    line->num_units = l.units;
    line->unit_value = l.value;
    // A stale value that must be overwritten, also on the line with zero units.
    line->total_val = 99;
    order.CurrentShipment->InvoiceLines.push_back(std::move(line));
  }
  order.UpdateInvoiceTotals();
  for (size_t i = 0; i < std::size(lines); ++i)
    EXPECT_DOUBLE_EQ(order.CurrentShipment->InvoiceLines[i]->total_val, lines[i].total);
  EXPECT_DOUBLE_EQ(order.CurrentShipment->inv_total, 19.01);
  order.FreeShipment();
  EXPECT_EQ(order.CurrentShipment, nullptr);
  order.FreeShipment();  // a second time is harmless
}

}  // namespace
