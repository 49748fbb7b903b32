#pragma once
// Consolidated clearance: ports of entry, customs unions, open consolidations,
// the lead shipment of a consolidation and its master shipment.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

class TShipment;
class TServices;

// ---- ports of entry -------------------------------------------------------------
// The port of entry of a destination for a service slot (1..5 have a USE_PORT
// flag; other slots find none); "" when none.
std::string FindPortOfEntry(std::string_view Country, std::string_view Province, std::string_view Postal, bool EUCC,
                            int Slot);
std::string FindPortOfEntryByService(std::string_view Country, std::string_view Province, std::string_view Postal,
                                     bool EUCC, std::string_view ServiceCode);
// Table: USE_PORT open on tag CTRY_POST. The first row of Key with the slot's
// flag and the EUCC flag given; "" when none.
std::string FindPortInTable(DATA4 Table, std::string_view Key, int Slot, bool EUCC);
// CTRY_CODE of the port in PORTS; "" when not found.
std::string PortCountry(std::string_view Port);
// True for equal countries or countries sharing a customs confederation.
bool SameCustomsConfederation(std::string_view CountryA, std::string_view CountryB);
// The port of entry of the ship-to party for the shipment's service, among the
// customs-union ports for RLX 2; "" when none.
std::string ShipToPortOfEntry(const TShipment &Shipment);

// ---- consolidations ---------------------------------------------------------------
// The lead number of the first consolidation not void whose CONSOL row
// Matches accepts; none when none does. No tag answers "open", so this walks
// CONSOL, which holds one row per consolidation.
std::optional<std::string> FirstOpenConsolidation(const std::function<bool(DATA4 Consol)> &Matches);
// The lead number of an open consolidation to join, "*" to open a new one, ""
// when the destination has no port of entry.
std::string FindOpenPortConsolidation(const TShipment &Shipment);
// The importer of record of ws_id from RLXIOR into the sold-to, the master
// invoice texts, the port and track_no; false (nothing changed) when not found.
bool LoadImporterOfRecord(TShipment &Shipment);
void SetMasterInvoiceTexts(TShipment &Shipment, std::string_view InvNo, std::string_view Comments,
                           std::string_view Description, std::string_view Declaration);
// The lead shipment's shipper (and sold-to), service, terms and port.
void LoadConsolidationLead(TShipment &Shipment, std::string_view Lead, bool WithSoldTo);
// A child that has its port joins the open consolidation of that port, taking
// the lead's values with its sold-to, or opens a new one (track_no "*").
void JoinPortConsolidation(TShipment &Shipment);

// Mismatch codes of a child against its consolidation's lead.
enum ConsolidationMismatch : int {
  kConsolMatch = 0,
  kConsolShipperId = 1,
  kConsolShipperAddress = 2,
  kConsolSoldToId = 3,
  kConsolSoldToAddress = 4,
  kConsolService = 5,
  kConsolBillOption = 6,
  kConsolTerms = 7,
  kConsolCurrency = 8,
  kConsolRlxKind = 9,
  kConsolPort = 10,
  kConsolUnits = 11,
  kConsolLeadMissing = 12,
  kConsolNoLead = 13,
  kConsolBroker = 14,
};
// Code: the last item found different (see ConsolidationMismatch); true when 0.
bool CheckConsolidationLead(TShipment &Shipment, std::string_view Lead, int &Code);
bool MatchesConsolidationLead(TShipment &Shipment, std::string_view Lead);
// The companion tracking number recorded for the lead; "" when not found.
std::string ConsolTrackNo(const TShipment &Shipment, std::string_view Lead);

// Builds the master of the consolidation the child opens, numbers it and
// saves it as imported; false when the save failed.
bool SaveConsolidationMaster(const TShipment &Child);

// ---- saved children (the print dispatcher) ---------------------------------------
// ShipPath: the path of the SHIPMENT table.
bool IsNonResidentImporterChild(std::string_view ShipPath, int32_t Id);
// 0 a US ground child, 1 a US air child, 2 a child outside the US; -1 when the
// id is not in the table.
int ConsolidationChildClass(std::string_view ShipPath, int32_t Id);
int ConsolidationChildClassOf(DATA4 Table, const TServices &Services);
