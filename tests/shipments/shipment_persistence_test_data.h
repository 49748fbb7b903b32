/*
 * Builds a filled-in shipment in memory that the persistence tests then number, save and read
 * back. It carries one invoice line and as many packages as asked for, with weights and references
 * that differ (5 and PKG1, then 6 and PKG2), so their rows can be told apart. It sets no shipment
 * id or tracking number: a test calls AssignNumbers or fills them in by hand before saving. The
 * caller owns the result.
 */
#pragma once
// A small shipment to number and save in the persistence tests.
#include <memory>
#include <string>

#include "shipments/shipment.h"

namespace persist_test {

inline std::unique_ptr<TShipment> SampleShipment(int packages = 2) {
  auto s = std::make_unique<TShipment>();
  s->Clear();
  s->CARRIER = 0;
  s->srv_lvl = "01";
  s->pkg_type = 0;
  s->pkg_count = packages;
  s->tot_wgt = 12.5;
  s->bill_opt = "PRE";
  s->BILL_FRT = 1;
  s->reference0 = "ORD-9";
  s->invoice_no = "INV-9";
  s->terms_sale = "FOB";
  s->curr_type = "CAD";
  s->ShipperParty.ShipperId = "SH1";
  s->ShipperParty.Account = "4RT52X";
  s->ShipperParty.Name = "Main Shipper";
  s->ShipperParty.Country = "CA";
  s->ShipperParty.SetPostalCode("K1A 0B1");
  s->ShipToParty.Name = "Receiver";
  s->ShipToParty.Country = "CA";
  s->ShipToParty.SetPostalCode("M5V 2T6");
  s->ShipToParty.Province = "QC";  // set from the postal code when written
  s->SoldToParty.CustomerId = "C7";
  s->SoldToParty.Name = "Buyer";
  s->SoldToParty.Country = "CA";
  s->SoldToParty.SetPostalCode("M5V 2T6");
  for (int k = 0; k < packages; ++k) {
    auto p = std::make_unique<TPackage>();
    p->Clear(false);
    p->WGT = 5 + k;
    p->REFERENCE1 = "PKG" + std::to_string(k + 1);
    s->AddPackage(std::move(p));
  }
  auto line = std::make_unique<TInvoiceLine>();
  line->part_num = "P-1";
  line->num_units = 2;
  line->unit_value = 10;
  s->InvoiceLines.push_back(std::move(line));
  return s;
}

}  // namespace persist_test
