/*
 * Copies one invoice line between an object's fields and a row of an xbase table. Append opens the
 * table by path, adds a blank row, fills it and closes it, while Load reads a row the caller has
 * positioned and adds two names from lookup tables. Both take a WithWeights flag for the weight
 * columns. The installation settings are fetched again on each Clear, Append and Load, and decide
 * whether track_no takes part.
 */
#include "shipments/invoice_line.h"

#include "config/tolerant_fields.h"
#include "shipments/shipment_rows.h"
#include "shipments/shipment_settings.h"

namespace {

// SetDesc and GetDesc share this one mapping, so reading and writing agree on the index; null
// marks an index outside 1 to 3.
std::string TInvoiceLine::*DescField(int Index) {
  switch (Index) {
    case 1: return &TInvoiceLine::part_desc1;
    case 2: return &TInvoiceLine::part_desc2;
    case 3: return &TInvoiceLine::part_desc3;
    default: return nullptr;
  }
}

// The comparison is exact, so an empty text gives 2, not 0.
int32_t NaftaFromText(const std::string &text) {
  if (text == "0") return 0;
  if (text == "1") return 1;
  return 2;
}

}  // namespace

void TInvoiceLine::Clear() {
  const shipments::RecordSettings settings = shipments::CurrentRecordSettings();
  shipmentid = 0;
  invoice_no.clear();
  if (settings.MultiShipperEdition) track_no.clear();
  part_desc1.clear();
  part_desc2.clear();
  part_desc3.clear();
  unit_meas.clear();
  harm_code.clear();
  ctry_org.clear();
  com_remark.clear();
  num_units = 0;
  unit_value = 0;
  total_val = 0;
  FDA = false;
  if (settings.ShowNACB) {
    net_wgt = 0;
    total_wgt = 0;
    net_unit.clear();
    // The value NaftaFromText gives for an empty column; a newly constructed line starts at 0
    // instead.
    NAFTA = 2;
  }
}

bool TInvoiceLine::Append(std::string_view InvoicePath, bool WithWeights) {
  const shipments::RecordSettings settings = shipments::CurrentRecordSettings();
  shipments::OpenTable table(InvoicePath, nullptr);
  if (!table || d4appendBlank(table.get()) != 0) return false;
  shipments::RowWriter row(table.get());
  row.Int("shipmentid", shipmentid);
  row.Text("invoice_no", invoice_no);
  if (settings.MultiShipperEdition) row.Text("track_no", track_no);
  row.Text("part_num", part_num);
  row.Text("part_desc1", part_desc1);
  row.Text("part_desc2", part_desc2);
  row.Text("part_desc3", part_desc3);
  row.Num("num_units", num_units);
  row.Text("unit_meas", unit_meas);
  row.Num("unit_value", unit_value);
  row.Text("harm_code", harm_code);
  row.Text("ctry_org", ctry_org);
  row.Num("total_val", total_val);
  row.Text("com_remark", com_remark);
  row.OptBool("FDA", FDA);
  if (WithWeights) {
    row.OptNum("net_wgt", net_wgt);
    // Computed before the write, replacing any total held so far: 12 units of 2.5 give 30.
    total_wgt = num_units * net_wgt;
    row.OptNum("total_wgt", total_wgt);
    row.OptText("net_unit", settings.MetricUnits ? "kgs" : "lbs");
    row.OptInt("NAFTA", NAFTA);
  }
  return row.Ok() && table.Close();
}

void TInvoiceLine::Load(DATA4 Table, bool WithWeights) {
  const shipments::RecordSettings settings = shipments::CurrentRecordSettings();
  shipments::OpenTable country(settings.RatingDir + "\\COUNTRY", "CODE");
  shipments::OpenTable unitsOfMeasure(settings.RatingDir + "\\U_OF_M", "CODE");
  shipmentid = lfetch(Table, "shipmentid");
  invoice_no = fetch(Table, "invoice_no");
  if (settings.MultiShipperEdition) track_no = fetch(Table, "track_no");
  part_num = fetch(Table, "part_num");
  part_desc1 = fetch(Table, "part_desc1");
  part_desc2 = fetch(Table, "part_desc2");
  part_desc3 = fetch(Table, "part_desc3");
  num_units = ifetch(Table, "num_units");
  unit_meas = fetch(Table, "unit_meas");
  // The lookup key is the unit_meas just read, so that fetch has to come first; ctry_org and
  // CountryName depend on each other the same way.
  UnitMeasDesc = GetField(unitsOfMeasure.get(), unit_meas, "DESC");
  unit_value = dfetch(Table, "unit_value");
  harm_code = fetch(Table, "harm_code");
  ctry_org = fetch(Table, "CTRY_ORG");
  CountryName = GetField(country.get(), ctry_org, "NAME");
  total_val = dfetch(Table, "total_val");
  com_remark = SafeFetch(Table, "com_remark", "");
  FDA = SafeTFetch(Table, "FDA", false);
  // Without WithWeights these four fields keep what the object held before, which matters when one
  // object is reused for several rows.
  if (WithWeights) {
    net_wgt = SafeDFetch(Table, "net_wgt", 0);
    net_unit = SafeFetch(Table, "net_unit", "");
    total_wgt = SafeDFetch(Table, "total_wgt", 0);
    NAFTA = NaftaFromText(SafeFetch(Table, "NAFTA", ""));
  }
}

void TInvoiceLine::SetDesc(int Index, std::string_view Text) {
  if (auto field = DescField(Index)) this->*field = std::string(Text);
}

std::string TInvoiceLine::GetDesc(int Index) const {
  if (auto field = DescField(Index)) return this->*field;
  return {};
}
