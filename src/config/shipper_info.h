#pragma once
// The record of one party of a shipment (shipper, ship-to, sold-to, bill-to,
// duties payer, freight shipper), its loaders from the SHIPPER table and the
// host INI file, the shipper's lazily loaded zone data, and the small routines
// over SHIPPER and SHIPPERNAME.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini_file.h"
#include "platform/xbase/table_access.h"

// Party kinds.
constexpr uint8_t kPartyShipper = 0;  // also the freight shipper
constexpr uint8_t kPartyShipTo = 1;
constexpr uint8_t kPartySoldTo = 2;
constexpr uint8_t kPartyBillTo = 3;
constexpr uint8_t kPartyDutyPayer = 4;

class TShipperInfo {
public:
  explicit TShipperInfo(uint8_t kind);

  // Every string empty, Booleans false, numbers 0, except ZoneTable and Slic -1,
  // ExtRangeHigh 9998; the zone data not loaded. Kind stays.
  void Clear();

  void SetAddress(int index, std::string_view text);  // index 1..3; others ignored
  std::string GetAddress(int index) const;            // "" outside 1..3
  // For a shipper (kind 0) the zone data reloads on the next zone getter.
  void SetPostalCode(std::string_view text);

  void SetNotifyEmail(int slot, std::string_view text);  // slot 0..5 (0: failure address)
  std::string GetNotifyEmail(int slot) const;
  void SetNotifyShip(int slot, bool on);  // slots 1..5
  bool GetNotifyShip(int slot) const;
  void SetNotifyException(int slot, bool on);
  bool GetNotifyException(int slot) const;
  void SetNotifyDelivery(int slot, bool on);
  bool GetNotifyDelivery(int slot) const;
  void SetNotifyKind(int slot, int32_t kind);
  int32_t GetNotifyKind(int slot) const;

  // Kind 0: loads the zone data on first use. Other kinds: -1, -1, 0, 9998
  // without touching a table.
  int32_t GetZoneTable();
  int32_t GetSlic();
  int32_t GetExtRangeLow();
  int32_t GetExtRangeHigh();
  // ZONE_TAB and POSTAL of the rating directory; not retried until the postal
  // code changes.
  void LoadZoneData();

  // The current record of an open SHIPPER table.
  void LoadFromRecord(DATA4 table);
  // The installation's shipper: [Shipper Information] of ini, then the main
  // SHIPPER record of directory.
  void LoadFromIni(const platform::TIniFile &ini, const std::string &directory);
  // Multi-shipper or reseller installations only: the SHIPPER record of the id
  // (the main record for an empty id); not found leaves the party as it was.
  void LoadShipper(std::string_view shipperId);

  uint8_t Kind;
  bool IsMain = false;
  std::string ShipperId;
  std::string Account;
  std::string Name;
  std::array<std::string, 3> Address;
  std::string PostalCode;
  std::string City;
  std::string Province;
  std::string Country;
  std::string Contact;
  std::string Phone;
  std::string Fax;
  std::string TaxId;
  std::string CustomerId;
  std::string LocationId;
  bool Residential = false;
  std::array<std::string, 6> NotifyEmail;  // 0 kvtfail, 1..5 kvtemail1..5
  bool NotifyEnabled = false;
  std::array<bool, 6> NotifyShip{};       // slots 1..5 used
  std::array<bool, 6> NotifyException{};  // slots 1..5 used
  std::array<bool, 6> NotifyDelivery{};   // slots 1..5 used
  std::array<int32_t, 6> NotifyKind{};    // slots 1..5 used
  std::string EmailAsn;
  std::string EmailText;
  bool TradequillAllowed = false;
  bool Tradequill = false;
  std::string exc_rmail;
  std::string exc_smail;
  double exc_amount = 0;
  std::string exc_curr;
  int32_t exc_rpct = 0;
  std::string exc_desc;
  std::string exc_addc;
  bool ZoneLoaded = false;
  int32_t ZoneTable = -1;
  int32_t Slic = -1;
  int32_t ExtRangeLow = 0;
  int32_t ExtRangeHigh = 9998;
  int32_t CseGroupBy = 0;
  float FreightClass = 0;
};

// Each opens and closes its table; none raises. The SHIPPER record is the main
// one when UseMain is set (for the dangerous-goods routines also when
// [System Settings] "Reseller" is on), else the record of the id; a record not
// found answers false.
bool ShipperHasDangerousGoods(std::string_view shipperId, bool useMain);
bool ShipperDangerousGoodsOption(std::string_view shipperId, bool useMain, int option);  // 1..4
bool ShipperAllowsTradequill(std::string_view shipperId);
bool ShipperUsesElectronicInvoice(std::string_view shipperId, bool useMain);
// table: an open SHIPPER table on the main record, locked by the caller.
// Writes BOL_NUM := R * 1000, R uniform in 0..98.
void SeedBolNumber(DATA4 table);
// SH_NAME (upper case) of the first SHIPPERNAME row of the id marked sh_default
// with a name; otherwise def unchanged.
std::string GetShipperName(std::string_view shipperId, std::string_view def);
