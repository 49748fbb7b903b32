#pragma once
// One leg of an order's completion: service, rating, invoice totals, rules,
// then the save by the first way that applies, with its numbering.
#include <functional>
#include <string>
#include <string_view>

#include "config/services.h"
#include "orders/order_complete.h"
#include "shipments/field_fit.h"

class TOrder;
class TShipment;
struct TOrderCompletionSteps;

inline constexpr const char *kChildServiceMessage =
    "This child shipment service level is not valid for this destination";

// What the completion reads of the settings; defaults when there are none.
struct TCompletionSettings {
  bool Metric = false;
  bool SeparateShippers = false;  // "MultiShipper" or "Reseller"
  std::string ShipperCountry;     // the settings shipper's
  std::string DataDir;            // with the backslash the saves are given
};
TCompletionSettings CurrentCompletionSettings();

// Steps 1 to 7 of a leg; answers how the leg ended up.
struct TLegResult {
  TSaveWay Way = TSaveWay::Dropped;
  bool Saved = false;  // the numbering and the save both worked
  bool Kept = false;   // the installation refused: the rows were taken back, the order stays for the next pass
};
TLegResult CompleteLeg(TOrder &Order, TServiceSlot Slot, const TCompletionSettings &Settings);
// Steps 1 to 6: service, rating, invoice totals and rules; answers the way
// the leg is to be saved, with ErrorText for an error shipment. A leg done by
// an earlier pass goes through them only so that the legs after it start
// from the same shipment.
TSaveWay PrepareLeg(TOrder &Order, TServiceSlot Slot, const TCompletionSettings &Settings, std::string &ErrorText);

// The save of one leg by Way, not yet printed; counts an error for failed
// legs and for express C.O.D. legs. A number that cannot be drawn or a save
// that does not work is a refusal of the installation: the rows written are
// taken back and, during an order-file pass, the order is kept for the next
// pass and not counted (else it counts as an error). A value that its column
// cannot hold is a fault of the order: the leg is saved as an error shipment
// naming the value, with the ids it drew, once.
TLegResult SaveLeg(TOrder &Order, TSaveWay Way, const std::string &ErrorText, const TCompletionSettings &Settings);

// Pieces of a leg that the mailing-list engine shares.
// E_INV: courier 0, no return service, across a border, not an envelope nor
// documents, and both the shipper and the destination take electronic invoices.
bool WantsElectronicInvoice(const TShipment &s, const TCompletionSettings &settings, TOrderCompletionSteps &steps);
// Rating by courier code: 0 locally (a return service only within the
// shipper's own country, else the weights alone), 1 the parcel engine, 2 the
// freight engine, 3 and above not rated.
void RateByCourier(TShipment &s, TServiceSlot slot, const TCompletionSettings &settings,
                   TOrderCompletionSteps &steps);
// An id-only numbering: a new shipment id, then package ids and numbers; the
// freight number removed.
bool NumberIdsOnly(TShipment &s, TOrderCompletionSteps &steps, std::string &error);
// Writes the numbered shipment with write: saved; refused by the
// installation; or saved with 0 where a column could not hold a value of the
// order, the first such in Misfit (field_fit.h).
enum class TSaveOutcome { Saved, Refused, Misfit };
TSaveOutcome SaveHoldingValues(TShipment &s, const std::function<bool(TShipment &, std::string_view)> &write,
                               std::string_view Dir, shipments::TMisfit &Misfit);
// What was refused and why, as a clause of a log line: "What: Error" without
// the error's own full stop; What alone without an error.
std::string RefusalText(std::string_view What, const std::string &Error);
