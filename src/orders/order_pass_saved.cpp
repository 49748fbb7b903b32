// A leg once saved: the record of progress says so first, then the print
// step and the after-save updates of its shipment, each recorded as it is
// done; and what an interrupted pass left of them, finished before the next
// order is read. The invariant and its window are set out in
// order_pass_progress.h.
#include <memory>

#include "orders/order.h"
#include "orders/order_complete_leg.h"
#include "orders/order_complete_steps.h"
#include "orders/tracking_output.h"
#include "platform/crash_point.h"
#include "platform/log.h"
#include "platform/xbase/table_access.h"
#include "shipments/numbering.h"
#include "shipments/shipment_loader.h"

bool TOrder::RecordAfterSave(const TAfterSaveSteps &steps) {
  std::string error;
  if (progress_.SetAfterSave(steps, error)) return true;
  platform::LogError(error + "; the pass ends");
  passBroken_ = true;
  return false;
}

bool TOrder::FinishLeg(bool Printed, bool Last) {
  const int32_t saved = Printed && CurrentShipment ? CurrentShipment->shipmentid : 0;
  std::string error;
  platform::CrashPoint("intake:saved");
  const bool recorded =
      Last ? progress_.Complete(orderEnd_, orderLines_, saved, error) : progress_.LegDone(saved, error);
  if (!recorded) {
    // Its ids stay in hand: a later pass takes the save back and does it again.
    platform::LogError(error + "; the pass ends");
    passBroken_ = true;
    return false;
  }
  inHand_ = {};
  OfferNumbers({});  // what the next leg draws is its own
  if (Last) lastKeptMessage_.clear();
  platform::CrashPoint("intake:completed");
  return saved == 0 || FinishAfterSaveSteps({saved, 0, -1});
}

void TOrder::PrintRequest(const TPrintRequest &Request) {
  if (passBroken_) return;
  if (printsAsked_++ < afterSave_.PrintsDone) return;  // made before the pass was killed
  // The printing libraries read the tables themselves and may ask the user:
  // nothing of ours is held open meanwhile.
  ReleaseHeldTables();
  OrderCompletionSteps().Print(Request);
  platform::CrashPoint("print:made");
  afterSave_.PrintsDone = printsAsked_;
  RecordAfterSave(afterSave_);
}

bool TOrder::FinishAfterSaveSteps(const TAfterSaveSteps &steps) {
  afterSave_ = steps;
  printsAsked_ = 0;
  PrintShipment();
  if (passBroken_) return false;
  // Where this shipment's lines begin, before the first of them: lines
  // written before a kill are then found and not written again.
  const int64_t resumeFrom = afterSave_.TrackOutFrom;
  if (resumeFrom < 0) {
    afterSave_.TrackOutFrom = TrackOutFileSize();
    if (afterSave_.TrackOutFrom >= 0 && !RecordAfterSave(afterSave_)) return false;
  }
  platform::CrashPoint("aftersave:begun");
  const TCompletionSettings settings = CurrentCompletionSettings();
  OrderCompletionSteps().AfterShipmentSaved(settings.DataDir + "SHIPMENT", settings.DataDir + "PACKAGE",
                                            afterSave_.ShipmentId, resumeFrom);
  platform::CrashPoint("aftersave:updated");
  afterSave_ = {};
  return RecordAfterSave(afterSave_);
}

bool TOrder::FinishInterruptedAfterSave() {
  const TAfterSaveSteps steps = progress_.AfterSave();
  if (steps.ShipmentId == 0) return true;
  const TCompletionSettings settings = CurrentCompletionSettings();
  auto shipment = std::make_unique<TNACBShipment>();
  const std::string id = std::to_string(steps.ShipmentId);
  if (!LoadShipment(*shipment, settings.DataDir, "SHIPMENT", "PACKAGE", "DANGER", "INVOICE", steps.ShipmentId)) {
    platform::LogWarning("Shipment " + id + ", saved by an interrupted pass over " + OrderFile.Path() +
                         ", is no longer in SHIPMENT: its printing and tracking output are left undone");
    return RecordAfterSave({});
  }
  platform::LogWarning("An interrupted pass over " + OrderFile.Path() + " saved shipment " + id +
                       " but did not finish its printing and tracking output: they are finished now");
  CurrentShipment = std::move(shipment);
  const bool finished = FinishAfterSaveSteps(steps);
  FreeShipment();
  return finished;
}
