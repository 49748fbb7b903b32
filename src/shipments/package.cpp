/*
 * Keeps one package and its dangerous goods in memory and moves them to and from the package and
 * danger tables. Clear applies the installation's defaults, Load fills the object from a
 * positioned row and then collects the matching danger rows, and Save writes over the rows it
 * finds or appends new ones. Danger rows are found by shipment id and then filtered by package
 * number, so SHIPMENTID and PKG_NO must be right before Save. DEL_CONF and DelConfKind work as a
 * pair: the flag says whether a confirmation applies, the kind says which.
 */
#include "shipments/package.h"

#include <algorithm>
#include <string>

#include "config/tolerant_fields.h"
#include "platform/host_path.h"
#include "shipments/shipment_rows.h"
#include "shipments/shipment_settings.h"

namespace {

constexpr uint8_t kSignatureRequired = 2;

// The caller's flag and the installation's setting must both be on; either one alone changes
// nothing.
bool ForcesSignature(const shipments::RecordSettings &settings, bool ForceSRApplies) {
  return ForceSRApplies && settings.ForceSR;
}

// The setting counts from 0 but kind 0 means no confirmation, hence the shift: setting 0 gives
// kind 1, setting 1 gives kind 2.
uint8_t DefaultKind(const shipments::RecordSettings &settings) {
  return static_cast<uint8_t>(settings.DefaultDeliveryConf + 1);
}

}  // namespace

// SHIPMENTID, PKG_NO, TRACK_NO, METRIC, SHIP_REF1 and SHIP_REF2 keep their values.
void TPackage::Clear(bool ForceSRApplies) {
  LENGTH = WIDTH = HEIGHT = 0;
  WGT = DIM_WGT = 0;
  BOX_NO.clear();
  OVER_SIZE = ADD_HAND = false;
  DECL_VAL = COD_AMT = 0;
  CASH_ONLY = false;
  const shipments::RecordSettings settings = shipments::CurrentRecordSettings();
  // A forced signature outranks the always-on default, so it is tested first.
  if (ForcesSignature(settings, ForceSRApplies)) {
    DEL_CONF = true;
    DelConfKind = kSignatureRequired;
  } else {
    DEL_CONF = settings.DeliveryConfAlwaysOn;
    DelConfKind = settings.DeliveryConfAlwaysOn ? DefaultKind(settings) : 0;
  }
  COS = VOID = false;
  REFERENCE1.clear();
  REFERENCE2.clear();
  REFERENCE3.clear();
  REFERENCE4.clear();
  SetDGCount(0);
  DG_P_TYPE = 0;
  DG_QVALUE = 0;
  DG_EXEMPT = false;
  CARTONS = SKIDS = NUMCARTONS = 0;
  // Both settings are needed before a new package starts with dry ice; otherwise the unit falls
  // back to 1, the same default Load uses for a missing column.
  if (settings.DryIce && settings.DefaultToDryIce) {
    DRY_ICE = true;
    DRYICE_WGT = settings.DefaultDryIceWeight;
    DRYICE_UNT = settings.DefaultDryIceUnit;
  } else {
    DRY_ICE = false;
    DRYICE_WGT = 0;
    DRYICE_UNT = 1;
  }
  QUILLANCE = false;
}

// The row must already be current in Table. Columns read through the Safe functions have a
// fallback value, the others are expected in the table.
void TPackage::Load(DATA4 Table, std::string_view DangerPath, bool ForceSRApplies) {
  SHIPMENTID = lfetch(Table, "SHIPMENTID");
  PKG_NO = ifetch(Table, "PKG_NO");
  TRACK_NO = fetch(Table, "TRACK_NO");
  BOX_NO = fetch(Table, "BOX_NO");
  LENGTH = static_cast<float>(dfetch(Table, "LENGTH"));
  WIDTH = static_cast<float>(dfetch(Table, "WIDTH"));
  HEIGHT = static_cast<float>(dfetch(Table, "HEIGHT"));
  WGT = dfetch(Table, "WGT");
  DIM_WGT = dfetch(Table, "DIM_WGT");
  METRIC = tfetch(Table, "METRIC");
  OVER_SIZE = tfetch(Table, "OVER_SIZE");
  ADD_HAND = tfetch(Table, "ADD_HAND");
  DECL_VAL = dfetch(Table, "DECL_VAL");
  COD_AMT = dfetch(Table, "COD_AMT");
  CASH_ONLY = tfetch(Table, "CASH_ONLY");

  const shipments::RecordSettings settings = shipments::CurrentRecordSettings();
  // A forced signature replaces whatever the row holds, so the stored DEL_CONF is not even read.
  if (ForcesSignature(settings, ForceSRApplies)) {
    DEL_CONF = true;
    DelConfKind = kSignatureRequired;
  } else {
    DelConfKind = static_cast<uint8_t>(SafeIFetch(Table, "DEL_CONF", 0));
    // The flag has to be set before the blank test below can change the kind. A stored 2 gives
    // true with kind 2, a stored 0 gives false with kind 0, and a blank gives false with the
    // default kind.
    DEL_CONF = DelConfKind != 0;
    // A blank column is no confirmation, but the kind stays at the default
    // for when the user turns the flag on; EffectiveDelConfKind hides it.
    if (SafeFetch(Table, "DEL_CONF", "").empty()) DelConfKind = DefaultKind(settings);
  }

  COS = SafeTFetch(Table, "COS", false);
  VOID = tfetch(Table, "VOID");
  REFERENCE1 = SafeFetch(Table, "REFERENCE1", "");
  REFERENCE2 = SafeFetch(Table, "REFERENCE2", "");
  REFERENCE3 = SafeFetch(Table, "REFERENCE3", "");
  REFERENCE4 = SafeFetch(Table, "REFERENCE4", "");
  SHIP_REF1 = SafeFetch(Table, "SHIP_REF1", "");
  SHIP_REF2 = SafeFetch(Table, "SHIP_REF2", "");
  CARTONS = SafeIFetch(Table, "CARTONS", 0);
  SKIDS = SafeIFetch(Table, "SKIDS", 0);
  NUMCARTONS = SafeIFetch(Table, "NUMCARTONS", 0);
  DG_EXEMPT = SafeTFetch(Table, "DG_EXEMPT", false);
  DG_P_TYPE = static_cast<uint8_t>(SafeIFetch(Table, "DG_P_TYPE", 0));
  DG_QVALUE = SafeDFetch(Table, "DG_QVALUE", 0);
  DRY_ICE = SafeTFetch(Table, "DRY_ICE", false);
  DRYICE_WGT = SafeDFetch(Table, "DRYICE_WGT", 0);
  DRYICE_UNT = SafeIFetch(Table, "DRYICE_UNT", 1);
  QUILLANCE = SafeTFetch(Table, "QUILLANCE", false);

  // Emptied before the file test, so a reused object does not keep the goods of its previous
  // package when there is no danger table.
  DangerousGoods.clear();
  if (!platform::FileExists(std::string(DangerPath) + ".dbf")) return;
  shipments::OpenTable danger(DangerPath, "SHIPMENTID");
  // The tag leads through the rows of the whole shipment; the scan stops early once the package
  // holds MaxDangerousGoods, and further rows are not loaded.
  for (bool found = shipments::SeekShipmentRows(danger.get(), SHIPMENTID);
       found && DGCount() < MaxDangerousGoods; found = shipments::NextShipmentRow(danger.get(), SHIPMENTID)) {
    // Rows of the shipment's other packages lie in between, so a mismatch moves on to the next row
    // and does not end the scan.
    if (ifetch(danger.get(), "PKG_NO") != PKG_NO) continue;
    // Growing by one makes the last entry the new one. The loop's limit guarantees that growth; at
    // the maximum SetDGCount would add nothing and back() would be an entry already loaded.
    SetDGCount(DGCount() + 1);
    DangerousGoods.back().Load(danger.get(), false);
  }
}

bool TPackage::Save(std::string_view PackagePath, std::string_view DangerPath) const {
  // Rows are found on the shipment-id tag, then by package number.
  shipments::OpenTable table(PackagePath, "SHIPMENTID");
  if (!table) return false;
  // A row found for this shipment and package is written over, so saving twice leaves one row.
  if (!shipments::WriteOverOrAppend(table.get(), shipments::SeekPackageRow(table.get(), SHIPMENTID, PKG_NO)))
    return false;
  shipments::RowWriter row(table.get());

  row.Int("SHIPMENTID", SHIPMENTID);
  row.Int("PKG_NO", PKG_NO);
  row.Text("TRACK_NO", TRACK_NO);
  row.Text("BOX_NO", BOX_NO);
  row.Bool("METRIC", METRIC);
  row.Num("LENGTH", LENGTH);
  row.Num("WIDTH", WIDTH);
  row.Num("HEIGHT", HEIGHT);
  row.Num("WGT", WGT);
  row.Num("DIM_WGT", DIM_WGT);
  row.Bool("OVER_SIZE", OVER_SIZE);
  row.Bool("VOID", VOID);
  row.Bool("ADD_HAND", ADD_HAND);
  row.Num("DECL_VAL", DECL_VAL);
  row.Num("COD_AMT", COD_AMT);
  row.Bool("CASH_ONLY", CASH_ONLY);
  // DEL_CONF and REFERENCE1..4 are read tolerantly, so a table may lack
  // them: a missing one is no failed write.
  row.OptInt("DEL_CONF", EffectiveDelConfKind());
  row.OptBool("COS", COS);
  row.OptText("SHIP_REF1", SHIP_REF1);
  row.OptText("SHIP_REF2", SHIP_REF2);
  row.OptText("REFERENCE1", REFERENCE1);
  row.OptText("REFERENCE2", REFERENCE2);
  row.OptText("REFERENCE3", REFERENCE3);
  row.OptText("REFERENCE4", REFERENCE4);
  row.OptInt("CARTONS", CARTONS);
  row.OptInt("SKIDS", SKIDS);
  row.OptInt("NUMCARTONS", NUMCARTONS);
  row.OptBool("DG_EXEMPT", DG_EXEMPT);
  row.OptInt("DG_P_TYPE", DG_P_TYPE);
  row.OptNum("DG_QVALUE", DG_QVALUE);
  row.OptBool("DRY_ICE", DRY_ICE);
  row.OptNum("DRYICE_WGT", DRYICE_WGT);
  row.OptInt("DRYICE_UNT", DRYICE_UNT);
  row.OptBool("QUILLANCE", QUILLANCE);
  const bool packageOk = row.Ok() && table.Close();
  // The goods are attempted even when the package row failed, and the result needs both. A package
  // without goods does not touch the danger table at all.
  const bool dangerOk = DangerousGoods.empty() || SaveDangerousGoods(DangerPath);
  return packageOk && dangerOk;
}

// The k-th reference goes to the k-th DANGER row of this package (tag order),
// or to a new row; rows beyond the references are left as they are.
bool TPackage::SaveDangerousGoods(std::string_view DangerPath) const {
  shipments::OpenTable danger(DangerPath, "SHIPMENTID");
  if (!danger) return false;
  // The record numbers are gathered before anything is written, so rows appended or changed below
  // cannot disturb the scan.
  std::vector<long> rows;
  for (bool found = shipments::SeekShipmentRows(danger.get(), SHIPMENTID);
       found && rows.size() < DangerousGoods.size(); found = shipments::NextShipmentRow(danger.get(), SHIPMENTID)) {
    if (ifetch(danger.get(), "PKG_NO") == PKG_NO) rows.push_back(d4recNo(danger.get()));
  }
  bool ok = true;
  for (size_t k = 0; k < DangerousGoods.size(); ++k) {
    // With three references and existing rows 14 and 20, the first two go to 14 and 20 and the
    // third is appended.
    const bool known = k < rows.size();
    const bool positioned = (!known || d4go(danger.get(), rows[k]) == r4success) &&
                            shipments::WriteOverOrAppend(danger.get(), known);
    // The earlier result stands last, so one failed reference does not keep the following ones
    // from being saved.
    ok = positioned && DangerousGoods[k].Save(danger.get()) && ok;
  }
  // Close comes first so that it runs even after a failed reference.
  return danger.Close() && ok;
}

// Index counts from 0, and null answers an index out of range. The pointer leads into
// DangerousGoods, so do not hold it across SetDGCount or Load.
TIDGReference *TPackage::GetDG(int Index) {
  return Index >= 0 && Index < DGCount() ? &DangerousGoods[static_cast<size_t>(Index)] : nullptr;
}

const TIDGReference *TPackage::GetDG(int Index) const {
  return Index >= 0 && Index < DGCount() ? &DangerousGoods[static_cast<size_t>(Index)] : nullptr;
}

// Out-of-range counts are pulled to the nearest limit without an error: -3 becomes 0.
void TPackage::SetDGCount(int N) {
  N = std::clamp(N, 0, MaxDangerousGoods);
  // Shrinking drops entries from the end; the ones that stay keep their contents.
  if (N < DGCount()) {
    DangerousGoods.resize(static_cast<size_t>(N));
    return;
  }
  while (DGCount() < N) {
    TIDGReference fresh;
    // New entries belong to no shipment yet; AssignNumbers later copies the package's ids into
    // them.
    fresh.SHIPMENTID = 0;
    fresh.PKG_NO = 0;
    DangerousGoods.push_back(fresh);
  }
}
