// The order in hand of an order-file pass: its ids recorded before its save,
// its rows taken back when the save fails or a crash cut it short, and what
// the reader could not take. The invariant of the record of progress is set
// out in order_pass_progress.h.
#include <algorithm>

#include "config/settings.h"
#include "orders/order.h"
#include "orders/order_complete_leg.h"
#include "platform/log.h"
#include "shipments/numbering.h"
#include "shipments/shipment_takeback.h"

namespace {

// Takes back the rows of every id; false at the first table that refuses.
bool TakeBack(const std::vector<int32_t> &ids, std::string &error, int32_t &rows) {
  const std::string dir = CurrentCompletionSettings().DataDir;
  rows = 0;
  for (int32_t id : ids) {
    int32_t taken = 0;
    if (!TakeBackShipmentRows(dir, id, taken, &error)) return false;
    rows += taken;
  }
  return true;
}

std::string IdList(const std::vector<int32_t> &ids) {
  std::string text;
  for (int32_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
  return text;
}

}  // namespace

bool TOrder::RecordIdsInHand(const TShipment &Shipment, bool Numbered, std::string &Error) {
  // In the order they were handed out, so that a try again takes them so too.
  const TDrawnNumbers &handedOut = NumbersHandedOut();
  std::vector<int32_t> ids = handedOut.ShipmentIds;
  if (Numbered) {
    if (Shipment.NewConsolidation) ids.push_back(Shipment.MasterId);
    ids.push_back(Shipment.shipmentid);
  }
  const std::vector<int64_t> marks =
      progress_.IsOpen() && progress_.InHand().empty() ? SavedTableMarks(CurrentCompletionSettings().DataDir)
                                                       : std::vector<int64_t>{};
  auto add = [](std::vector<int32_t> &list, int32_t number) {
    if (std::find(list.begin(), list.end(), number) == list.end()) list.push_back(number);
  };
  for (int32_t id : ids) {
    if (id <= 0) continue;
    if (!progress_.AddInHand(id, marks, Error)) return false;
    add(inHand_.ShipmentIds, id);
  }
  for (int32_t serial : handedOut.TrackingSerials) add(inHand_.TrackingSerials, serial);
  return progress_.AddSerialsInHand(handedOut.TrackingSerials, Error);
}

bool TOrder::TakeBackOrderRows(std::string &Error, int32_t &Rows) {
  if (!TakeBack(inHand_.ShipmentIds, Error, Rows) || !progress_.SetTakenBack(Error)) return false;
  OfferNumbers(inHand_);
  return true;
}

bool TOrder::KeepOrderForNextPass(const TShipment &Shipment, const std::string &Message) {
  std::string error;
  int32_t rows = 0;
  // Rows not taken back stay in hand as they are: the next pass tries again before it reads.
  const bool takenBack = TakeBackOrderRows(error, rows);
  const bool keep = progress_.IsOpen();
  std::string text = "order " + Shipment.reference0 + ": " + Message;
  if (!takenBack) text += "; " + error;
  else if (rows > 0) text += "; its " + std::to_string(rows) + " rows written are taken back";
  text += keep ? "; it stays in the order file for the next pass" : "; it is not saved";
  if (!keep || text != lastKeptMessage_) platform::LogError(text);
  if (keep) {
    lastKeptMessage_ = text;
    keepOrder_ = true;
  }
  return keep;
}

bool TOrder::RecoverOrderInHand() {
  const std::vector<int32_t> ids = progress_.InHand();
  if (ids.empty() || progress_.TakenBack()) return true;
  std::string error;
  int32_t rows = 0;
  if (!RelistRowsBeyond(CurrentCompletionSettings().DataDir, progress_.Marks(), ids, &error) ||
      !TakeBack(ids, error, rows) || !progress_.SetTakenBack(error)) {
    // Said once: every pass a second later meets the same until it is mended.
    const std::string text = "The order left in hand by an interrupted pass over " + OrderFile.Path() +
                             " could not be taken back (" + error + "); no order is read until it is";
    if (text != lastKeptMessage_) platform::LogError(text);
    lastKeptMessage_ = text;
    return false;
  }
  platform::LogWarning("An interrupted pass over " + OrderFile.Path() + " left shipment " + IdList(ids) + " in hand: " +
                       std::to_string(rows) + " rows taken back; the order is read again and keeps its ids");
  return true;
}

void TOrder::ReportRecordNotTaken(const std::string &what, int64_t line, const std::string &reference) {
  platform::LogWarning(OrderFile.Path() + " line " + std::to_string(line) + ": " + what +
                       (reference.empty() ? std::string() : " (order " + reference + ")") + "; not taken");
}
