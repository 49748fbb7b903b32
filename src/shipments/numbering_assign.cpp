/*
 * Gives a shipment and its packages their ids and tracking numbers before they are saved.
 * AssignNumbers first settles the shipment's own numbers, because the packages copy its id and
 * some take or derive their tracking number from its track_no. It then walks the packages, and
 * finally stamps dates and resets flags. The newEntry flag carries the news of a fresh combined
 * entry from the first stage to the second. A failed draw ends the work at once, so the closing
 * stamps are not reached.
 */
#include "shipments/numbering.h"

#include "platform/dates.h"
#include "platform/log.h"
#include "platform/utility.h"
#include "shipments/combined_entry.h"
#include "shipments/consolidation.h"
#include "shipments/service_code.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"
#include "shipments/tracking.h"

namespace {

bool IsConsolidation(const TShipment &s) { return s.RLX == 1 || s.RLX == 2; }
// Such a shipment keeps the shipmentid it came with, and its packages derive their numbers from
// track_no without drawing serials.
bool IsConsolidationMaster(const TShipment &s) { return IsConsolidation(s) && s.pkg_type == 9; }

// Records the new consolidation in CONSOL, not yet valid (VOID) until the
// opening child is written. A failed append leaves the row to the writer,
// which appends it when it finds none.
void RecordNewConsolidation(const TShipment &s, const shipments::PersistSettings &settings) {
  shipments::OpenTable consol(shipments::DataTable(settings, "CONSOL"), "LEAD_TRACK");
  if (!consol || d4appendBlank(consol.get()) != 0) {
    platform::LogWarning("numbering: no CONSOL row could be appended for " + s.track_no);
    return;
  }
  shipments::RowWriter row(consol.get());
  // Both track_no and CompanionNo must be set before the call, since the row links the two.
  row.Text("LEAD_TRACK", s.track_no);
  row.Int("CONSOL_TYP", s.RLX);
  row.Int("SHIPMENTID", s.shipmentid);
  row.Text("TRACK_NO", s.CompanionNo);
  row.Bool("VOID", true);
  if (!row.Ok() || !consol.Close()) platform::LogWarning("numbering: the CONSOL row of " + s.track_no + " is incomplete");
}

// Shipment level: the id, the combined entry and a new consolidation.
bool NumberShipment(TShipment &s, const shipments::PersistSettings &settings, bool &newEntry, std::string *Error) {
  if (!IsConsolidationMaster(s)) {
    s.shipmentid = NextShipmentID(Error);
    if (s.shipmentid == 0) return false;
  }
  // An open combined shipment lends its number. When none is found, CSE draws a new one, while CC
  // alone leaves track_no empty; newEntry becomes true in both cases.
  if (settings.MultiShipperEdition && (s.CSE || s.CC)) {
    s.track_no = FindOpenCombinedShipment(s);
    if (s.track_no.empty()) {
      if (s.CSE) {
        s.track_no = NextCombinedShipmentTrackingNumber(s, Error);
        if (s.track_no.empty()) return false;
      }
      newEntry = true;
    }
  }
  if (IsConsolidation(s) && s.track_no == "*") {
    s.NewConsolidation = true;
    // The id held so far must be saved before the second draw replaces it: with draws of 500 and
    // 501, MasterId is 500 and shipmentid 501.
    s.MasterId = s.shipmentid;
    s.shipmentid = NextShipmentID(Error);
    if (s.shipmentid == 0) return false;
    const std::string serial = NextTrackingSerial(Error);
    if (serial.empty()) return false;
    s.CompanionNo = CarrierTrackingNumber(s.ShipperParty.Account, s.srv_lvl, serial);
    // The lead number is the companion number in another notation, so one serial serves both.
    s.track_no = util::Base26(s.CompanionNo);
    RecordNewConsolidation(s, settings);
  }
  return true;
}

// The tracking number of package K.
bool NumberPackage(TShipment &s, TPackage &p, int32_t k, const TShipment &source, bool newEntry,
                   const shipments::PersistSettings &settings, std::string *Error) {
  if (IsConsolidationMaster(s)) {
    p.TRACK_NO = ConsolTrackNo(s, s.track_no);
    return true;
  }
  // The first package carries the entry's own number and uses up no serial. An empty track_no, as
  // CC alone can leave it, falls through to a normal draw.
  if ((s.CSE || s.CC) && newEntry && k == 1 && settings.MultiShipper && !s.track_no.empty()) {
    p.TRACK_NO = s.track_no;
    return true;
  }
  if (s.CARRIER >= 2) {
    const std::string serial = NextTrackingSerial(Error);
    if (serial.empty()) return false;
    p.TRACK_NO = CourierTrackingNumber(source.ShipperParty.Account, serial);
    return true;
  }
  const std::string account = settings.MultiShipper ? source.ShipperParty.Account : settings.InstallationAccount;
  const bool noCharges = source.trans_type == 2;
  // These options have to be cleared before kind and code are worked out below, or the tracking
  // number would still reflect them.
  if (noCharges) {
    p.DEL_CONF = p.ADD_HAND = p.CASH_ONLY = p.QUILLANCE = p.DRY_ICE = false;
    p.DRYICE_WGT = 0;
    p.DECL_VAL = 0;
  }
  // QUILLANCE on CARRIER 0 wins over the delivery confirmation. A DelConfKind of 2 counts only
  // while DEL_CONF is set; otherwise the kind is 0.
  const uint8_t kind = p.QUILLANCE && s.CARRIER == 0 ? 3 : p.DEL_CONF ? p.DelConfKind : 0;
  // With trans_type 1 only package 1 counts as COD, unless a package has an amount of its own.
  const bool cod = p.COD_AMT != 0 || (source.trans_type == 1 && k == 1);
  const std::string code = ServiceCodeForTracking(s, kind, cod, noCharges);
  const std::string serial = NextTrackingSerial(Error);
  if (serial.empty()) return false;
  p.TRACK_NO = CarrierTrackingNumber(account, code, serial);
  return true;
}

}  // namespace

bool AssignNumbers(TShipment &Shipment, bool OnlyIds, const TShipment &Source, int32_t PackageNo,
                   std::string *Error) {
  TShipment &s = Shipment;
  const auto settings = shipments::CurrentPersistSettings();
  bool newEntry = false;
  // PackageNo 1 passes even with OnlyIds. For PackageNo 2 and up the shipment keeps the id it
  // already has.
  if ((!OnlyIds && PackageNo == -1) || PackageNo == 1) {
    if (!NumberShipment(s, settings, newEntry, Error)) return false;
  }
  // The loop ends at the smaller of pkg_count and the list's size, and empty slots are skipped
  // without shifting the later package numbers.
  for (int32_t k = 1; k <= s.pkg_count && k <= static_cast<int32_t>(s.Packages.size()); ++k) {
    TPackage *p = s.Packages[k - 1].get();
    if (!p) continue;
    // Ids and package numbers are refreshed on every package visited, even when PackageNo selects
    // just one for a tracking number.
    p->SHIPMENTID = s.shipmentid;
    p->PKG_NO = k;
    if ((!OnlyIds && PackageNo == -1) || PackageNo == k) {
      if (!NumberPackage(s, *p, k, Source, newEntry, settings, Error)) return false;
    }
    p->METRIC = settings.MetricUnits;
    p->VOID = false;
    if (s.CARRIER >= 2) p->OVER_SIZE = false;
    if (!s.CSE && !s.CC && !IsConsolidation(s) && settings.MultiShipperEdition) s.track_no.assign(1, '0');
    for (TIDGReference &dg : p->DangerousGoods) {
      dg.SHIPMENTID = p->SHIPMENTID;
      dg.PKG_NO = p->PKG_NO;
    }
  }
  // One reading of the clock serves all the stamps, so date and time cannot fall on different
  // sides of midnight.
  const TDateTime now = platform::Now();
  s.shipdate = now;
  s.shiptime = now;
  s.palletid.clear();
  s.void_ = s.p_override = s.q_ship = false;
  if (s.err_stat != "S" && s.RS == 0) s.rele_date = now;
  return true;
}
