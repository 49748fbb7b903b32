#pragma once
// Row access shared by the shipment records: writes that remember whether all
// of them worked, and the walk over the rows of one shipment id on a tag whose
// key is the numeric shipment id.
#include <cstdint>
#include <string_view>

#include "platform/xbase/table_access.h"

namespace shipments {

// Writes fields of the current record; Ok() is false once any write failed.
// The Opt* writes are the tolerant ones: skipped when the table lacks the
// column, which is not a failure.
class RowWriter {
 public:
  explicit RowWriter(DATA4 table) : table_(table), ok_(table != nullptr) {}

  void Text(std::string_view field, std::string_view value);
  void Int(std::string_view field, int64_t value);
  void Num(std::string_view field, double value);
  void Bool(std::string_view field, bool value);
  void OptText(std::string_view field, std::string_view value);
  void OptInt(std::string_view field, int32_t value);
  void OptNum(std::string_view field, double value);
  void OptBool(std::string_view field, bool value);

  void Fail() { ok_ = false; }
  bool Ok() const { return ok_; }

 private:
  DATA4 table_;
  bool ok_;
};

// Seeks the first row of the shipment id on the selected tag; true when found.
bool SeekShipmentRows(DATA4 table, int32_t shipmentid);
// Steps to the next row of the same id; false at the end of its rows.
bool NextShipmentRow(DATA4 table, int32_t shipmentid);

// After a seek for a row's key: the row found is written over (recalled first
// when a take-back marked it deleted: its shipment id is being saved again),
// else a blank row is appended. False when neither worked.
bool WriteOverOrAppend(DATA4 table, bool found);

// Positions on the row whose SHIPMENTID and PKG_NO match, walking only the
// rows of that shipment id; false when there is none.
bool SeekPackageRow(DATA4 table, int32_t shipmentid, int32_t pkgNo);

// Opens a table and closes it when it goes out of scope.
class OpenTable {
 public:
  OpenTable(std::string_view path, const char *tag);
  ~OpenTable();
  OpenTable(const OpenTable &) = delete;
  OpenTable &operator=(const OpenTable &) = delete;
  DATA4 get() const { return table_; }
  // Closes now; false when the table was not open or the close failed.
  bool Close();
  explicit operator bool() const { return table_ != nullptr; }

 private:
  DATA4 table_;
};

}  // namespace shipments
