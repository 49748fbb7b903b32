#include "shipments/shipment_takeback.h"

#include "platform/host_path.h"
#include "platform/xbase/table_access.h"
#include "shipments/shipment_rows.h"

namespace {

// The tables a save writes, each with its tag on the numeric shipment id.
constexpr std::pair<const char *, const char *> kSavedTables[] = {
    {"SHIPMENT", "shipmentid"}, {"PACKAGE", "SHIPMENTID"}, {"DANGER", "SHIPMENTID"}, {"INVOICE", "SHIPMENTID"}};

bool TakeBackIn(const std::string &path, const char *tag, int32_t id, int32_t &rows) {
  if (!platform::FileExists(platform::ResolveTablePath(path))) return true;  // nothing saved there
  shipments::OpenTable table(path, tag);
  DATA4 t = table.get();
  if (!t) return false;
  bool ok = true;
  for (bool found = shipments::SeekShipmentRows(t, id); found; found = shipments::NextShipmentRow(t, id)) {
    if (d4deleted(t)) continue;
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
  if (ShipmentId <= 0) return true;
  for (const auto &[name, tag] : kSavedTables) {
    if (TakeBackIn(std::string(Dir) + name, tag, ShipmentId, RowsTaken)) continue;
    if (Error) *Error = std::string("the rows of shipment ") + std::to_string(ShipmentId) + " in " + name +
                        " could not be taken back";
    return false;
  }
  return true;
}
