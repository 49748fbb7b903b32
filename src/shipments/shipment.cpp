/*
 * Resets a shipment between orders, takes ownership of its packages and answers questions about
 * the package list. Clear assigns field by field, so a member it does not name carries its value
 * into the next order. Clear and both reference accessors share one table of member pointers.
 * pkg_count is kept apart from the length of Packages, so a walk by pkg_count must be bounded by
 * both.
 */
#include "shipments/shipment.h"

#include <algorithm>

#include "shipments/shipment_settings.h"

namespace {

// The position in this table is the reference index, so the order of entries must stay;
// kReferenceCount must match its length, because it is the accessors' only bound.
std::string TShipment::*const kReferences[] = {&TShipment::reference0, &TShipment::reference1,
                                                &TShipment::reference2, &TShipment::reference3,
                                                &TShipment::reference4, &TShipment::reference5};
constexpr int kReferenceCount = 6;

}  // namespace

TShipment::TShipment() = default;

void TShipment::Clear() {
  Packages.clear();
  BolAdvance = HasCOD = ProposedNewPro = false;
  ProSighting = {};
  CARRIER = 0;
  CLASS = 0;
  track_no.clear();
  err_stat.clear();
  err_code.clear();
  TRUCK_NO.clear();
  NRV_ACCTNO.clear();
  shipdate = shiptime = 0;
  ws_id.clear();
  ShipToParty.Clear();
  SoldToParty.Clear();
  BillToParty.Clear();
  DutyPayerParty.Clear();
  pkg_type = static_cast<uint8_t>(shipments::CurrentRecordSettings().DefaultPackageType);
  pkg_count = 0;
  tot_wgt = tot_dim = BILL_WGT = 0;
  srv_lvl = "00";
  zone = 0;
  serv_zone.clear();
  bill_opt.clear();
  BILL_FRT = BILL_DT = 0;
  comm_ents.clear();
  for (auto reference : kReferences) (this->*reference).clear();
  for (float *amount : {&charge, &gst, &pst, &qst, &hst, &pub_charge, &pub_gst, &pub_pst, &pub_qst, &pub_hst,
                        &mu_charge, &mu_gst, &mu_pst, &mu_qst, &mu_hst, &add_charge})
    *amount = 0;
  cons_id = 0;
  cons_chrg = cons_addc = 0;
  documents = dutiable = false;
  cst_broker.clear();
  customs_d.clear();
  invoice_no.clear();
  inv_total = 0;
  inv_comm.clear();
  terms_sale.clear();
  curr_type.clear();
  rele_date = 0;
  trans_type = 0;
  x_cod_amt = 0;
  x_cod_trno.clear();
  sat_delv = KVTENABLE = adult_sig = ars = p_override = q_ship = add_doc = false;
  palletid.clear();
  void_ = false;
  decl_value = 0;
  VRBL_CONF = EXT_A_SCHG = CSE = CC = US_DIRECT = false;
  decl_stmt.clear();
  LTL_NO.clear();
  InvoiceLines.clear();
  RS = 0;
  EMAILASN3.clear();
  EMAILTEXT2.clear();
  EMAILASN2.clear();
  RLX = 0;
  PORT_CODE.clear();
  IDG = CWT = RES_IND = false;
  E_INV = DVS = VIGILON = CARBON = LGP = LGS = NewConsolidation = false;
  MasterId = -1;
  CompanionNo.clear();
  mci_invno.clear();
  mci_comnts.clear();
  mci_desc.clear();
  mci_decl.clear();
  isc_types.clear();
  AES.clear();
}

TPackage *TShipment::AddPackage(std::unique_ptr<TPackage> Package) {
  if (!Package) return nullptr;
  Packages.push_back(std::move(Package));
  // The pointer stays good when the vector grows, since only the unique_ptr elements move, not the
  // packages they own.
  return Packages.back().get();
}

void TShipment::SetReference(int Index, std::string_view Text) {
  if (Index >= 0 && Index < kReferenceCount) this->*kReferences[Index] = std::string(Text);
}

std::string TShipment::GetReference(int Index) const {
  if (Index >= 0 && Index < kReferenceCount) return this->*kReferences[Index];
  return {};
}

std::string TShipment::FirstDGRegulationSet() const {
  if (!IDG) return {};
  // A negative pkg_count counts as 0, and one beyond the list stops at its end: with 2 packages
  // and pkg_count 3, last is 2.
  const size_t last = std::min(Packages.size(), static_cast<size_t>(std::max(pkg_count, 0)));
  for (size_t i = 0; i < last; ++i) {
    if (Packages[i] && Packages[i]->DGCount() > 0) return Packages[i]->GetDG(0)->REG_SET;
  }
  return {};
}

bool TShipment::AnyPackageHasDryIce() const {
  return std::any_of(Packages.begin(), Packages.end(), [](const auto &p) { return p && p->DRY_ICE; });
}

void ResetNACBShipment(TShipment &Shipment) {
  Shipment.Clear();
  // Has to follow Clear, which sets CARRIER to 0.
  Shipment.CARRIER = 1;
}
