#include "shipments/shipment_rows.h"

#include "config/tolerant_fields.h"
#include "shipments/shipment_settings.h"

namespace shipments {

void RowWriter::Text(std::string_view field, std::string_view value) {
  if (!replace(table_, field, value)) ok_ = false;
}
void RowWriter::Int(std::string_view field, int64_t value) {
  if (!ireplace(table_, field, value)) ok_ = false;
}
void RowWriter::Num(std::string_view field, double value) {
  if (!dreplace(table_, field, value)) ok_ = false;
}
void RowWriter::Bool(std::string_view field, bool value) {
  if (!treplace(table_, field, value)) ok_ = false;
}
void RowWriter::OptText(std::string_view field, std::string_view value) {
  if (!SafeReplace(table_, field, value)) ok_ = false;
}
void RowWriter::OptInt(std::string_view field, int32_t value) {
  if (!SafeIReplace(table_, field, value)) ok_ = false;
}
void RowWriter::OptNum(std::string_view field, double value) {
  if (!SafeDReplace(table_, field, value)) ok_ = false;
}
void RowWriter::OptBool(std::string_view field, bool value) {
  if (!SafeTReplace(table_, field, value)) ok_ = false;
}

bool SeekShipmentRows(DATA4 table, int32_t shipmentid) {
  return d4seekDouble(table, shipmentid) == r4success;
}

bool NextShipmentRow(DATA4 table, int32_t shipmentid) {
  return d4seekNextDouble(table, shipmentid) == r4success;
}

bool SeekPackageRow(DATA4 table, int32_t shipmentid, int32_t pkgNo) {
  for (bool found = SeekShipmentRows(table, shipmentid); found; found = NextShipmentRow(table, shipmentid)) {
    if (ifetch(table, "PKG_NO") == pkgNo) return true;
  }
  return false;
}

OpenTable::OpenTable(std::string_view path, const char *tag) : table_(mOpen(RecordDatabase(), path, tag)) {}

bool OpenTable::Close() {
  if (!table_) return false;
  const int rc = d4close(table_);
  table_ = nullptr;
  return rc == 0;
}

OpenTable::~OpenTable() { Close(); }

}  // namespace shipments
