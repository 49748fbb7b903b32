/*
 * Brings the customers' dates and the tracking output up to date once a shipment's rows are saved.
 * AfterShipmentSaved finds the shipment row, has its customers stamped, then walks the package
 * rows and calls the line writer for those not deleted. The service name is worked out once before
 * that walk and shared by its lines. When the work is repeated after an interruption, the lines
 * already written are read first and handed to the writer for comparison.
 */
#include "orders/after_save_updates.h"

#include "config/services.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "config/shipping_terms.h"
#include "config/tolerant_fields.h"
#include "orders/tracking_output.h"
#include "platform/crash_point.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/text_codepage.h"
#include "platform/utility.h"
#include "shipments/numbering_counter.h"
#include "shipments/shipment_rows.h"

void TouchCustomer(std::string_view customerId) {
  if (customerId.empty() || !SystemSettings) return;
  // A customer table that will not open is logged once a run, with what it leaves undone.
  const platform::LogUndone undone("the customers' last-used dates are not stamped");
  shipments::OpenTable customers(SystemSettings->CustomerDir + "\\customer", "CUST_ID");
  DATA4 t = customers.get();
  if (d4seek(t, customerId) != r4success) return;
  // Under the lock, so that a change the host makes to the record meanwhile is not written over.
  if (!shipments::LockCurrentRecord(t)) {
    platform::LogWarning("Customer " + std::string(customerId) + " is locked; its last-used date is not stamped");
    return;
  }
  // A failed write is only logged, and the lock is released below either way.
  if (!dtreplace(t, "LAST_USED", platform::Today()))
    platform::LogWarning("Customer " + std::string(customerId) + ": last-used date not written");
  d4unlock(t);
}

std::string TrackOutServiceName(DATA4 s) {
  const int32_t carrier = SafeIFetch(s, "CARRIER", 0);
  // Returning here saves loading a catalogue for a courier that gets no name.
  if (carrier != 0 && carrier != 1) return "";
  const std::string origin = fetch(s, "SH_COUNTRY"), destination = fetch(s, "ST_COUNTRY");
  const int32_t returnKind = ReturnServiceKind(SafeIFetch(s, "RS", 0));
  TServices services;
  // The options come from the saved row. X_COD_AMT is compared as text, so only exactly "0.00"
  // leaves its option off.
  services.LoadServiceTable(TServices::TableKindRS(returnKind, origin, destination, carrier), tfetch(s, "SAT_DELV"),
                            0, false, fetch(s, "X_COD_AMT") != "0.00", returnKind,
                            SafeTFetch(s, "TRADEQUILL", false), SafeTFetch(s, "VIGILON", false),
                            ifetch(s, "PKG_TYPE") == 7);
  // Pads the code to two characters: "1" becomes "001" and then "01", while "11" stays "11".
  const std::string code = util::CopyRight("00" + fetch(s, "SRV_LVL"), 2);
  const TServiceSlot slot =
      TServices::SlotOfServiceCodeFor(TServices::UseUSOriginCodes(origin, destination, carrier), code);
  return slot == kNoServiceSlot ? "" : platform::UpperCp1252(services.GetServiceName(slot));
}

void AfterShipmentSaved(std::string_view shipPath, std::string_view packPath, int32_t shipmentId,
                        int64_t trackOutFrom) {
  shipments::OpenTable shipment(shipPath, "SHIPMENTID");
  DATA4 s = shipment.get();
  if (!shipments::SeekShipmentRows(s, shipmentId)) return;
  // Each customer once, however many of the parties it is.
  const std::string shipTo = fetch(s, "ST_CUSTID"), soldTo = fetch(s, "SO_CUSTID"), billTo = fetch(s, "BT_CUSTID");
  TouchCustomer(shipTo);
  if (soldTo != shipTo) TouchCustomer(soldTo);
  // With ship-to A, sold-to B and bill-to A, A and B are stamped once each and the third call is
  // skipped.
  if (billTo != shipTo && billTo != soldTo) TouchCustomer(billTo);

  // The stamping above comes first because it is due even where no tracking output is set up.
  if (!SystemSettings || !SystemSettings->Bool("AutoImport", "TrackOut") ||
      SystemSettings->Str("AutoImport", "TrackOutPath").empty())
    return;
  const std::string service = TrackOutServiceName(s);
  // Read once, before the first line goes out, so the list holds only what was there before this
  // call.
  const std::vector<std::string> written =
      trackOutFrom >= 0 ? TrackOutLinesSince(trackOutFrom) : std::vector<std::string>{};
  shipments::OpenTable packages(packPath, "SHIPMENTID");
  DATA4 p = packages.get();
  for (bool found = shipments::SeekShipmentRows(p, shipmentId); found;
       found = shipments::NextShipmentRow(p, shipmentId)) {
    // Rows marked deleted stay in the table until it is packed, so the walk can still meet them.
    if (d4deleted(p)) continue;
    // A null list means a first pass, with nothing to compare against.
    WriteTrackOutLine(s, p, service, trackOutFrom >= 0 ? &written : nullptr);
    platform::CrashPoint("aftersave:line");
  }
}
