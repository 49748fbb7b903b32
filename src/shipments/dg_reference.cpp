/*
 * Moves a dangerous-goods reference between memory and a table row. One list pairs column names
 * with text members and drives Clear, Load and Save alike, so a column added there is handled by
 * all three. The reference number stays outside the list because its column name differs between
 * the tables, ERPCONTACT because it is read and written as optional.
 */
#include "shipments/dg_reference.h"

#include <utility>

#include "config/tolerant_fields.h"
#include "shipments/shipment_rows.h"

namespace {

using TextField = std::string TIDGReference::*;

// The text columns every DANGER and QOR_CHEM table has, in reading and
// writing order.
const std::pair<const char *, TextField> kPlainTexts[] = {
    {"REG_SET", &TIDGReference::REG_SET},
    {"REP_QTY", &TIDGReference::REP_QTY},
    {"HAZMAT_NAM", &TIDGReference::HAZMAT_NAM},
    {"TECH_NAME", &TIDGReference::TECH_NAME},
    {"HAZ_CL_NO", &TIDGReference::HAZ_CL_NO},
    {"SUB_RSK_CL", &TIDGReference::SUB_RSK_CL},
    {"HAZMAT_ID", &TIDGReference::HAZMAT_ID},
    {"ADR_ITM_NO", &TIDGReference::ADR_ITM_NO},
    {"PACK_GR_NO", &TIDGReference::PACK_GR_NO},
    {"ADR_PK_LET", &TIDGReference::ADR_PK_LET},
    {"HAZMAT_DSC", &TIDGReference::HAZMAT_DSC},
    {"HAZMAT_QTY", &TIDGReference::HAZMAT_QTY},
    {"HAZMAT_UNT", &TIDGReference::HAZMAT_UNT},
    {"HAZMAT_P_T", &TIDGReference::HAZMAT_P_T},
    {"HAZMAT_P_I", &TIDGReference::HAZMAT_P_I},
    {"TRANS_MODE", &TIDGReference::TRANS_MODE},
    {"LABEL_REQ", &TIDGReference::LABEL_REQ},
    {"EMERG_PHON", &TIDGReference::EMERG_PHON},
};

}  // namespace

void TIDGReference::Clear() {
  EXT_SRC = false;
  IDG_REF_NO.clear();
  for (const auto &[column, field] : kPlainTexts) (this->*field).clear();
  ERPCONTACT.clear();
}

void TIDGReference::Load(DATA4 table, bool FromChemical) {
  if (FromChemical) {
    // The ids keep their values here, so a reference filled from a chemical still belongs to the
    // package set before.
    IDG_REF_NO = fetch(table, "DG_REF_NO");
  } else {
    SHIPMENTID = lfetch(table, "SHIPMENTID");
    PKG_NO = ifetch(table, "PKG_NO");
    EXT_SRC = SafeTFetch(table, "EXT_SRC", false);
    IDG_REF_NO = fetch(table, "IDG_REF_NO");
  }
  for (const auto &[column, field] : kPlainTexts) this->*field = fetch(table, column);
  ERPCONTACT = SafeFetch(table, "ERPCONTACT", "");
}

bool TIDGReference::Save(DATA4 table) const {
  shipments::RowWriter row(table);
  // Both ids must be set by now: they tie the row to its package, and Clear does not reset them.
  row.Int("SHIPMENTID", SHIPMENTID);
  row.Int("PKG_NO", PKG_NO);
  row.OptBool("EXT_SRC", EXT_SRC);  // read tolerantly: older tables lack it
  row.Text("IDG_REF_NO", IDG_REF_NO);
  for (const auto &[column, field] : kPlainTexts) row.Text(column, this->*field);
  row.OptText("ERPCONTACT", ERPCONTACT);
  // The writes are not checked one by one; this answers for the whole row.
  return row.Ok();
}
