#include "shipments/numbering.h"

#include <cstdio>
#include <vector>

#include "config/shipper_info.h"
#include "platform/log.h"
#include "platform/utility.h"
#include "shipments/numbering_counter.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"

namespace {

using shipments::CounterFailure;
using shipments::ReportCounterFailure;

constexpr int32_t kCounterMax = 9999999;

int32_t Wrapped(int64_t next) { return next > kCounterMax || next < 1 ? 1 : static_cast<int32_t>(next); }

// Opens the data directory's table and positions it on the main shipper
// record by its logical key; reports what failed.
bool OpenMainShipper(shipments::OpenTable &table, const char *name, const char *key, std::string *Error) {
  if (!table) {
    ReportCounterFailure(Error, CounterFailure::Open, name);
    return false;
  }
  if (d4seek(table.get(), key) != r4success) {
    ReportCounterFailure(Error, CounterFailure::MissingShipper, name);
    return false;
  }
  return true;
}

// The first id from candidate on that no SHIPMENT row has (a seek on its tag):
// a counter behind its table (a restore, a copied installation) must not hand
// out an id whose shipment a save would then overwrite.
int32_t PastSavedShipments(const shipments::PersistSettings &settings, int32_t candidate) {
  shipments::OpenTable shipments(shipments::DataTable(settings, "SHIPMENT"), "shipmentid");
  if (!shipments) return candidate;  // the save will say what is wrong with it
  const int32_t first = candidate;
  while (shipments::SeekShipmentRows(shipments.get(), candidate)) {
    candidate = Wrapped(int64_t{candidate} + 1);
    if (candidate == first) break;  // every id taken: leave it to the save
  }
  if (candidate != first)
    platform::LogWarning("numbering: shipment ids " + std::to_string(first) + " to " +
                         std::to_string(Wrapped(int64_t{candidate} - 1)) +
                         " are in SHIPMENT already; the counter moves past them");
  return candidate;
}

// An offered id is still the order's own while no live SHIPMENT row has it
// (its rows were taken back, or never written). A table that does not open
// shows no such row; the save that follows will not work either.
bool Unused(const shipments::PersistSettings &settings, int32_t id) {
  shipments::OpenTable shipments(shipments::DataTable(settings, "SHIPMENT"), "shipmentid");
  if (!shipments) return true;
  for (bool found = shipments::SeekShipmentRows(shipments.get(), id); found;
       found = shipments::NextShipmentRow(shipments.get(), id))
    if (!d4deleted(shipments.get())) return false;
  return true;
}

TDrawnNumbers gOffered;  // in the order they are handed out again
TDrawnNumbers gHandedOut;

int32_t HandedOut(std::vector<int32_t> &list, int32_t number) {
  if (number > 0 && list.size() < kMaxNumbersKept) list.push_back(number);
  return number;
}

int32_t TakeOffered(std::vector<int32_t> &offered) {
  if (offered.empty()) return 0;
  const int32_t number = offered.front();
  offered.erase(offered.begin());
  return number;
}

int32_t DrawShipmentID(const shipments::PersistSettings &settings, std::string *Error) {
  const std::string path = shipments::DataTable(settings, "SHIPNO");
  shipments::OpenTable table(path, nullptr);
  DATA4 t = table.get();
  if (!t) {
    ReportCounterFailure(Error, CounterFailure::Open, "SHIPNO");
    return 0;
  }
  if (d4recCountDo(t) == 0 && d4appendBlank(t) != 0) {
    ReportCounterFailure(Error, CounterFailure::Write, "SHIPNO", path);
    return 0;
  }
  if (d4go(t, 1) != 0 || !shipments::LockCurrentRecord(t)) {
    ReportCounterFailure(Error, CounterFailure::Lock, "SHIPNO", path);
    return 0;
  }
  const int32_t next = PastSavedShipments(settings, Wrapped(int64_t{lfetch(t, "SHIPMENTID")} + 1));
  const bool written = ireplace(t, "shipmentid", next);
  d4unlock(t);
  if (!table.Close() || !written) {
    ReportCounterFailure(Error, CounterFailure::Write, "SHIPNO", path);
    return 0;
  }
  return next;
}

int32_t DrawTrackingSerial(std::string *Error) {
  const auto settings = shipments::CurrentPersistSettings();
  const std::string path = shipments::DataTable(settings, "shipper");
  shipments::OpenTable table(path, "main");
  if (!OpenMainShipper(table, "shipper", "t", Error)) return 0;
  DATA4 t = table.get();
  if (!shipments::LockCurrentRecord(t)) {
    ReportCounterFailure(Error, CounterFailure::Lock, "shipper", path);
    return 0;
  }
  const int32_t next = Wrapped(int64_t{lfetch(t, "track_num")} + 1);
  const bool written = ireplace(t, "track_num", next);
  d4unlock(t);
  if (!table.Close() || !written) {
    ReportCounterFailure(Error, CounterFailure::Write, "shipper", path);
    return 0;
  }
  return next;
}

}  // namespace

void OfferNumbers(TDrawnNumbers Numbers) {
  gOffered = std::move(Numbers);
  gHandedOut = {};
}

const TDrawnNumbers &NumbersHandedOut() { return gHandedOut; }

int32_t NextShipmentID(std::string *Error) {
  const auto settings = shipments::CurrentPersistSettings();
  while (const int32_t id = TakeOffered(gOffered.ShipmentIds))
    if (Unused(settings, id)) return HandedOut(gHandedOut.ShipmentIds, id);
  return HandedOut(gHandedOut.ShipmentIds, DrawShipmentID(settings, Error));
}

std::string NextTrackingSerial(std::string *Error) {
  int32_t serial = TakeOffered(gOffered.TrackingSerials);
  if (serial <= 0) serial = DrawTrackingSerial(Error);
  if (serial <= 0) return {};
  return util::IntToStrPadL(HandedOut(gHandedOut.TrackingSerials, serial), 7);
}


int TrackingCharValue(char Character) {
  const char c = Character;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'H') return c - 'A' + 2;
  if (c >= 'I' && c <= 'R') return c - 'I';
  if (c >= 'S' && c <= 'Z') return c - 'S';
  return 0;
}

char TrackingCheckDigit(std::string_view Number) {
  const std::string number = util::UpperAscii(Number);
  const int lead = util::atoi(util::CopyLeft(number, 2));
  const bool skipTwo = number.rfind("7K", 0) == 0 || (lead >= 90 && lead <= 94);
  const size_t start = skipTwo ? 3 : 2;  // 1-based
  int oddSum = 0;
  int evenSum = 0;
  for (size_t pos = start; pos <= number.size(); ++pos) {
    const int value = TrackingCharValue(number[pos - 1]);
    (pos % 2 == 1 ? oddSum : evenSum) += value;
  }
  // The second, fourth ... counted characters are doubled: even positions
  // when counting starts at 3, odd ones when it starts at 2.
  const int total = skipTwo ? oddSum + 2 * evenSum : evenSum + 2 * oddSum;
  const int digit = (10 - total % 10) % 10;
  return static_cast<char>('0' + digit);
}

std::string BOLNumberText(std::string_view Account, int32_t Value) {
  char value[32];
  std::snprintf(value, sizeof value, "%.5d", Value);
  return std::string("931") + "03" + util::lPad(Account, 6, '0') + value;
}

bool NextBOLNumber(bool &Advance, std::string_view Account, std::string &Number, std::string *Error) {
  Number.clear();
  const auto settings = shipments::CurrentPersistSettings();
  const std::string path = shipments::DataTable(settings, "SHIPPER");
  shipments::OpenTable table(path, "MAIN");
  if (!OpenMainShipper(table, "SHIPPER", "T", Error)) return false;
  DATA4 t = table.get();
  if (!shipments::LockCurrentRecord(t)) {
    ReportCounterFailure(Error, CounterFailure::Lock, "SHIPPER", path);
    return false;
  }
  if (lfetch(t, "BOL_NUM") % 1000 == 999) SeedBolNumber(t);
  const int32_t next = lfetch(t, "BOL_NUM") + 1;
  bool written = true;
  if (Advance) written = ireplace(t, "BOL_NUM", next);
  d4unlock(t);
  if (!table.Close() || !written) {
    ReportCounterFailure(Error, CounterFailure::Write, "SHIPPER", path);
    return false;
  }
  if (Advance) Advance = false;
  Number = BOLNumberText(Account, next);
  return true;
}
