/*
 * Builds one table for each record type, in which an entry pairs a field's name with a function
 * that shows its value as text and one that changes it. The helpers in the header walk such a
 * table to compare two records or to change a whole one. The tables nest: a shipment shows its
 * packages and invoice lines through their tables, and a package its dangerous goods, so a
 * difference deep inside appears under one outer name. A field without an entry is not compared at
 * all, so a new record field needs one here.
 */
#include "field_probes.h"

#include <memory>

// The member's name is turned into the text of the entry. The lambdas capture nothing, so they
// convert to the plain function pointers a Probe holds, and the member's type picks the Show and
// MakeDirty overloads. A type without a MakeDirty overload does not compile and needs an entry
// written out by hand.
#define PROBE(T, f) Probe<T>{#f, [](const T &o) { return Show(o.f); }, [](T &o) { MakeDirty(o.f); }}

namespace {

// A party stands in a shipment's table as one entry, so its values are joined into one text. Only
// these six count in a comparison; a difference in the city or phone does not show.
std::string ShowParty(const TShipperInfo &p) {
  return Show(p.Kind) + " " + Show(p.Name) + " " + Show(p.Account) + " " + Show(p.PostalCode) + " " +
         Show(p.Country) + " " + Show(p.NotifyEnabled);
}

// Changes the values that ShowParty prints, except Kind. They are fixed values, not switched ones,
// so a second call leaves the party as the first did.
void DirtyParty(TShipperInfo &p) {
  p.Name = "dirty";
  p.Account = "dirty";
  p.SetPostalCode("K1A0B1");
  p.Country = "US";
  p.NotifyEnabled = true;
}

// Puts a whole inner record into one string, so that an outer entry can compare it like a single
// value. A line with part P4 contributes part_num="P4"; to the text.
template <class T>
std::string ShowAll(const T &record, const std::vector<Probe<T>> &probes) {
  std::string text;
  for (const Probe<T> &p : probes) text += std::string(p.Name) + "=" + p.Get(record) + ";";
  return text;
}

}  // namespace

const std::vector<Probe<TIDGReference>> &DGReferenceProbes() {
  using T = TIDGReference;
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. The same goes for the other three tables.
  static const std::vector<Probe<T>> probes = {
      PROBE(T, SHIPMENTID), PROBE(T, PKG_NO),     PROBE(T, EXT_SRC),    PROBE(T, IDG_REF_NO),
      PROBE(T, REG_SET),    PROBE(T, REP_QTY),    PROBE(T, HAZMAT_NAM), PROBE(T, TECH_NAME),
      PROBE(T, HAZ_CL_NO),  PROBE(T, SUB_RSK_CL), PROBE(T, HAZMAT_ID),  PROBE(T, ADR_ITM_NO),
      PROBE(T, PACK_GR_NO), PROBE(T, ADR_PK_LET), PROBE(T, HAZMAT_DSC), PROBE(T, HAZMAT_QTY),
      PROBE(T, HAZMAT_UNT), PROBE(T, HAZMAT_P_T), PROBE(T, HAZMAT_P_I), PROBE(T, TRANS_MODE),
      PROBE(T, LABEL_REQ),  PROBE(T, EMERG_PHON), PROBE(T, ERPCONTACT),
  };
  return probes;
}

const std::vector<Probe<TPackage>> &PackageProbes() {
  using T = TPackage;
  // Most entries come from the macro. The dangerous goods are a list, for which there is no
  // MakeDirty overload, so their two functions are written out.
  static const std::vector<Probe<T>> probes = {
      PROBE(T, SHIPMENTID), PROBE(T, TRACK_NO),   PROBE(T, PKG_NO),     PROBE(T, LENGTH),
      PROBE(T, WIDTH),      PROBE(T, HEIGHT),     PROBE(T, WGT),        PROBE(T, DIM_WGT),
      PROBE(T, METRIC),     PROBE(T, OVER_SIZE),  PROBE(T, BOX_NO),     PROBE(T, VOID),
      PROBE(T, ADD_HAND),   PROBE(T, DECL_VAL),   PROBE(T, COD_AMT),    PROBE(T, CASH_ONLY),
      PROBE(T, DEL_CONF),   PROBE(T, DelConfKind), PROBE(T, COS),       PROBE(T, REFERENCE1),
      PROBE(T, REFERENCE2), PROBE(T, REFERENCE3), PROBE(T, REFERENCE4), PROBE(T, SHIP_REF1),
      PROBE(T, SHIP_REF2),
      Probe<T>{"DangerousGoods",
               [](const T &o) {
                 // DGCount goes in front of the records, so a count that differs shows even where
                 // the listed records are alike. Two references read as 2:[...][...].
                 std::string text = std::to_string(o.DGCount()) + ":";
                 for (const TIDGReference &r : o.DangerousGoods) text += "[" + ShowAll(r, DGReferenceProbes()) + "]";
                 return text;
               },
               [](T &o) {
                 // The count is raised first so that GetDG(1) has an entry to change.
                 o.SetDGCount(2);
                 o.GetDG(1)->REG_SET = "IATA";
               }},
      PROBE(T, DG_P_TYPE),  PROBE(T, DG_QVALUE),  PROBE(T, DG_EXEMPT),  PROBE(T, CARTONS),
      PROBE(T, SKIDS),      PROBE(T, NUMCARTONS), PROBE(T, DRY_ICE),    PROBE(T, DRYICE_WGT),
      PROBE(T, DRYICE_UNT), PROBE(T, QUILLANCE),
  };
  return probes;
}

const std::vector<Probe<TInvoiceLine>> &InvoiceLineProbes() {
  using T = TInvoiceLine;
  // The order matters: DifferingFields gives the names in table order, and the invoice line tests
  // compare them with lists written in that order.
  static const std::vector<Probe<T>> probes = {
      PROBE(T, shipmentid), PROBE(T, invoice_no), PROBE(T, track_no),     PROBE(T, part_num),
      PROBE(T, part_desc1), PROBE(T, part_desc2), PROBE(T, part_desc3),   PROBE(T, num_units),
      PROBE(T, unit_meas),  PROBE(T, UnitMeasDesc), PROBE(T, unit_value), PROBE(T, harm_code),
      PROBE(T, ctry_org),   PROBE(T, CountryName), PROBE(T, total_val),   PROBE(T, com_remark),
      PROBE(T, FDA),        PROBE(T, net_wgt),    PROBE(T, net_unit),     PROBE(T, total_wgt),
      PROBE(T, NAFTA),
  };
  return probes;
}

const std::vector<Probe<TShipment>> &ShipmentProbes() {
  using T = TShipment;
  // Packages, invoice lines, parties and the box have entries of their own because they are lists
  // or nested records; the rest are single values handled by the macro.
  static const std::vector<Probe<T>> probes = {
      PROBE(T, CARRIER), PROBE(T, CLASS), PROBE(T, HasCOD),
      Probe<T>{"Packages",
               [](const T &o) {
                 // An empty list reads as 0: and one package as 1:[...]. The size also keeps lists
                 // of different length apart.
                 std::string text = std::to_string(o.Packages.size()) + ":";
                 // The list holds pointers, so each is followed and the contents are compared. Two
                 // shipments with separate but equal packages count as the same.
                 for (const auto &p : o.Packages) text += "[" + ShowAll(*p, PackageProbes()) + "]";
                 return text;
               },
               [](T &o) { o.AddPackage(std::make_unique<TPackage>()); }},
      Probe<T>{"InvoiceLines",
               [](const T &o) {
                 // Works like the packages. Its change function appends a new line, which alters
                 // the size and so the text, whatever the line contains.
                 std::string text = std::to_string(o.InvoiceLines.size()) + ":";
                 for (const auto &l : o.InvoiceLines) text += "[" + ShowAll(*l, InvoiceLineProbes()) + "]";
                 return text;
               },
               [](T &o) { o.InvoiceLines.push_back(std::make_unique<TInvoiceLine>()); }},
      PROBE(T, shipmentid), PROBE(T, err_stat), PROBE(T, err_code), PROBE(T, TRUCK_NO), PROBE(T, NRV_ACCTNO),
      PROBE(T, track_no), PROBE(T, shipdate), PROBE(T, shiptime), PROBE(T, ws_id),
      Probe<T>{"FreightShipperParty", [](const T &o) { return ShowParty(o.FreightShipperParty); },
               [](T &o) { DirtyParty(o.FreightShipperParty); }},
      Probe<T>{"ShipperParty", [](const T &o) { return ShowParty(o.ShipperParty); },
               [](T &o) { DirtyParty(o.ShipperParty); }},
      Probe<T>{"ShipToParty", [](const T &o) { return ShowParty(o.ShipToParty); },
               [](T &o) { DirtyParty(o.ShipToParty); }},
      Probe<T>{"SoldToParty", [](const T &o) { return ShowParty(o.SoldToParty); },
               [](T &o) { DirtyParty(o.SoldToParty); }},
      Probe<T>{"BillToParty", [](const T &o) { return ShowParty(o.BillToParty); },
               [](T &o) { DirtyParty(o.BillToParty); }},
      Probe<T>{"DutyPayerParty", [](const T &o) { return ShowParty(o.DutyPayerParty); },
               [](T &o) { DirtyParty(o.DutyPayerParty); }},
      Probe<T>{"BoxInfo",
               [](const T &o) { return Show(o.BoxInfo.BoxNo) + " " + Show(o.BoxInfo.Length); },
               [](T &o) {
                 // Sets the same two values that the show function above reads; other box values
                 // take no part in a comparison.
                 o.BoxInfo.BoxNo = "B9";
                 o.BoxInfo.Length = 3;
               }},
      PROBE(T, pkg_type), PROBE(T, pkg_count), PROBE(T, tot_wgt), PROBE(T, tot_dim), PROBE(T, BILL_WGT),
      PROBE(T, srv_lvl), PROBE(T, zone), PROBE(T, serv_zone), PROBE(T, bill_opt), PROBE(T, BILL_FRT),
      PROBE(T, BILL_DT), PROBE(T, comm_ents), PROBE(T, reference0), PROBE(T, reference1), PROBE(T, reference2),
      PROBE(T, reference3), PROBE(T, reference4), PROBE(T, reference5), PROBE(T, charge), PROBE(T, gst),
      PROBE(T, pst), PROBE(T, qst), PROBE(T, hst), PROBE(T, pub_charge), PROBE(T, pub_gst), PROBE(T, pub_pst),
      PROBE(T, pub_qst), PROBE(T, pub_hst), PROBE(T, mu_charge), PROBE(T, mu_gst), PROBE(T, mu_pst),
      PROBE(T, mu_qst), PROBE(T, mu_hst), PROBE(T, add_charge), PROBE(T, cons_id), PROBE(T, cons_chrg),
      PROBE(T, cons_addc), PROBE(T, documents), PROBE(T, dutiable), PROBE(T, cst_broker), PROBE(T, customs_d),
      PROBE(T, invoice_no), PROBE(T, inv_total), PROBE(T, inv_comm), PROBE(T, terms_sale), PROBE(T, curr_type),
      PROBE(T, rele_date), PROBE(T, x_cod_amt), PROBE(T, x_cod_trno), PROBE(T, trans_type), PROBE(T, sat_delv),
      PROBE(T, KVTENABLE), PROBE(T, adult_sig), PROBE(T, ars), PROBE(T, p_override), PROBE(T, q_ship),
      PROBE(T, add_doc), PROBE(T, palletid), PROBE(T, void_), PROBE(T, decl_value), PROBE(T, VRBL_CONF),
      PROBE(T, EXT_A_SCHG), PROBE(T, CSE), PROBE(T, CC), PROBE(T, US_DIRECT), PROBE(T, decl_stmt),
      PROBE(T, ServiceOffered), PROBE(T, isc_types), PROBE(T, RS), PROBE(T, LTL_NO), PROBE(T, OneSoldTo),
      PROBE(T, EMAILASN3), PROBE(T, EMAILTEXT2), PROBE(T, EMAILASN2), PROBE(T, RLX), PROBE(T, PORT_CODE),
      PROBE(T, IDG), PROBE(T, CWT), PROBE(T, RES_IND), PROBE(T, AES), PROBE(T, E_INV), PROBE(T, DVS),
      PROBE(T, VIGILON), PROBE(T, CARBON), PROBE(T, LGP), PROBE(T, LGS), PROBE(T, NewConsolidation),
      PROBE(T, MasterId), PROBE(T, CompanionNo), PROBE(T, mci_invno), PROBE(T, mci_comnts), PROBE(T, mci_desc),
      PROBE(T, mci_decl), PROBE(T, BolAdvance),
  };
  return probes;
}
