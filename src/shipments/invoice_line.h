#pragma once
// One commercial-invoice line of a shipment: one INVOICE row.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

class TInvoiceLine {
 public:
  // Created plain, then cleared with Clear, or filled by Load.
  TInvoiceLine() = default;

  // part_num, UnitMeasDesc and CountryName are kept; the weight fields are
  // cleared only when "Show NACB" is on, track_no only in the multi-shipper
  // edition.
  void Clear();
  // Appends one row to InvoicePath. WithWeights (a cross-border shipment)
  // also writes net_wgt, total_wgt (num_units x net_wgt, kept in the line),
  // net_unit ("kgs"/"lbs" from the installation's units) and NAFTA.
  // False when the open, the append or a write failed.
  bool Append(std::string_view InvoicePath, bool WithWeights);
  // Reads the positioned INVOICE-layout row and looks up the names of its unit
  // of measure (U_OF_M) and country of origin (COUNTRY).
  void Load(DATA4 Table, bool WithWeights);

  // Description lines 1..3; any other index reads "" and writes nothing.
  void SetDesc(int Index, std::string_view Text);
  std::string GetDesc(int Index) const;

  int32_t shipmentid = 0;
  std::string invoice_no;
  std::string track_no;
  std::string part_num;
  std::string part_desc1;
  std::string part_desc2;
  std::string part_desc3;
  int32_t num_units = 0;
  std::string unit_meas;
  std::string UnitMeasDesc;
  double unit_value = 0;
  std::string harm_code;
  std::string ctry_org;
  std::string CountryName;
  double total_val = 0;
  std::string com_remark;
  bool FDA = false;
  double net_wgt = 0;
  std::string net_unit;
  double total_wgt = 0;
  int32_t NAFTA = 0;  // 0 or 1 as stored, 2 for anything else
};
