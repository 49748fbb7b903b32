// One mailing-list record into the shipment the default shipment started:
// the customer party (ship-to, or ship-from of a return), the sold-to and
// bill-to parties, billing, country, service, references and the rules that
// follow from them.
#include <cstdio>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "config/shipping_terms.h"
#include "config/zones_tables.h"
#include "orders/maillist.h"
#include "orders/order_completion_rules.h"
#include "orders/order_pass.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/utility.h"
#include "shipments/consolidation.h"

namespace {

// Indexes into MailListFieldNames of the fields read below.
constexpr int kShipToBlock = 2;   // CUST_ID .. TAX_NO
constexpr int kSoldToBlock = 15;  // SO_CUST_ID .. SO_TAX_NO
constexpr int kBillOpt = 28;
constexpr int kCountry = 29;
constexpr int kServiceLevel = 30;
constexpr int kBillToBlock = 31;  // BT_CUSTID .. BT_TAXID
constexpr int kReference1 = 44;
constexpr int kReference2 = 45;

// The 13 fields of a party block, in record order.
enum PartySlot : int {
  kCustomerId, kAccount, kName, kContact, kPhone, kFax, kAddr1, kAddr2, kAddr3, kPostal, kCity, kProvince, kTaxId,
  kPartySlots
};

void SetPartySlot(TShipperInfo &p, int slot, const std::string &v) {
  switch (slot) {
    case kCustomerId: p.CustomerId = v; break;
    case kAccount: p.Account = v; break;
    case kName: p.Name = v; break;
    case kContact: p.Contact = v; break;
    case kPhone: p.Phone = v; break;
    case kFax: p.Fax = v; break;
    case kAddr1: case kAddr2: case kAddr3: p.SetAddress(slot - kAddr1 + 1, v); break;
    case kPostal: p.SetPostalCode(util::DeSpace(v)); break;
    case kCity: p.City = v; break;
    case kProvince: p.Province = v; break;
    case kTaxId: p.TaxId = v; break;
    default: break;
  }
}

bool Setting(const char *key) { return SystemSettings && SystemSettings->Bool("System Settings", key); }

// A country name of the rating directory's COUNTRY table as its code; a
// two-character value is a code already.
std::string CountryCode(const std::string &value) {
  if (value.size() == 2) return value;
  if (value.empty()) return {};
  TRatingTable countries("COUNTRY", "NAME");
  return d4seek(countries, value) == r4success ? fetch(countries, "CODE") : std::string();
}

constexpr const char *kValidBillOptions[] = {"P/P", "SDV", "F/C", "F/D", "TPB"};

// "Read field F" in each mode: the next field of the line, the column of the
// customer record, or the mapped column of the ODBC row.
class RecordFields {
 public:
  RecordFields(TMailList &list, int mode) : list_(list), mode_(mode) {}
  int Mode() const { return mode_; }
  std::string Text(int field) {
    switch (mode_) {
      case 1: return list_.ReadField();
      case 2: return fetch(list_.CustomerTable, field == kCountry ? "COUNTRY" : MailListFieldNames[field]);
      default: {
        const std::string &column = list_.SourceColumns[field];
        return column.empty() || !list_.Statement ? std::string() : list_.Statement->FieldAsString(column);
      }
    }
  }
  // SRV_LVL: the text unchanged from a list line, the number as two digits
  // from a table or a row.
  std::string ServiceLevel() {
    if (mode_ == 1) return list_.ReadField();
    int64_t value = 0;
    if (mode_ == 2) {
      value = ifetch(list_.CustomerTable, "SRV_LVL");
    } else {
      const std::string &column = list_.SourceColumns[kServiceLevel];
      if (!column.empty() && list_.Statement) value = list_.Statement->FieldAsInteger(column);
    }
    char text[24];
    std::snprintf(text, sizeof text, "%.2lld", static_cast<long long>(value));
    return text;
  }
  void Skip(int count) {
    if (mode_ == 1) list_.SkipFields(count);
  }
  // A column of the customer record that the list formats lack.
  std::string CustomerColumn(const char *name) { return mode_ == 2 ? fetch(list_.CustomerTable, name) : ""; }

 private:
  TMailList &list_;
  int mode_;
};

// The customer block into the ship-to party, or into the
// ship-from party of a return service.
void ReadCustomerParty(RecordFields &in, TShipment &s) {
  const bool toShipper = s.RS != 0;
  TShipperInfo &party = toShipper ? s.ShipperParty : s.ShipToParty;
  for (int slot = 0; slot < kPartySlots; ++slot) {
    const std::string value = in.Text(kShipToBlock + slot);
    if (slot != kAccount) {
      SetPartySlot(party, slot, value);
      continue;
    }
    if (!toShipper) {
      if (in.Mode() != 1 || !value.empty()) party.Account = value;
    } else if (!Setting("MultiShipper")) {
      party.Account = SystemSettings && SystemSettings->ShipperInfo ? SystemSettings->ShipperInfo->Account : "";
    } else if (in.Mode() == 2) {
      party.Account = s.ShipToParty.Account;
    } else if (in.Mode() == 3 || !value.empty()) {
      party.Account = value;
    }
  }
  if (!toShipper && s.RLX != 1 && s.RLX != 2) DefaultSoldToFromShipTo(s);
}

// A named sold-to of an ordinary shipment.
void ReadSoldToParty(RecordFields &in, TShipment &s) {
  const std::string id = in.Text(kSoldToBlock + kCustomerId);
  const std::string account = in.Text(kSoldToBlock + kAccount);
  const std::string name = in.Text(kSoldToBlock + kName);
  if (name.empty() || s.RS != 0) {
    in.Skip(kPartySlots - 3);
    return;
  }
  TShipperInfo &so = s.SoldToParty;
  so.CustomerId = id;
  if (!account.empty()) so.Account = account;
  so.Name = name;
  for (int slot = kContact; slot < kPartySlots; ++slot) SetPartySlot(so, slot, in.Text(kSoldToBlock + slot));
}

// The list's bill option under the setting.
void ReadBillOption(RecordFields &in, TShipment &s) {
  if (Setting("Use Mail List Bill Opt")) s.bill_opt = in.Text(kBillOpt);
  else in.Skip(1);
}

// Settled once the record's country is known: collect within the
// shipper's country is freight collect; any option the carrier lacks is prepaid.
void SettleBillOption(TShipment &s) {
  if (Setting("Use Mail List Bill Opt") && s.bill_opt == "COL" && s.ShipperParty.Country == s.ShipToParty.Country)
    s.bill_opt = "F/C";
  for (const char *valid : kValidBillOptions)
    if (s.bill_opt == valid) return;
  s.bill_opt = "P/P";
}

// The record's country, and the countries a return service implies.
void ReadCountry(RecordFields &in, TShipment &s) {
  const std::string code = CountryCode(in.Text(kCountry));
  (s.RS == 0 ? s.ShipToParty : s.ShipperParty).Country = code;
  s.SoldToParty.Country = s.ShipToParty.Country;
  if (s.RS == 0) return;
  if (s.CARRIER == 1) s.ShipToParty.Country = s.ShipperParty.Country == "PR" ? "PR" : "US";
  if (s.CARRIER >= 1) s.ShipperParty.Country = s.ShipToParty.Country;
  CopyPartyAddress(s.ShipperParty, s.SoldToParty);
  s.SoldToParty.Country = s.ShipperParty.Country;
}

// The bill-to party: from a list line only from VERSION 3 on, and then only
// under the setting.
void ReadBillToParty(RecordFields &in, TShipment &s, int32_t version) {
  if (in.Mode() == 1) {
    if (version < 3) return;
    if (!Setting("Use Mail List Bill Opt")) {
      in.Skip(kPartySlots);
      return;
    }
  }
  TShipperInfo &bt = s.BillToParty;
  for (int slot = 0; slot < kPartySlots; ++slot) SetPartySlot(bt, slot, in.Text(kBillToBlock + slot));
  if (in.Mode() == 2) bt.Country = in.CustomerColumn("BT_COUNTRY");
}

}  // namespace

void TMailList::ReadRecord(int Mode, bool IsMLS) {
  if (!CurrentShipment) return;
  TShipment &s = *CurrentShipment;
  int32_t version = 0;
  if (Mode == 1 && IsMLS) {
    version = OrderRecordVersion(ReadField());
    if (version < 1) return;
  } else if (Mode == 1) {
    // The whole padded key must match: an id is never found by its prefix.
    if (ListId.empty() || d4seek(CustomerTable, ListId) != r4success) return;
    Mode = 2;
  }
  RecordFields in(*this, Mode);
  ReadCustomerParty(in, s);
  ReadSoldToParty(in, s);
  ReadBillOption(in, s);
  ReadCountry(in, s);
  SettleBillOption(s);
  if (Setting("Use Mail List Srv Lvl")) s.srv_lvl = in.ServiceLevel();
  else in.Skip(1);
  ReadBillToParty(in, s, version);
  if (Mode == 1 && version >= 4 && Setting("Use Mail List Ref Opt")) {
    s.SetReference(0, in.Text(kReference1));
    s.SetReference(1, in.Text(kReference2));
  } else {
    in.Skip(2);
  }
  if (PrintToSuspend) SuspendOrder(s);
  // A child joins the open consolidation of its port, not one whose lead it matches.
  SettleConsolidationChild(s, JoinPortConsolidation);
  ApplyFreightShipperName(s);
}
