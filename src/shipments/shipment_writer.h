#pragma once
// Writing a numbered shipment into the host's SHIPMENT, PACKAGE, DANGER and
// INVOICE tables. Dir ends with a backslash; table names come bare. A row is
// updated in place when its key exists (recalled first when a take-back
// marked it deleted: the id is being saved again) and appended otherwise;
// saving never deletes a row. Every operation answers whether each open,
// seek, append and write it made worked, so that a failed save is not taken
// for a saved one; a save stops at its first refused write. A number that its
// column cannot hold refuses the write, or under a misfit scope is stored as
// 0 and named there (field_fit.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

class TShipment;
class TShipperInfo;

// The shipment row, its packages with their dangerous goods, and its invoice
// lines when the shipment id has no undeleted invoice row yet.
bool SaveShipment(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable,
                  std::string_view PackageTable, std::string_view DangerTable, std::string_view InvoiceTable);

// With [AutoImport] "OverwriteOrder" on, the first earlier imported or error
// shipment whose first reference equals this one's (upper-cased, whole) gets
// "DELETE" as its first reference; a blank first reference marks nothing.
// Then SaveShipment in every case.
bool SaveOverwritingByReference(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable,
                                std::string_view PackageTable, std::string_view DangerTable,
                                std::string_view InvoiceTable);

bool WriteShipment(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable);
// The SHIPMENT row alone (and, for a new consolidation, its CONSOL row and
// its master shipment).
bool WriteShipmentRecord(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable);

// The party columns of Prefix ("sh", "st", "so", "bt", "dt") on the current
// row. A Canadian party's province is set from its postal code first.
bool WriteParty(DATA4 Table, TShipperInfo &Party, std::string_view Prefix);

// The shipment id of the last shipment written without ars (0 at start);
// every shipment written with ars takes it as ARS_Master.
extern int32_t LastPlainId;

// RS as the SHIPMENT column codes it: 0, 1..5 -> 0, 4, 6, 2, 3, 5.
int32_t ReturnServiceColumnCode(uint8_t Kind);
