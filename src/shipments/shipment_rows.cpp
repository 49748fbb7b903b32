/*
 * Row-level steps shared by the code that reads and writes shipment tables: finding the rows of an
 * id, choosing the row to write over, filling columns and closing the table. RowWriter carries on
 * after a failed write and records it in ok_, so one bad column marks the whole row. The seeks
 * need a table whose selected tag is keyed on the shipment id.
 */
#include "shipments/shipment_rows.h"

#include "config/tolerant_fields.h"
#include "shipments/field_fit.h"
#include "shipments/shipment_settings.h"

namespace shipments {

namespace {

// Under a misfit scope, a number the column cannot hold is listed there and
// the column gets 0; the write itself is no failure.
double Storable(DATA4 table, std::string_view field, double value) {
  TMisfitScope *scope = TMisfitScope::Current();
  TMisfit misfit;
  // Without a scope, or when the number fits, the value goes through unchanged. FindMisfit runs
  // only with both a scope and a table.
  if (!scope || !table || !FindMisfit(d4field(table, field), value, misfit)) return value;
  scope->Add(std::move(misfit));
  return 0;
}

}  // namespace

void RowWriter::Text(std::string_view field, std::string_view value) {
  if (!replace(table_, field, value)) ok_ = false;
}
// The value travels as a double, which is exact for whole numbers up to 2 to the 53rd.
void RowWriter::Int(std::string_view field, int64_t value) {
  if (!dreplace(table_, field, Storable(table_, field, static_cast<double>(value)))) ok_ = false;
}
void RowWriter::Num(std::string_view field, double value) {
  if (!dreplace(table_, field, Storable(table_, field, value))) ok_ = false;
}
void RowWriter::Bool(std::string_view field, bool value) {
  if (!treplace(table_, field, value)) ok_ = false;
}
void RowWriter::OptText(std::string_view field, std::string_view value) {
  if (!SafeReplace(table_, field, value)) ok_ = false;
}
void RowWriter::OptInt(std::string_view field, int32_t value) {
  if (!SafeDReplace(table_, field, Storable(table_, field, value))) ok_ = false;
}
void RowWriter::OptNum(std::string_view field, double value) {
  if (!SafeDReplace(table_, field, Storable(table_, field, value))) ok_ = false;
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

bool WriteOverOrAppend(DATA4 table, bool found) {
  if (!found) return d4appendBlank(table) == 0;
  // A found row that is marked deleted is recalled and reused, so the id gets no second row.
  return !d4deleted(table) || d4recall(table) == 0;
}

bool SeekPackageRow(DATA4 table, int32_t shipmentid, int32_t pkgNo) {
  // The seek knows only the shipment id, so PKG_NO is compared row by row. Deleted rows match too.
  for (bool found = SeekShipmentRows(table, shipmentid); found; found = NextShipmentRow(table, shipmentid)) {
    if (ifetch(table, "PKG_NO") == pkgNo) return true;
  }
  return false;
}

OpenTable::OpenTable(std::string_view path, const char *tag) : table_(mOpen(RecordDatabase(), path, tag)) {}

bool OpenTable::Close() {
  if (!table_) return false;
  const int rc = d4close(table_);
  // Nulling the handle keeps the destructor from closing the table twice, and makes a second Close
  // answer false.
  table_ = nullptr;
  return rc == 0;
}

// The result is dropped here; a caller that must know whether closing failed has to call Close
// itself.
OpenTable::~OpenTable() { Close(); }

}  // namespace shipments
