/*
 * Completes a shipment once its header has been read, filling gaps from the settings and settling
 * the package, service level and consolidation. The rules are free functions that keep no state of
 * their own; they work through the shipment passed in and read the global settings, and several do
 * nothing without them. Order therefore matters: the shipper defaults can change the shipper
 * country that selects the service table, and ConsolidateOlderHeader sets the RLX value that
 * SettleConsolidationChild tests. JoinOpenConsolidation is that function with a local join that
 * searches the open consolidations.
 */
#include "orders/order_completion_rules.h"

#include <array>
#include <string_view>

#include "config/messages.h"
#include "config/services.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "shipments/consolidation.h"

namespace {

// Without a settings object every setting is off.
bool Setting(const char *Section, const char *Key) { return SystemSettings && SystemSettings->Bool(Section, Key); }

}  // namespace

void SuspendOrder(TShipment &Ship) {
  // The date and the message language both come from the settings, so without them the shipment
  // keeps its earlier date and status.
  if (!SystemSettings) return;
  Ship.rele_date = SystemSettings->Date("Shipments Setup", "ReleaseDate");
  Ship.err_stat = "S";
  Ship.err_code = PickLanguageText(SystemSettings->Str("System Settings", "Language"),
                                   "This shipment is currently Suspended.",
                                   "L'expédition de cet envoi est présentement suspendue.");
}

void DefaultSoldToFromShipTo(TShipment &Ship) { CopyPartyAddress(Ship.ShipToParty, Ship.SoldToParty); }

// The first argument is the source and the second the target. Empty source fields are copied too,
// so they clear what the target held.
void CopyPartyAddress(const TShipperInfo &st, TShipperInfo &so) {
  so.CustomerId = st.CustomerId;
  so.Account = st.Account;
  so.Name = st.Name;
  so.Contact = st.Contact;
  so.Phone = st.Phone;
  so.Fax = st.Fax;
  for (int line = 1; line <= 3; ++line) so.SetAddress(line, st.GetAddress(line));
  so.SetPostalCode(st.PostalCode);
  so.City = st.City;
  so.Province = st.Province;
  so.TaxId = st.TaxId;
}

void DescribeDocumentsOnly(TShipment &Ship) {
  if (Ship.documents && Ship.customs_d.empty()) Ship.customs_d = "DOCUMENTS ONLY";
}

// Version 2 headers qualify without further tests. A version 3 header needs the setting, RLX still
// 0 and one of the two flags: CC true with RLX 0 ends as RLX 1 with both flags false. Other
// versions leave the shipment as it is.
void ConsolidateOlderHeader(TShipment &Ship, int Version) {
  const bool child = Version == 2 || (Version == 3 && Setting("RLX", "Show RLX") && Ship.RLX == 0 &&
                                      (Ship.CSE || Ship.CC));
  if (!child) return;
  Ship.CSE = false;
  Ship.CC = false;
  Ship.RLX = 1;
}

// One given value is enough to make this false, so a package with only WGT 1 is kept by
// PlaceHeaderPackage.
bool IsEmptyPackage(const TPackage &p) {
  return p.LENGTH == 0 && p.WIDTH == 0 && p.WGT == 0 && p.DIM_WGT == 0 && p.DECL_VAL == 0 && p.COD_AMT == 0 &&
         !p.OVER_SIZE && !p.CASH_ONLY && !p.ADD_HAND && p.BOX_NO.empty() && p.REFERENCE1.empty() &&
         p.REFERENCE2.empty() && p.REFERENCE3.empty() && p.REFERENCE4.empty();
}

// Takes ownership of the package. It is either handed on to the shipment or, when it only lends
// its references, destroyed on return.
void PlaceHeaderPackage(TShipment &Ship, std::unique_ptr<TPackage> Package, bool Overwrite) {
  if (!Package) return;
  Package->SHIP_REF1 = Ship.reference0;
  Package->SHIP_REF2 = Ship.reference1;
  if (Overwrite) {
    Ship.AddPackage(std::move(Package));
    return;
  }
  auto &list = Ship.Packages;
  const bool single = Ship.pkg_count == 1;
  // Clearing the empty package first lets the next test treat this case and a list that was empty
  // from the start alike.
  if (single && list.size() == 1 && IsEmptyPackage(*list.front())) list.clear();
  if (single && list.empty()) {
    // The shipment totals replace the weights the package was read with: tot_wgt 12 and a record
    // weight of 5 give WGT 12.
    Package->WGT = Ship.tot_wgt;
    Package->DIM_WGT = Ship.tot_dim;
    Package->DECL_VAL = Ship.decl_value;
    Ship.AddPackage(std::move(Package));
    return;
  }
  // The four references are lent together or not at all. With three of them filled the existing
  // packages keep their own, while SHIP_REF1 and SHIP_REF2 are still refreshed.
  const bool allReferences = !Package->REFERENCE1.empty() && !Package->REFERENCE2.empty() &&
                             !Package->REFERENCE3.empty() && !Package->REFERENCE4.empty();
  for (auto &p : list) {
    p->SHIP_REF1 = Ship.reference0;
    p->SHIP_REF2 = Ship.reference1;
    if (!allReferences) continue;
    p->REFERENCE1 = Package->REFERENCE1;
    p->REFERENCE2 = Package->REFERENCE2;
    p->REFERENCE3 = Package->REFERENCE3;
    p->REFERENCE4 = Package->REFERENCE4;
  }
}

void ApplyShipperDefaults(TShipment &Ship) {
  if (!SystemSettings || !SystemSettings->ShipperInfo) return;
  const bool multi = Setting("System Settings", "MultiShipper");
  const bool reseller = Setting("System Settings", "Reseller");
  // A shipment with a return service keeps the shipper's name and address it came with; only the
  // account can still be replaced, by the line below.
  const bool noReturn = Ship.RS == 0;
  const TShipperInfo &own = *SystemSettings->ShipperInfo;
  TShipperInfo &sh = Ship.ShipperParty;
  if (!multi && !reseller) sh.Account = own.Account;
  if (!multi && !reseller && noReturn) {
    sh.Name = own.Name;
    sh.Contact = own.Contact;
  }
  if (!reseller && noReturn) {
    sh.Phone = own.Phone;
    for (int line = 1; line <= 3; ++line) sh.SetAddress(line, own.GetAddress(line));
    sh.SetPostalCode(own.PostalCode);
    sh.City = own.City;
    sh.Province = own.Province;
    sh.Country = own.Country;
    sh.Fax = own.Fax;
    sh.TaxId = own.TaxId;
  }
  if (multi && noReturn) {
    // Runs after the installation's address has been copied, so whatever the shipper's record
    // loads has the last word.
    sh.LoadShipper(sh.ShipperId);
    // Must follow LoadShipper, which may set the country. With CARRIER other than 0, "CA" becomes
    // "US" and "PR" stays.
    if (Ship.CARRIER != 0 && sh.Country != "PR") sh.Country = "US";
  }
}

namespace {

// The index in this array is the slot handed to GetTrackCode, so reordering the names would pick
// other codes.
constexpr std::array<std::string_view, kServiceSlotCount> kServiceNames = {
    "DAWNLET", "EXPRESS", "EXPRESS SAVER", "EXPEDITED", "TRIDELL", "STANDARD", "ECONOMY"};

// Dereferences the settings and their ShipperInfo, which the caller has to check first.
const char *DefaultServiceKey(const TShipment &Ship) {
  if (Ship.CARRIER != 0 && !Setting("System Settings", "VelmarchNB")) return "Default NACB SrvLvl";
  const std::string &dest = Ship.ShipToParty.Country;
  // Tested before "US", so an installation in the US shipping to the US gets the domestic key and
  // not the U.S.A. one.
  if (dest == SystemSettings->ShipperInfo->Country) return "Default Domestic SrvLvl";
  if (dest == "US") return "Default U.S.A. SrvLvl";
  return "Default International SrvLvl";
}

}  // namespace

void ApplyDefaultServiceLevel(TShipment &Ship, bool ReturnPair) {
  // A level the header gave is never replaced.
  if (!Ship.srv_lvl.empty() || !SystemSettings || !SystemSettings->ShipperInfo) return;
  const std::string name = SystemSettings->Str("System settings", DefaultServiceKey(Ship));
  const std::string &from = Ship.ShipperParty.Country;
  const std::string &to = Ship.ShipToParty.Country;
  TServices services;
  if (ReturnPair)
    services.LoadServiceTable(TServices::TableKind(from, to), Ship.sat_delv, 0, false, false, 0, false, false,
                              false);
  else
    services.LoadServiceTable(TServices::TableKindRS(Ship.RS, from, to, Ship.CARRIER), Ship.sat_delv, 0, false,
                              false, Ship.RS, false, false, false);
  // A configured name that is not in the array matches no slot and leaves the level empty.
  for (int slot = 0; slot < kServiceSlotCount; ++slot)
    if (kServiceNames[slot] == name) Ship.srv_lvl = services.GetTrackCode(slot);
}

void SettleConsolidationChild(TShipment &Ship, void (*Join)(TShipment &)) {
  if (Ship.RLX != 1 && Ship.RLX != 2) {
    Ship.PORT_CODE.clear();
    return;
  }
  // Without a settings object there is no reference data to find a port in.
  Ship.PORT_CODE = SystemSettings ? ShipToPortOfEntry(Ship) : std::string();
  // A child without a port goes back to RLX 0, and Join is not called, so track_no is left alone.
  if (Ship.PORT_CODE.empty()) {
    Ship.RLX = 0;
    return;
  }
  Join(Ship);
}

namespace {

// The order header's join: the first open consolidation whose lead the
// shipment matches, with the lead's values and sold-to.
void JoinMatchingConsolidation(TShipment &Ship) {
  // Set before the search so that it stays as the result when no open consolidation matches.
  Ship.track_no = "*";
  const std::string lead =
      FirstOpenConsolidation([&](DATA4 consol) { return MatchesConsolidationLead(Ship, fetch(consol, "LEAD_TRACK")); })
          .value_or("");
  if (lead.empty()) return;
  Ship.track_no = lead;
  LoadConsolidationLead(Ship, lead, true);
}

}  // namespace

void JoinOpenConsolidation(TShipment &Ship) { SettleConsolidationChild(Ship, JoinMatchingConsolidation); }

void ApplyFreightShipperName(TShipment &Ship) {
  // Has to run after ApplyShipperDefaults, which may replace the name that is passed in here.
  if (Ship.CARRIER != 0) Ship.ShipperParty.Name = GetShipperName(Ship.ShipperParty.ShipperId, Ship.ShipperParty.Name);
}
