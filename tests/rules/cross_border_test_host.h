#pragma once
// The cross-border rules' installation: the freight host with the parcel
// engine stand-in started over its rating folder, today fixed on Monday
// 2 March 2026, and the shipments that pass every rule.
#include <memory>
#include <string>

#include "freight_test_host.h"
#include "platform/dates.h"
#include "platform/host_path.h"
#include "rating/rating_engines.h"
#include "shipments/shipment.h"

namespace freight_test {

inline TDateTime Day(int y, int m, int d) {
  TDateTime t = 0;
  platform::TryEncodeDate(y, m, d, t);
  return t;
}

class CrossBorderHost : public FreightHost {
 protected:
  void SetUp() override {
    FreightHost::SetUp();
    platform::SetClockForTests([] { return Day(2026, 3, 2); });
    platform::SetProgramDirForTests(ORDERS_BINARY_DIR "/bin");
    StartUSRating(dir + "/ZNRT/");
  }
  void TearDown() override {
    CloseUSRating();
    platform::SetProgramDirForTests("");
    platform::SetClockForTests({});
    FreightHost::TearDown();
  }
};

inline void SetParty(TShipperInfo &p, const char *name, const char *street, const char *postal, const char *city,
                     const char *province, const char *country) {
  p.Name = name;
  p.SetAddress(1, street);
  p.SetPostalCode(postal);
  p.City = city;
  p.Province = province;
  p.Country = country;
  p.Contact = "Ann";
  p.Phone = "6135550100";
}

inline void CopyParty(const TShipperInfo &from, TShipperInfo &to) {
  SetParty(to, from.Name.c_str(), from.GetAddress(1).c_str(), from.PostalCode.c_str(), from.City.c_str(),
           from.Province.c_str(), from.Country.c_str());
  to.Account = from.Account;
}

// Express (U1, slot 1) from Ottawa to Buffalo, prepaid, one 10 lb package
// with its commercial invoice, under PRO 7 of the shipper's freight account
// 1234, the sold-to party the receiver itself.
inline std::unique_ptr<TShipment> PassingParcel() {
  auto s = std::make_unique<TShipment>();
  s->CARRIER = 1;
  s->srv_lvl = "U1";
  s->bill_opt = "PRE";
  s->ShipperParty.ShipperId = "SH1";
  SetParty(s->ShipperParty, "Main Shipper", "1 Main St", "K1A 0B1", "Ottawa", "ON", "CA");
  SetParty(s->ShipToParty, "Buyer Corp", "2 Elm St", "14201", "Buffalo", "NY", "US");
  s->ShipToParty.Account = "B12345";
  CopyParty(s->ShipToParty, s->SoldToParty);
  CopyParty(s->ShipperParty, s->BillToParty);
  s->invoice_no = "INV1";
  s->curr_type = "USD";
  s->cst_broker = "BRK1";
  s->terms_sale = "FOB";
  s->customs_d = "Books";
  s->TRUCK_NO = "9310300123400007";
  s->NRV_ACCTNO = "1234";
  auto line = std::make_unique<TInvoiceLine>();
  line->unit_value = 10;
  line->SetDesc(1, "Books");
  line->num_units = 2;
  line->ctry_org = "CA";
  line->part_num = "P1";
  s->InvoiceLines.push_back(std::move(line));
  auto p = std::make_unique<TPackage>();
  p->WGT = 10;
  s->AddPackage(std::move(p));
  s->pkg_count = 1;
  return s;
}

// The same as LTL freight: two pallets of 4 and 6 of the shipment's 10 cartons.
inline std::unique_ptr<TShipment> PassingFreight() {
  auto s = PassingParcel();
  s->CARRIER = 2;
  auto p = std::make_unique<TPackage>();
  p->WGT = 10;
  s->AddPackage(std::move(p));
  s->pkg_count = 2;
  for (int i = 0; i < 2; ++i) {
    s->Packages[i]->CARTONS = 10;
    s->Packages[i]->NUMCARTONS = i == 0 ? 4 : 6;
  }
  s->Packages[0]->REFERENCE1 = "Handle with care";
  return s;
}

// A print-return-label return (RS 1) within the United States, from Seattle,
// due on Friday.
inline std::unique_ptr<TShipment> PassingReturn() {
  auto s = PassingParcel();
  s->RS = 1;
  s->rele_date = Day(2026, 3, 6);
  SetParty(s->ShipperParty, "West Shipper", "9 Pier St", "98101", "Seattle", "WA", "US");
  return s;
}

}  // namespace freight_test
