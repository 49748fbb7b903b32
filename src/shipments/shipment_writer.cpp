/*
 * Turns one shipment object into table rows. SaveOverwritingByReference may first mark an earlier
 * order, then SaveShipment writes the shipment row, the packages through their own Save, and the
 * invoice lines last. Tables are opened per step and closed before a later step opens the same
 * one. Success travels as a bool that also takes in the result of closing. LastPlainId is shared
 * by successive saves, so the order in which shipments are written decides what ARS_Master
 * receives.
 */
#include "shipments/shipment_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/crash_point.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/utility.h"
#include "shipments/consolidation.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"

// Set and read in WriteColumns and kept only in memory, so after a restart an ars leg written
// before any plain one gets 0.
int32_t LastPlainId = 0;

// Kind is the index into the table, so 3 gives 2; values of 6 and above lie outside it and give 0.
int32_t ReturnServiceColumnCode(uint8_t Kind) {
  static constexpr int32_t kCodes[] = {0, 4, 6, 2, 3, 5};
  return Kind < std::size(kCodes) ? kCodes[Kind] : 0;
}

namespace {

// Nothing is put between the two parts, which is why dir has to bring its own trailing backslash.
std::string Path(std::string_view dir, std::string_view name) { return std::string(dir) + std::string(name); }

// Gives the time of day as HHMM from the fraction of the day: 0.75 is 1080 minutes and becomes
// "1800".
std::string TimeText(TDateTime t) {
  double day = t - static_cast<double>(static_cast<int64_t>(t));
  if (day < 0) day += 1;
  // The small addend keeps a fraction that falls just short of a whole minute from being cut to
  // the minute before: 869.9999999 counts as 870, "1430". Just below midnight this can reach 1440,
  // which the % 24 below turns into "0000".
  const int minutes = static_cast<int>(day * 24 * 60 + 1e-6);
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", (minutes / 60) % 24, minutes % 60);
  return text;
}

bool IsConsolidation(const TShipment &s) { return s.RLX == 1 || s.RLX == 2; }

// Chooses between the shipment's own number and that of its first package. The order of the tests
// matters: a consolidation, or a CSE or CC shipment in the multi-shipper edition, uses its own
// number only when it has one, while trans_type 2 uses it even when empty. Without a first package
// the column stays blank.
std::string TrackNoColumn(const TShipment &s, const shipments::PersistSettings &settings) {
  if (!s.track_no.empty() && (((s.CSE || s.CC) && settings.MultiShipperEdition) || IsConsolidation(s)))
    return s.track_no;
  if (s.trans_type == 2) return s.track_no;
  if (!s.Packages.empty() && s.Packages.front()) return s.Packages.front()->TRACK_NO;
  return {};
}

// The opening child's CONSOL row becomes valid and the master is saved.
bool RecordConsolidation(TShipment &s, std::string_view dir, const shipments::PersistSettings &settings) {
  bool ok = true;
  {
    // This block ends before the master is saved, so CONSOL is closed by then.
    shipments::OpenTable consol(Path(dir, "CONSOL"), "LEAD_TRACK");
    DATA4 t = consol.get();
    if (!t) {
      ok = false;
    } else if (d4seek(t, s.track_no) == r4success || d4appendBlank(t) == 0) {
      shipments::RowWriter row(t);
      row.Text("LEAD_TRACK", s.track_no);
      row.Int("CONSOL_TYP", s.RLX);
      row.Int("SHIPMENTID", s.shipmentid);
      row.Text("TRACK_NO", s.CompanionNo);
      // The seek may have found an existing row, so VOID is written explicitly and not left to a
      // blank record's default.
      row.Bool("VOID", false);
      ok = row.Ok();
    } else {
      ok = false;
    }
    ok = consol.Close() && ok;
  }
  if (!ok) platform::LogWarning("save: the CONSOL row of " + s.track_no + " could not be written");
  ok = SaveConsolidationMaster(s) && ok;
  // With this flag down, a later write of the same object does not enter the consolidation step
  // again. The companion fields go with it, and only after the CONSOL row and the master had their
  // turn.
  s.NewConsolidation = false;
  s.MasterId = -1;
  s.CompanionNo.clear();
  s.mci_invno.clear();
  s.mci_comnts.clear();
  s.mci_desc.clear();
  s.mci_decl.clear();
  return ok;
}

// Fills the current record, which the caller has already found or appended. Failures gather in
// row, so single writes are not checked here and the caller asks Ok() once at the end. The
// shipment is not const because WriteParty may set a party's province.
void WriteColumns(shipments::RowWriter &row, DATA4 t, TShipment &s, const shipments::PersistSettings &settings) {
  row.Int("shipmentid", s.shipmentid);
  row.Text("err_stat", s.err_stat);
  row.Text("err_code", s.err_code);
  row.Text("track_no", TrackNoColumn(s, settings));
  row.Text("shipdate", platform::DateToYmd(s.shipdate));
  row.Text("shiptime", TimeText(s.shiptime));
  row.Text("ws_id", s.ws_id);
  row.OptInt("CARRIER", s.CARRIER);
  // Carrier 2 passes both this test and the next, so it gets the truck columns as well as its own
  // two.
  if (s.CARRIER >= 1) {
    row.Text("TRUCK_NO", s.TRUCK_NO);
    row.Text("NRV_ACCTNO", s.NRV_ACCTNO);
  }
  if (s.CARRIER == 2) {
    row.OptText("LTL_NO", s.LTL_NO);
    row.Num("CLASS", s.CLASS);
  }
  if (settings.Reseller || settings.MultiShipper) row.Text("shipper_id", s.ShipperParty.ShipperId);
  // WriteParty uses a writer of its own on the same record; without Fail() its refusal would not
  // reach row.Ok().
  if (!WriteParty(t, s.ShipperParty, "sh")) row.Fail();
  if (!WriteParty(t, s.ShipToParty, "st")) row.Fail();
  if (!WriteParty(t, s.SoldToParty, "so")) row.Fail();
  if (!WriteParty(t, s.BillToParty, "bt")) row.Fail();
  if (!WriteParty(t, s.DutyPayerParty, "dt")) row.Fail();
  row.Int("pkg_type", s.pkg_type);
  // Package types 1 and 2 count as one package whatever pkg_count says: type 2 with a count of 4
  // stores 1.
  row.Int("pkg_count", s.pkg_type == 1 || s.pkg_type == 2 ? 1 : s.pkg_count);
  row.Num("tot_wgt", s.tot_wgt);
  row.Num("tot_dim", s.tot_dim);
  row.Num("BILL_WGT", s.BILL_WGT);
  row.Text("srv_lvl", s.srv_lvl);
  row.Int("zone", s.zone);
  row.Text("serv_zone", s.serv_zone);
  row.Text("bill_opt", s.bill_opt);
  row.OptInt("BILL_FRT", s.BILL_FRT);
  row.OptInt("BILL_DT", s.BILL_DT);
  row.Text("comm_ents", s.comm_ents);
  for (int i = 0; i <= 4; ++i) row.Text("reference" + std::to_string(i), s.GetReference(i));
  row.OptText("reference5", s.reference5);
  const std::pair<const char *, float> charges[] = {
      {"charge", s.charge},         {"gst", s.gst},         {"pst", s.pst},         {"qst", s.qst},
      {"hst", s.hst},               {"pub_charge", s.pub_charge}, {"pub_gst", s.pub_gst}, {"pub_pst", s.pub_pst},
      {"pub_qst", s.pub_qst},       {"pub_hst", s.pub_hst}, {"mu_charge", s.mu_charge}, {"mu_gst", s.mu_gst},
      {"mu_pst", s.mu_pst},         {"mu_qst", s.mu_qst},   {"mu_hst", s.mu_hst},   {"add_charge", s.add_charge}};
  for (const auto &[field, value] : charges) row.Num(field, value);
  if (settings.QORRetail) row.Num("cons_chrg", s.cons_chrg);
  if (settings.QORRetail && settings.AllowEASDiscounts) row.Num("cons_addc", s.cons_addc);
  row.Bool("documents", s.documents);
  row.Bool("dutiable", s.dutiable);
  row.Text("customs_d", s.customs_d);
  // The same condition decides in SaveShipment whether invoice lines are saved; change both
  // together, or header columns and lines disagree.
  if (s.pkg_type != 1 && !s.documents) {
    row.Num("inv_total", s.inv_total);
    row.Text("invoice_no", s.invoice_no);
    row.Text("inv_comm", s.inv_comm);
    row.Text("terms_sale", s.terms_sale);
    row.Text("curr_type", s.curr_type);
    row.Text("cst_broker", s.cst_broker);
    row.Text("decl_stmt", s.decl_stmt);
  }
  row.Text("rele_date", platform::DateToYmd(s.rele_date));
  row.Bool("sat_delv", s.sat_delv);
  row.Bool("adult_sig", s.adult_sig);
  row.Bool("ars", s.ars);
  row.Bool("p_override", s.p_override);
  row.Bool("q_ship", s.q_ship);
  row.Bool("void", s.void_);
  row.Text("palletid", s.palletid);
  row.Bool("add_doc", s.add_doc);
  row.Num("x_cod_amt", s.x_cod_amt);
  row.Text("x_cod_trno", s.x_cod_trno);
  row.Int("trans_type", s.trans_type);
  row.Num("decl_value", s.decl_value);
  if (s.CARRIER == 1) row.Bool("VRBL_CONF", s.VRBL_CONF);
  row.Bool("EXT_A_SCHG", s.EXT_A_SCHG);
  if (settings.MultiShipperEdition) {
    row.Bool("CSE", s.CSE);
    row.Bool("CC", s.CC);
    row.Bool("US_DIRECT", s.US_DIRECT);
  }
  // Legs saved one after the other point at the last leg saved without ars.
  if (s.ars) {
    // Example: 100 without ars, then 101 and 102 with it, store 100 in both; a following plain 103
    // becomes the target for the legs after it.
    row.Int("ARS_Master", LastPlainId);
  } else {
    LastPlainId = s.shipmentid;
  }
  row.Int("RS", ReturnServiceColumnCode(s.RS));
  if (s.RS != 0) {
    row.Text("EMAILASN3", s.EMAILASN3);
    row.Text("EMAILTEXT2", s.EMAILTEXT2);
    row.Text("EMAILASN2", s.EMAILASN2);
  }
  row.Int("RLX", s.RLX);
  row.Text("PORT_CODE", s.PORT_CODE);
  row.Int("cons_id", s.cons_id);
  row.Bool("IDG", s.IDG);
  row.Bool("CWT", s.CWT);
  row.Bool("RES_IND", s.RES_IND);
  row.Text("isc_types", s.isc_types);
  row.Text("AES", s.AES);
  row.OptBool("E_INV", s.E_INV);
  row.OptBool("DVS", s.DVS);
  row.OptBool("VIGILON", s.VIGILON);
  row.OptBool("CARBON", s.CARBON);
  row.OptBool("LGP", s.LGP);
  row.OptBool("LGS", s.LGS);
}

// Invoice lines go in once per shipment id: not when an undeleted row of the
// id is there already.
bool SaveInvoiceLines(TShipment &s, const std::string &invoicePath) {
  {
    // Only a look for live rows, closed again before the lines are appended by path. Rows marked
    // deleted do not count, so after a take-back the lines go in anew.
    shipments::OpenTable invoice(invoicePath, "SHIPMENTID");
    if (!invoice) return false;
    for (bool found = shipments::SeekShipmentRows(invoice.get(), s.shipmentid); found;
         found = shipments::NextShipmentRow(invoice.get(), s.shipmentid)) {
      if (!d4deleted(invoice.get())) return invoice.Close();
    }
    if (!invoice.Close()) return false;
  }
  // Empty slots are dropped first because the loop below dereferences every line.
  std::erase_if(s.InvoiceLines, [](const auto &line) { return !line; });
  bool ok = true;
  for (auto &line : s.InvoiceLines) {
    // The lines take over the shipment's id and invoice number at this point, whatever they held
    // before.
    line->shipmentid = s.shipmentid;
    line->invoice_no = s.invoice_no;
    ok = line->Append(invoicePath, s.CARRIER != 0) && ok;
  }
  return ok;
}

}  // namespace

// Writes over the row with this shipment id or appends one, so saving the same id twice does not
// add a second row.
bool WriteShipmentRecord(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable) {
  TShipment &s = Shipment;
  const auto settings = shipments::CurrentPersistSettings();
  bool ok = true;
  // Compared in upper case, so "shipment" counts too; a save into a table of another name leaves
  // the consolidation alone. It runs before the shipment table is opened below.
  if (util::UpperAscii(ShipTable) == "SHIPMENT" && !s.void_ && s.NewConsolidation && s.pkg_type != 9)
    ok = RecordConsolidation(s, Dir, settings);
  shipments::OpenTable table(Path(Dir, ShipTable), "shipmentid");
  DATA4 t = table.get();
  if (!t) return false;
  // Leaves before any column is written when there is no row to write to, as the writes would
  // otherwise go to whatever record is current.
  if (!shipments::WriteOverOrAppend(t, d4seekDouble(t, s.shipmentid) == r4success)) return false;
  shipments::RowWriter row(t);
  WriteColumns(row, t, s, settings);
  ok = row.Ok() && ok;
  // Close is called before ok is looked at, so the table is closed and its result counted even
  // after a failed write.
  return table.Close() && ok;
}

bool WriteShipment(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable) {
  return WriteShipmentRecord(Shipment, Dir, ShipTable);
}

bool SaveShipment(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable,
                  std::string_view PackageTable, std::string_view DangerTable, std::string_view InvoiceTable) {
  TShipment &s = Shipment;
  // A save that fails is taken back whole: nothing is written after the first refusal.
  bool ok = WriteShipmentRecord(s, Dir, ShipTable);
  platform::CrashPoint("save:shipment-row");
  const std::string packagePath = Path(Dir, PackageTable);
  const std::string dangerPath = Path(Dir, DangerTable);
  // Bounded by both the count and the list: a pkg_count of 3 with two packages saves two. The test
  // of ok ends the loop at the first package that fails, and empty slots are passed over.
  for (int32_t k = 1; ok && k <= s.pkg_count && k <= static_cast<int32_t>(s.Packages.size()); ++k) {
    if (s.Packages[k - 1]) ok = s.Packages[k - 1]->Save(packagePath, dangerPath);
    platform::CrashPoint("save:package-row");
  }
  if (ok && s.pkg_type != 1 && !s.documents) ok = SaveInvoiceLines(s, Path(Dir, InvoiceTable));
  if (!ok) platform::LogWarning("save: shipment " + std::to_string(s.shipmentid) + " was not saved completely");
  return ok;
}

bool SaveOverwritingByReference(TShipment &Shipment, std::string_view Dir, std::string_view ShipTable,
                                std::string_view PackageTable, std::string_view DangerTable,
                                std::string_view InvoiceTable) {
  const auto settings = shipments::CurrentPersistSettings();
  bool ok = true;
  // Trailing blanks go, since the column is padded with them, but leading ones stay part of the
  // key. The test below trims both sides only to recognise a blank reference.
  const std::string key = util::RTrim(util::UpperAscii(Shipment.reference0));
  if (settings.OverwriteOrder && !util::Trim(key).empty()) {
    shipments::OpenTable table(Path(Dir, ShipTable), "REFERENCE0");
    DATA4 t = table.get();
    ok = t != nullptr;
    for (bool found = d4seek(t, key) == r4success; found; found = d4seekNext(t, key) == r4success) {
      // A row taken back is no shipment (it may be this order's own earlier try).
      if (d4deleted(t) || util::RTrim(util::UpperAscii(fetch(t, "reference0"))) != key) continue;
      // Other states are passed over and the walk goes on to the next row with the same reference.
      const std::string status = fetch(t, "err_stat");
      if (status == "I" || status == "E") {
        // This changes the very field the walk seeks by, so the loop has to end here; at most one
        // earlier order is marked per save.
        ok = replace(t, "reference0", "DELETE");
        break;
      }
    }
    // Closed before SaveShipment opens the same table for the new row.
    if (t) ok = table.Close() && ok;
  }
  // SaveShipment stands first so that it runs even when the marking failed; ok then still makes
  // the answer false.
  return SaveShipment(Shipment, Dir, ShipTable, PackageTable, DangerTable, InvoiceTable) && ok;
}
