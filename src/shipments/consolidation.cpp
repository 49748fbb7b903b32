/*
 * Finds the open consolidation a child shipment can join, copies the lead's values into the child
 * and checks whether the two agree. The path runs from a lead number to its CONSOL row and from
 * there, by SHIPMENTID, to the lead's SHIPMENT row. The result of the search travels in track_no:
 * a lead number, "*" for a new consolidation, or an empty string when there is no port of entry.
 * Tables are opened for the length of one call, so no row position carries over between methods;
 * helpers given a DATA4 move or read their caller's position.
 */
#include "shipments/consolidation.h"

#include "config/services.h"
#include "config/shipper_info.h"
#include "config/tolerant_fields.h"
#include "shipments/billing_options.h"
#include "shipments/shipment.h"
#include "shipments/shipment_loader.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"

namespace {

using shipments::OpenTable;

// Positions CONSOL on the lead and SHIPMENT on the shipment that opened it.
bool SeekLead(DATA4 consol, DATA4 shipment, std::string_view lead) {
  // CONSOL has to be sought first, because its row supplies the SHIPMENTID for the second seek.
  // After false, neither table may be read as the lead's.
  return d4seek(consol, lead) == r4success && d4seekDouble(shipment, lfetch(consol, "SHIPMENTID")) == r4success;
}

// ShipperId is not compared here, since CheckConsolidationLead tests it under codes of its own. A
// difference in CustomerId alone is enough to make two parties differ.
bool SameAddress(const TShipperInfo &a, const TShipperInfo &b) {
  return a.Account == b.Account && a.Name == b.Name && a.Address == b.Address && a.PostalCode == b.PostalCode &&
         a.City == b.City && a.Province == b.Province && a.Country == b.Country && a.Contact == b.Contact &&
         a.Phone == b.Phone && a.Fax == b.Fax && a.TaxId == b.TaxId && a.CustomerId == b.CustomerId;
}

// Expects ship to stand on the lead's row. The lead's RLX decides which port counts: with 1 the
// row must hold port1 and the very same country, with 2 it must hold port2 and a country of the
// same customs confederation. Any other RLX, including the default 0, never joins.
bool JoinsOpenConsolidation(DATA4 ship, const TShipment &s, const std::string &port1, const std::string &port2,
                            int slot, bool lookupSoldTo) {
  const int32_t rlx = SafeIFetch(ship, "RLX", 0);
  const std::string port = SafeFetch(ship, "PORT_CODE", "");
  const std::string country = fetch(ship, "ST_COUNTRY");
  const std::string &wanted = s.ShipToParty.Country;
  const bool samePort = (rlx == 1 && port == port1 && country == wanted) ||
                        (rlx == 2 && port == port2 && SameCustomsConfederation(country, wanted));
  // Services are compared by slot, so different codes of one slot can share a consolidation. ws_id
  // counts only with LookupSoldTo, because the master then takes its sold-to from the RLXIOR row
  // of that ws_id.
  return samePort && TServices::SlotOfServiceCode(fetch(ship, "SRV_LVL")) == slot &&
         (!lookupSoldTo || fetch(ship, "WS_ID") == s.ws_id);
}

}  // namespace

std::string FindOpenPortConsolidation(const TShipment &Shipment) {
  const TShipment &s = Shipment;
  const int slot = TServices::SlotOfServiceCode(s.srv_lvl);
  const TShipperInfo &to = s.ShipToParty;
  // Both ports are looked up because the child's own RLX plays no part in the search: port1 is
  // held against leads with RLX 1, port2 against leads with RLX 2.
  const std::string port1 = FindPortOfEntry(to.Country, to.Province, to.PostalCode, false, slot);
  const std::string port2 = FindPortOfEntry(to.Country, to.Province, to.PostalCode, true, slot);
  if (port1.empty() && port2.empty()) return {};
  const auto settings = shipments::CurrentPersistSettings();
  OpenTable ship(shipments::DataTable(settings, "SHIPMENT"), "SHIPMENTID");
  // SHIPMENT stays open for the whole walk and is repositioned for each CONSOL row tried. A row
  // whose SHIPMENTID finds no shipment is passed over.
  const std::optional<std::string> lead = FirstOpenConsolidation([&](DATA4 c) {
    return d4seekDouble(ship.get(), lfetch(c, "SHIPMENTID")) == r4success &&
           JoinsOpenConsolidation(ship.get(), s, port1, port2, slot, settings.LookupSoldTo);
  });
  return lead.value_or("*");
}

std::optional<std::string> FirstOpenConsolidation(const std::function<bool(DATA4 Consol)> &Matches) {
  OpenTable consol(shipments::DataTable(shipments::CurrentPersistSettings(), "CONSOL"), "LEAD_TRACK");
  DATA4 c = consol.get();
  for (int rc = d4top(c); rc == r4success; rc = d4skip(c, 1)) {
    // VOID is tested first, so Matches never sees a void row. Matches must leave the CONSOL
    // position alone, since LEAD_TRACK is read and the walk goes on from it.
    if (!tfetch(c, "VOID") && Matches(c)) return fetch(c, "LEAD_TRACK");
  }
  return std::nullopt;
}

void SetMasterInvoiceTexts(TShipment &Shipment, std::string_view InvNo, std::string_view Comments,
                           std::string_view Description, std::string_view Declaration) {
  Shipment.mci_invno = std::string(InvNo);
  Shipment.mci_comnts = std::string(Comments);
  Shipment.mci_desc = std::string(Description);
  Shipment.mci_decl = std::string(Declaration);
}

// The ship-to party, srv_lvl and RLX must be set before the call, as the port and the
// consolidation are derived from them. True says only that the importer was found; track_no can
// still come back empty or "*".
bool LoadImporterOfRecord(TShipment &Shipment) {
  TShipment &s = Shipment;
  const auto settings = shipments::CurrentPersistSettings();
  {
    OpenTable ior(shipments::DataTable(settings, "RLXIOR"), "IOR_ID");
    DATA4 t = ior.get();
    if (d4seek(t, s.ws_id) != r4success) return false;
    TShipperInfo &so = s.SoldToParty;
    // The row supplies no customer id, so the one of the previous sold-to must not survive next to
    // the new name and address.
    so.CustomerId.clear();
    so.Account = fetch(t, "so_acctno");
    so.TaxId = fetch(t, "so_taxid");
    so.Name = fetch(t, "so_name");
    so.Contact = fetch(t, "so_contact");
    so.Phone = fetch(t, "so_phone");
    for (int line = 1; line <= 3; ++line) so.SetAddress(line, fetch(t, "so_addr" + std::to_string(line)));
    so.Country = fetch(t, "so_ctry");
    so.SetPostalCode(fetch(t, "so_postal"));
    so.City = fetch(t, "so_city");
    so.Province = fetch(t, "so_prov");
    SetMasterInvoiceTexts(s, fetch(t, "mci_invno"), fetch(t, "mci_comnts"), fetch(t, "mci_desc"),
                          fetch(t, "mci_decl"));
  }
  s.PORT_CODE = ShipToPortOfEntry(s);
  s.track_no = FindOpenPortConsolidation(s);
  return true;
}

std::string ShipToPortOfEntry(const TShipment &Shipment) {
  const TShipperInfo &to = Shipment.ShipToParty;
  return FindPortOfEntryByService(to.Country, to.Province, to.PostalCode, Shipment.RLX == 2, Shipment.srv_lvl);
}

// When either seek fails the shipment stays as it was and the caller gets no sign of it. Otherwise
// the lead's service, billing and terms replace whatever the child had.
void LoadConsolidationLead(TShipment &Shipment, std::string_view Lead, bool WithSoldTo) {
  const auto settings = shipments::CurrentPersistSettings();
  OpenTable consol(shipments::DataTable(settings, "CONSOL"), "LEAD_TRACK");
  OpenTable ship(shipments::DataTable(settings, "SHIPMENT"), "SHIPMENTID");
  DATA4 t = ship.get();
  if (!SeekLead(consol.get(), t, Lead)) return;
  TShipment &s = Shipment;
  ReadParty(t, s.ShipperParty, "sh");
  if (WithSoldTo) ReadParty(t, s.SoldToParty, "so");
  s.srv_lvl = fetch(t, "SRV_LVL");
  s.bill_opt = fetch(t, "BILL_OPT");
  s.terms_sale = fetch(t, "TERMS_SALE");
  s.curr_type = fetch(t, "CURR_TYPE");
  s.cst_broker = fetch(t, "CST_BROKER");
  s.RLX = static_cast<uint8_t>(SafeIFetch(t, "RLX", 0));
  s.PORT_CODE = SafeFetch(t, "PORT_CODE", "");
}

// Meant for a child whose destination has a port of entry, since only "*" skips the load. With "*"
// the child keeps its own values, which SaveConsolidationMaster can then pass on to the master.
void JoinPortConsolidation(TShipment &Shipment) {
  const std::string lead = FindOpenPortConsolidation(Shipment);
  Shipment.track_no = lead;
  if (lead != "*") LoadConsolidationLead(Shipment, lead, true);
}

bool CheckConsolidationLead(TShipment &Shipment, std::string_view Lead, int &Code) {
  Code = kConsolMatch;
  const auto settings = shipments::CurrentPersistSettings();
  OpenTable consol(shipments::DataTable(settings, "CONSOL"), "LEAD_TRACK");
  // The two early exits differ: kConsolNoLead means there is no CONSOL row, kConsolLeadMissing
  // that the row exists but its SHIPMENT or PACKAGE row does not. Both leave before the
  // comparisons, which need positioned rows.
  if (d4seek(consol.get(), Lead) != r4success) {
    Code = kConsolNoLead;
    return false;
  }
  const int32_t leadId = lfetch(consol.get(), "SHIPMENTID");
  OpenTable ship(shipments::DataTable(settings, "SHIPMENT"), "SHIPMENTID");
  OpenTable package(shipments::DataTable(settings, "PACKAGE"), "SHIPMENTID");
  DATA4 t = ship.get();
  if (d4seekDouble(t, leadId) != r4success || d4seekDouble(package.get(), leadId) != r4success) {
    Code = kConsolLeadMissing;
    return false;
  }
  const TShipment &s = Shipment;
  TShipperInfo shipper(kPartyShipper);
  TShipperInfo soldTo(kPartySoldTo);
  ReadParty(t, shipper, "sh");
  ReadParty(t, soldTo, "so");
  // The lead's BILL_OPT is compared with the translated option; an empty translation falls back to
  // the child's bill_opt as it stands.
  std::string billOption = TranslateBillOption(s, s.bill_opt);
  if (billOption.empty()) billOption = s.bill_opt;
  // The writer stores shipper_id only for resellers and multi-shipper
  // installations; elsewhere the lead's is always blank and proves nothing.
  const bool storesShipperId = settings.Reseller || settings.MultiShipper;
  // In test order; every difference overwrites the code.
  const std::pair<bool, int> tests[] = {
      {storesShipperId && s.ShipperParty.ShipperId != shipper.ShipperId, kConsolShipperId},
      {!SameAddress(s.ShipperParty, shipper), kConsolShipperAddress},
      {s.SoldToParty.ShipperId != soldTo.ShipperId, kConsolSoldToId},
      {!SameAddress(s.SoldToParty, soldTo), kConsolSoldToAddress},
      {s.srv_lvl != fetch(t, "SRV_LVL"), kConsolService},
      {billOption != fetch(t, "BILL_OPT"), kConsolBillOption},
      {s.terms_sale != fetch(t, "TERMS_SALE"), kConsolTerms},
      {s.curr_type != fetch(t, "CURR_TYPE"), kConsolCurrency},
      {s.cst_broker != fetch(t, "CST_BROKER"), kConsolBroker},
      {s.RLX != ifetch(t, "RLX"), kConsolRlxKind},
      {s.PORT_CODE != fetch(t, "PORT_CODE"), kConsolPort},
      {tfetch(package.get(), "METRIC") != settings.MetricUnits, kConsolUnits},
  };
  // There is no break, so the last difference wins, not the highest code. If service and port
  // differ, Code goes from 5 to 10; if broker and RLX differ, it goes from 14 to 9. Reordering the
  // tests changes what callers are told.
  for (const auto &[differs, code] : tests)
    if (differs) Code = code;
  return Code == kConsolMatch;
}

bool MatchesConsolidationLead(TShipment &Shipment, std::string_view Lead) {
  int code = 0;
  return CheckConsolidationLead(Shipment, Lead, code);
}

std::string ConsolTrackNo(const TShipment &Shipment, std::string_view Lead) {
  const auto settings = shipments::CurrentPersistSettings();
  OpenTable consol(shipments::DataTable(settings, "CONSOL"), "LEAD_TRACK");
  if (d4seek(consol.get(), Lead) != r4success) return {};
  return fetch(consol.get(), "TRACK_NO");
}

// True takes RLX 1, a ship-to in the US and a sold-to in Canada together. An id that is not in the
// table simply gives false.
bool IsNonResidentImporterChild(std::string_view ShipPath, int32_t Id) {
  OpenTable ship(ShipPath, "SHIPMENTID");
  DATA4 t = ship.get();
  return d4seekDouble(t, Id) == r4success && SafeIFetch(t, "RLX", 0) == 1 && fetch(t, "ST_COUNTRY") == "US" &&
         fetch(t, "SO_COUNTRY") == "CA";
}

// The country is decided first, so the service does not matter outside the US. Within it, slot 5
// gives 0 and any other slot gives 1.
int ConsolidationChildClassOf(DATA4 Table, const TServices &Services) {
  if (fetch(Table, "ST_COUNTRY") != "US") return 2;
  return TServices::SlotOfServiceCode(fetch(Table, "SRV_LVL")) == 5 ? 0 : 1;
}

int ConsolidationChildClass(std::string_view ShipPath, int32_t Id) {
  OpenTable ship(ShipPath, "SHIPMENTID");
  // The -1 keeps an unknown id apart from class 0, so callers must not treat the result as a plain
  // flag.
  if (d4seekDouble(ship.get(), Id) != r4success) return -1;
  return ConsolidationChildClassOf(ship.get(), TServices());
}
