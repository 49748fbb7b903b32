#pragma once
// Reading a shipment back from SHIPMENT-layout tables: the default shipment
// (DEFSHIP, DEFPACK, DEFDNGR, DEFINV) that basic and intermediate processing
// start from, and the parties of a saved row. Rows marked deleted are skipped.
#include <cstdint>
#include <string_view>

#include "platform/xbase/table_access.h"

class TShipment;
class TShipperInfo;

// Folder ends with a backslash. False, and the shipment unchanged, when the
// id has no undeleted row in the shipment table.
bool LoadShipment(TShipment &Shipment, std::string_view Folder, std::string_view ShipTable,
                  std::string_view PackageTable, std::string_view DangerTable, std::string_view InvoiceTable,
                  int32_t Id);
bool LoadTemplate(TShipment &Shipment, std::string_view Folder, std::string_view ShipTable,
                  std::string_view PackageTable, std::string_view DangerTable, std::string_view InvoiceTable,
                  int32_t Id);

// The party columns of Prefix of the current row of Table.
void ReadParty(DATA4 Table, TShipperInfo &Party, std::string_view Prefix);
