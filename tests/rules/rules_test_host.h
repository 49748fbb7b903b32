#pragma once
// The rules tests' installation (tests/fixtures/rules/host, built once per
// test binary), its settings object, and the shipment that passes every rule,
// which each case changes in one place.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/services.h"
#include "platform/dates.h"
#include "rules/rule_groups.h"
#include "rules/validation.h"
#include "shipments/shipment.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/temp_dir.h"

namespace rulestest {

inline const std::string &RulesHost() {
  static const std::string dir = BuildHost("rules/host");
  return dir;
}

inline void SetParty(TShipperInfo &p, const char *id, const char *account, const char *name, const char *street,
                     const char *postal, const char *city, const char *province, const char *country) {
  p.CustomerId = p.ShipperId = id;
  p.Account = account;
  p.Name = name;
  p.Address[0] = street;
  p.SetPostalCode(postal);
  p.City = city;
  p.Province = province;
  p.Country = country;
  p.Contact = "Ann";
  p.Phone = "6135550100";
}

inline void CopyAddress(const TShipperInfo &from, TShipperInfo &to) {
  SetParty(to, from.ShipperId.c_str(), from.Account.c_str(), from.Name.c_str(), from.Address[0].c_str(),
           from.PostalCode.c_str(), from.City.c_str(), from.Province.c_str(), from.Country.c_str());
}

// Express (slot 1) from Ottawa to Toronto, prepaid, one 5 lb package, the
// sold-to left blank; the shipper pays freight and duties.
inline std::unique_ptr<TShipment> PassingShipment() {
  auto s = std::make_unique<TShipment>();
  s->CARRIER = 0;
  s->srv_lvl = "01";
  s->pkg_type = 0;
  s->bill_opt = "PRE";
  s->BILL_FRT = 1;
  s->BILL_DT = 1;
  s->customs_d = "Books";
  s->ServiceOffered = true;
  SetParty(s->ShipperParty, "SH1", "4RT52X", "Main Shipper", "1 Sussex Dr", "K1A 0B1", "Ottawa", "ON", "CA");
  s->ShipperParty.IsMain = true;
  SetParty(s->ShipToParty, "C1", "A12345", "Receiver Inc", "1 Main St", "M5V 2T6", "Toronto", "ON", "CA");
  CopyAddress(s->ShipperParty, s->BillToParty);
  CopyAddress(s->ShipperParty, s->DutyPayerParty);
  auto p = std::make_unique<TPackage>();
  p->WGT = 5;
  p->DIM_WGT = 3;
  p->LENGTH = 10;
  p->WIDTH = 8;
  p->HEIGHT = 6;
  s->AddPackage(std::move(p));
  s->pkg_count = 1;
  return s;
}

inline TPackage &First(TShipment &s) { return *s.Packages[0]; }

// The same to Buffalo, with the commercial invoice the border needs.
inline void ToBuffalo(TShipment &s) {
  SetParty(s.ShipToParty, "C2", "B12345", "Buyer Corp", "2 Elm St", "14201", "Buffalo", "NY", "US");
  s.invoice_no = "INV1";
  s.curr_type = "CAD";
  s.terms_sale = "FOB";
  auto line = std::make_unique<TInvoiceLine>();
  line->unit_value = 10;
  line->SetDesc(1, "Books");
  line->num_units = 2;
  line->ctry_org = "CA";
  line->part_num = "P1";
  s.InvoiceLines.push_back(std::move(line));
}

inline void ToCountry(TShipment &s, const char *country) {
  ToBuffalo(s);
  SetParty(s.ShipToParty, "C3", "C12345", "Foreign Ltd", "3 High St", "", "Town", "", country);
}

struct Found {
  std::vector<std::string> Messages, Codes;
  bool Answer = false;
  bool ListsCreated = false;
};

inline Found Collect(bool answer, const ValidationErrors &e) {
  Found f;
  f.Answer = answer;
  f.ListsCreated = e.Messages.has_value() || e.Codes.has_value();
  if (e.Messages) f.Messages = *e.Messages;
  if (e.Codes) f.Codes = *e.Codes;
  return f;
}

// Validate with every service available (or those of Available), so that the
// rule tables do not depend on the zone tables.
inline Found CheckParcel(TShipment &s, uint8_t Available = 0x7F) {
  TServices services;
  services.Available = Available;
  ValidationErrors e;
  const bool answer = ValidateWithServices(s, e, services, false);
  return Collect(answer, e);
}

inline Found CheckMore(TShipment &s) {
  ValidationErrors e;
  const bool answer = ValidateMore(s, e);
  return Collect(answer, e);
}

// One shipment that breaks one rule (or the few named): a change of the
// passing shipment, the INI values it needs, what it gives.
struct BreakCase {
  const char *What;
  std::function<void(TShipment &)> Change;
  std::vector<std::string> Messages;
  std::vector<std::string> Codes;
  std::vector<IniSetting> Ini = {};
};

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    dir_ = RulesHost();
    ASSERT_FALSE(dir_.empty());
    if (original_.empty()) original_ = ReadFile(dir_ + "/TOLVARIN.INI");
    Restart({});
    platform::SetClockForTests([] { return Day(2026, 6, 5); });  // a Friday
  }
  void TearDown() override {
    platform::SetClockForTests({});
    settings_.reset();
    WriteFile(dir_ + "/TOLVARIN.INI", original_);
  }
  // The installation's INI as built, with these values, under a new settings object.
  void Restart(const std::vector<IniSetting> &values) {
    settings_.reset();
    WriteFile(dir_ + "/TOLVARIN.INI", original_);
    WriteIniSettings(dir_ + "\\TOLVARIN.INI", values);
    settings_ = std::make_unique<ScopedSettings>(dir_ + "\\TOLVARIN.INI", true);
  }
  static TDateTime Day(int y, int m, int d) {
    TDateTime t = 0;
    platform::TryEncodeDate(y, m, d, t);
    return t;
  }
  // Runs every case on a fresh passing shipment through Check.
  void ExpectEach(std::unique_ptr<TShipment> (*Base)(), const std::vector<BreakCase> &cases,
                  const std::function<Found(TShipment &)> &Check) {
    for (const BreakCase &c : cases) {
      SCOPED_TRACE(c.What);
      Restart(c.Ini);
      auto s = Base();
      c.Change(*s);
      const Found f = Check(*s);
      EXPECT_EQ(f.Messages, c.Messages);
      EXPECT_EQ(f.Codes, c.Codes);
      EXPECT_EQ(f.Answer, !c.Messages.empty());
    }
  }

  std::string dir_;
  static inline std::string original_;
  std::unique_ptr<ScopedSettings> settings_;
};

}  // namespace rulestest
