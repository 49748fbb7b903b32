/*
 * Holds one party's data, fills it from an INI section or a SHIPPER record, and answers zone
 * questions about a shipper. The zone getters share four cached numbers, which LoadZoneData reads
 * from two rating tables on first use. ZoneLoaded guards that cache, so code that changes the
 * postal code must also clear the flag. The loaders use the global database handle, and some need
 * SystemSettings for the table directories.
 */
#include "config/shipper_info.h"

#include "config/postal_codes.h"
#include "config/settings.h"
#include "config/tolerant_fields.h"
#include "platform/utility.h"

namespace {

constexpr const char *kShipperSection = "Shipper Information";

// The lower bound depends on the array: e-mail addresses use slots 0 to 5, the flags and kinds
// only 1 to 5. A slot outside the range is ignored by the setters and reads as empty, false or 0.
bool IsSlot(int slot, int first) { return slot >= first && slot <= 5; }

}  // namespace

// The member initialisers are the cleared state.
TShipperInfo::TShipperInfo(uint8_t kind) : Kind(kind) {}

// Assigning a fresh object resets each member through its initialiser, so a new field with an
// initialiser is cleared without a change here.
void TShipperInfo::Clear() { *this = TShipperInfo(Kind); }

void TShipperInfo::SetAddress(int index, std::string_view text) {
  if (index >= 1 && index <= 3) Address[index - 1] = std::string(text);
}

std::string TShipperInfo::GetAddress(int index) const {
  return index >= 1 && index <= 3 ? Address[index - 1] : std::string();
}

// Going through this setter matters for a shipper: assigning PostalCode directly would leave the
// zone numbers of the old code in use.
void TShipperInfo::SetPostalCode(std::string_view text) {
  PostalCode = std::string(text);
  if (Kind == kPartyShipper) ZoneLoaded = false;
}

void TShipperInfo::SetNotifyEmail(int slot, std::string_view text) {
  if (IsSlot(slot, 0)) NotifyEmail[slot] = std::string(text);
}
std::string TShipperInfo::GetNotifyEmail(int slot) const { return IsSlot(slot, 0) ? NotifyEmail[slot] : std::string(); }
void TShipperInfo::SetNotifyShip(int slot, bool on) {
  if (IsSlot(slot, 1)) NotifyShip[slot] = on;
}
bool TShipperInfo::GetNotifyShip(int slot) const { return IsSlot(slot, 1) && NotifyShip[slot]; }
void TShipperInfo::SetNotifyException(int slot, bool on) {
  if (IsSlot(slot, 1)) NotifyException[slot] = on;
}
bool TShipperInfo::GetNotifyException(int slot) const { return IsSlot(slot, 1) && NotifyException[slot]; }
void TShipperInfo::SetNotifyDelivery(int slot, bool on) {
  if (IsSlot(slot, 1)) NotifyDelivery[slot] = on;
}
bool TShipperInfo::GetNotifyDelivery(int slot) const { return IsSlot(slot, 1) && NotifyDelivery[slot]; }
void TShipperInfo::SetNotifyKind(int slot, int32_t kind) {
  if (IsSlot(slot, 1)) NotifyKind[slot] = kind;
}
int32_t TShipperInfo::GetNotifyKind(int slot) const { return IsSlot(slot, 1) ? NotifyKind[slot] : 0; }

// ---- zone data ----------------------------------------------------------------------

int32_t TShipperInfo::GetZoneTable() {
  if (Kind != kPartyShipper) return -1;
  if (!ZoneLoaded) LoadZoneData();
  return ZoneTable;
}

int32_t TShipperInfo::GetSlic() {
  if (Kind != kPartyShipper) return -1;
  if (!ZoneLoaded) LoadZoneData();
  return Slic;
}

int32_t TShipperInfo::GetExtRangeLow() {
  if (Kind != kPartyShipper) return 0;
  if (!ZoneLoaded) LoadZoneData();
  return ExtRangeLow;
}

int32_t TShipperInfo::GetExtRangeHigh() {
  if (Kind != kPartyShipper) return 9998;
  if (!ZoneLoaded) LoadZoneData();
  return ExtRangeHigh;
}

void TShipperInfo::LoadZoneData() {
  // Starts from 0, not from the -1 and 9998 of a cleared party. A load that finds nothing
  // therefore answers table 0, SLIC 0 and the range 0..0.
  ZoneTable = 0;
  Slic = ExtRangeLow = ExtRangeHigh = 0;
  ZoneLoaded = true;  // a failed load is not retried until the postal code changes
  if (!SystemSettings) return;
  const std::string fsa = util::CopyLeft(PostalCode, 3);
  const std::string &dir = SystemSettings->RatingDir;
  // A small carrier table of FSA ranges; the first range that holds the FSA wins.
  DATA4 zones = mOpen(CodeBaseHandle, dir + "\\ZONE_TAB", nullptr);
  for (int rc = d4top(zones); rc == r4success; rc = d4skip(zones, 1)) {
    // Compares as text with both ends included: "M5V" falls in a row from "M1A" to "M9Z".
    if (fetch(zones, "FSA_FROM") <= fsa && fsa <= fetch(zones, "FSA_TO")) {
      ZoneTable = ifetch(zones, "TABLE_NO");
      break;
    }
  }
  d4close(zones);

  DATA4 postal = mOpen(CodeBaseHandle, dir + "\\POSTAL", "POSTAL_TO");
  // This lookup is independent of the one above, so a miss in one table keeps what the other
  // supplied.
  if (postal && SeekPostal(postal, PostalCode)) {
    Slic = ifetch(postal, "SLIC");
    ExtRangeLow = ifetch(postal, "D_EXR_LB");
    ExtRangeHigh = ifetch(postal, "D_EXR_UB");
  }
  d4close(postal);
}

// ---- loaders ----------------------------------------------------------------------------

void TShipperInfo::LoadFromRecord(DATA4 table) {
  ShipperId = fetch(table, "SHIPPER_ID");
  Account = fetch(table, "SH_ACCTNO");
  Name = fetch(table, "SH_NAME");
  Contact = fetch(table, "SH_CONTACT");
  IsMain = tfetch(table, "MAIN");
  Country = SafeFetch(table, "SH_COUNTRY", "");
  // A missing field and a blank one both end as "CA", so Country is never blank after this loader.
  if (util::Trim(Country).empty()) Country = "CA";
  Address[0] = fetch(table, "SH_ADDR1");
  Address[1] = fetch(table, "SH_ADDR2");
  Address[2] = fetch(table, "SH_ADDR3");
  PostalCode = fetch(table, "SH_POSTAL");
  // PostalCode was assigned directly, without the setter, so the cached zone data must be dropped
  // here.
  ZoneLoaded = false;
  City = fetch(table, "SH_CITY");
  Province = fetch(table, "SH_PROV");
  Phone = fetch(table, "SH_PHONE");
  Fax = fetch(table, "SH_FAX");
  TaxId = fetch(table, "SH_TAXID");
  CseGroupBy = ifetch(table, "CSE_GRP_BY");
  TradequillAllowed = SafeTFetch(table, "TRADEQUILL", false);
}

// Works in two layers: the INI values are set first, then a main SHIPPER record, if found,
// overwrites the fields it carries. The INI address and contact thus last only when there is no
// such record.
void TShipperInfo::LoadFromIni(const platform::TIniFile &ini, const std::string &directory) {
  auto read = [&](const char *key) { return ini.ReadString(kShipperSection, key, ""); };
  Account = read("QORAccount");
  ShipperId = read("ShipperID");
  Name = read("CompanyName");

  // Street line: the non-empty parts, in this order, one blank apart.
  std::string line;
  // With StreetNumber "12", StreetName "Main", StreetType "St" and no directions, the line becomes
  // "12 Main St".
  for (const char *key : {"StreetNumber", "StreetDirectionPrefix", "StreetName", "StreetType", "StreetDirectionSuffix"}) {
    const std::string part = read(key);
    if (part.empty()) continue;
    line += line.empty() ? part : " " + part;
  }
  Address[0] = util::Trim(line);

  std::string floorUnit;
  if (const std::string floor = read("AddressFloor"); !floor.empty()) floorUnit = "FLOOR: " + floor;
  // The leading blank separates the unit from the floor, as in "FLOOR: 3 UNIT: 5"; without a floor
  // the trim below removes it.
  if (const std::string unit = read("AddressUnit"); !unit.empty()) floorUnit += " UNIT: " + unit;
  Address[1] = util::Trim(floorUnit);
  Address[2] = util::Trim(read("AddressLine3"));

  SetPostalCode(read("PostalCode"));
  // The setter clears the flag only for kind 0; this clears it for the other kinds too.
  ZoneLoaded = false;
  City = read("City");
  Province = read("Province");
  Contact = read("ContactName");
  Phone = read("Telephone");
  Fax = read("Fax");
  TaxId = read("CustomsID");

  DATA4 shipper = mOpen(CodeBaseHandle, directory + "\\SHIPPER", "MAIN");
  if (shipper && d4seek(shipper, "T") == r4success) LoadFromRecord(shipper);
  d4close(shipper);

  // Reached with a blank Country only when no main record was loaded and the party had no country
  // before; only then does the INI country count.
  if (util::Trim(Country).empty()) Country = ini.ReadString(kShipperSection, "Country", "CA");
}

void TShipperInfo::LoadShipper(std::string_view shipperId) {
  if (!SystemSettings) return;
  if (!SystemSettings->Bool("System Settings", "Reseller") && !SystemSettings->Bool("System Settings", "MultiShipper"))
    return;
  const bool main = shipperId.empty();
  // The tag has to fit the key sought below: MAIN is searched with "T", SHIPPER_ID with the id.
  DATA4 shipper = mOpen(CodeBaseHandle, SystemSettings->MultiShipperDir + "\\SHIPPER", main ? "MAIN" : "SHIPPER_ID");
  if (shipper && d4seek(shipper, main ? std::string_view("T") : shipperId) == r4success) LoadFromRecord(shipper);
  d4close(shipper);
}
