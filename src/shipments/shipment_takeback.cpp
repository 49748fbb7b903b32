/*
 * Marks the rows of an unfinished or repeated save as deleted and, after a kill, has its records
 * listed in the indexes again. One table list drives all the public functions, and its order ties
 * each mark to its table. The relisting must come before the take-back, which finds rows only
 * through the shipment id tag.
 */
#include "shipments/shipment_takeback.h"

#include <algorithm>

#include "platform/host_path.h"
#include "platform/xbase/xbase_admin.h"
#include "platform/xbase/table_access.h"
#include "shipments/shipment_rows.h"

namespace {

// The tables a save writes, each with its tag on the numeric shipment id.
constexpr std::pair<const char *, const char *> kSavedTables[] = {
    {"SHIPMENT", "shipmentid"}, {"PACKAGE", "SHIPMENTID"}, {"DANGER", "SHIPMENTID"}, {"INVOICE", "SHIPMENTID"}};

// Adds to rows only what it marks itself, so a second run over the same id adds nothing.
bool TakeBackIn(const std::string &path, const char *tag, int32_t id, int32_t &rows) {
  if (!platform::FileExists(platform::ResolveTablePath(path))) return true;  // nothing saved there
  shipments::OpenTable table(path, tag);
  DATA4 t = table.get();
  if (!t) return false;
  bool ok = true;
  for (bool found = shipments::SeekShipmentRows(t, id); found; found = shipments::NextShipmentRow(t, id)) {
    if (d4deleted(t)) continue;
    // A row that refuses the mark spoils the result, but the walk goes on to the rest.
    if (d4delete(t) != 0) {
      ok = false;
      continue;
    }
    ++rows;
  }
  return table.Close() && ok;
}

}  // namespace

bool TakeBackShipmentRows(std::string_view Dir, int32_t ShipmentId, int32_t &RowsTaken, std::string *Error) {
  RowsTaken = 0;
  // Id 0 is what a blank record carries, so it must not be walked as a shipment.
  if (ShipmentId <= 0) return true;
  for (const auto &[name, tag] : kSavedTables) {
    if (TakeBackIn(std::string(Dir) + name, tag, ShipmentId, RowsTaken)) continue;
    if (Error) *Error = std::string("the rows of shipment ") + std::to_string(ShipmentId) + " in " + name +
                        " could not be taken back";
    return false;
  }
  return true;
}

std::vector<int64_t> SavedTableMarks(std::string_view Dir) {
  std::vector<int64_t> marks;
  for (const auto &[name, tag] : kSavedTables)
    marks.push_back(std::max(0L, xbase::TableRecordCount(std::string(Dir) + name)));
  return marks;
}

bool RelistRowsBeyond(std::string_view Dir, const std::vector<int64_t> &Marks, const std::vector<int32_t> &Ids,
                      std::string *Error) {
  size_t i = 0;
  for (const auto &[name, tag] : kSavedTables) {
    const int64_t mark = i < Marks.size() ? Marks[i] : 0;
    // Advanced before an absent table is skipped, or the tables after it would get the wrong
    // marks.
    ++i;
    const std::string path = std::string(Dir) + name;
    if (!platform::FileExists(platform::ResolveTablePath(path))) continue;
    shipments::OpenTable table(path, nullptr);
    DATA4 t = table.get();
    bool ok = t != nullptr;
    std::string err;
    // Record numbers start at 1: with mark 120 and 123 records, 121 to 123 are visited.
    for (long r = static_cast<long>(mark) + 1; ok && r <= d4recCountDo(t); ++r) {
      if (d4go(t, r) != r4success) continue;
      const int32_t id = lfetch(t, "SHIPMENTID");
      if (id != 0 && std::find(Ids.begin(), Ids.end(), id) == Ids.end()) continue;
      ok = xbase::RelistRecord(t, r, err);
    }
    if (ok && table.Close()) continue;
    if (Error) *Error = std::string(name) + ": the rows of the interrupted save could not be listed again: " + err;
    return false;
  }
  return true;
}
