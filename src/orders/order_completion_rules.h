#pragma once
// The rules that turn a header into a shipment the completion can rate,
// validate and save, in the order the header applies them.
#include <memory>

#include "shipments/package.h"
#include "shipments/shipment.h"

// 1. Print To Suspend: the run's release date and the suspended status.
void SuspendOrder(TShipment &Ship);
// 2. A merged header's sold-to party starts as a copy of the ship-to party
//    (without its country).
void DefaultSoldToFromShipTo(TShipment &Ship);
// Customer id, account, name, contact, phone, fax, address, postal code, city,
// province and tax id of one party into another (not the country).
void CopyPartyAddress(const TShipperInfo &From, TShipperInfo &To);
// 3. A documents-only shipment without customs description.
void DescribeDocumentsOnly(TShipment &Ship);
// 4. Older order-file headers make the order a consolidation child.
void ConsolidateOlderHeader(TShipment &Ship, int Version);
// 5. The order-file header package: appended, put in place of the default
//    shipment's one empty package, or only lending its references.
void PlaceHeaderPackage(TShipment &Ship, std::unique_ptr<TPackage> Package, bool Overwrite);
// 6. The shipper party from the installation or its SHIPPER record.
void ApplyShipperDefaults(TShipment &Ship);
// 7. The default service level of the lane when the header gave none.
void ApplyDefaultServiceLevel(TShipment &Ship, bool ReturnPair);
// 8. A consolidation child gets its port of entry and joins an open
//    consolidation or opens one; without a port it is an ordinary shipment.
//    Join (given the port) sets track_no; any other shipment has no port.
void SettleConsolidationChild(TShipment &Ship, void (*Join)(TShipment &));
// Rule 8 with the order header's join.
void JoinOpenConsolidation(TShipment &Ship);
// 9. A courier shipment carries the shipper's default name.
void ApplyFreightShipperName(TShipment &Ship);

// True for a package with no value of its own (the default shipment's
// placeholder).
bool IsEmptyPackage(const TPackage &Package);
