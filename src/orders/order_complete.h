#pragma once
// Pieces of an order's completion that stand on their own: the express box
// sizes, the package preparation, the choice of how a leg is saved and the
// turning of an outbound leg into its return leg.
#include <cstdint>
#include <string>

class TShipment;

// Sizes of the carrier's express boxes and tubes (package types 3 to 6).
struct TExpressBoxSize {
  double Length, Width, Height;
};
// Null for a package type without a fixed size.
const TExpressBoxSize *ExpressBoxSize(uint8_t PackageType, bool Metric);

// Up to the next tenth (2.25 -> 2.3, 2.5 stays), after removing the noise of
// a computed value.
double RoundUpOneDecimal(double Value);

// Dimensions, weights, cartons, the fourth reference and delivery
// confirmations of every package, and the shipment's VRBL_CONF.
// FreightFromOrderFile: an LTL order of the order file in advanced processing.
void PreparePackages(TShipment &Shipment, bool FreightFromOrderFile, bool Metric);

// How a completed leg is saved, in the order the cases are tried.
enum class TSaveWay {
  Dropped,      // failed, error shipments not kept
  Error,        // "E", with its first message
  ImportedCOD,  // "I": passed, but an express C.O.D. amount is finished in the host
  Imported,     // "I": saved without auto-print
  Printed,      // fully numbered, saved, printed
};
TSaveWay ChooseSaveWay(bool Failed, bool DiscardErrors, size_t PackageCount, double ExpressCOD, bool AutoPrint);

// The return leg of a return pair: no delivery confirmation, C.O.D., COS or
// dangerous goods in any package, no tracking numbers of the outbound leg, and
// shipper and ship-to swapped (account, fax and tax id stay with their parties).
void PrepareReturnLeg(TShipment &Shipment);

// The shipment's tracking numbers (shipment and packages) removed.
void ClearTrackingNumbers(TShipment &Shipment);
