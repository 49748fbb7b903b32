// Loading a shipment into the parcel engine and rating it, and the LTL rate.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/utility.h"
#include "rating/rating_engine_state.h"
#include "rating/rating_engines.h"
#include "shipments/field_fit.h"
#include "shipments/shipment_rows.h"
#include "shipments/shipment.h"

namespace {

// The engines take flags as 32-bit integers, not as bool.
int32_t Flag(bool on) { return on ? 1 : 0; }

// The engine's pending errors, at most kMaxEngineErrors, each kept in the
// log with the order's first reference and, when asked, in the caller's list.
void DrainErrors(const TParcelEntryPoints &e, int32_t handle, const TShipment &s, std::string_view table,
                 std::vector<std::string> *errors) {
  // The bound ends the loop even if the engine goes on reporting a pending error.
  for (int n = 0; n < kMaxEngineErrors; ++n) {
    char message[QR_ERROR_TEXT_SIZE + 1] = {};
    int32_t code = 0;
    if (!e.GetNextError(handle, &code, message)) return;
    // A text that fills all 256 bytes arrives without a terminator; the extra byte at index 256
    // holds it.
    message[QR_ERROR_TEXT_SIZE] = '\0';
    const std::string line = std::to_string(code) + ": " + message;
    platform::LogWarning("order " + s.reference0 + ": not rated with " + std::string(table) + ": " + line);
    if (errors) errors->push_back(line);
  }
}

// An engine's answer is a charge only when it is a finite amount of zero or
// more that its SHIPMENT column can hold (a damaged rate table answers NaN,
// infinity or billions); the first that is not is logged with the order's
// first reference, and the shipment counts as not rated by that engine.
bool ChargesAnswered(const TShipment &s, std::string_view engine, std::string_view table,
                     std::initializer_list<std::pair<const char *, double>> answers) {
  // Opened for its column definitions, against which each answer is measured below.
  shipments::OpenTable columns(SystemSettings ? SystemSettings->DataDir + "\\SHIPMENT" : "", nullptr);
  for (const auto &[column, answer] : answers) {
    std::string why;
    shipments::TMisfit misfit;
    // This test must come first: NaN is not less than 0, so it would slip past the next one. The
    // column check takes the answer as float because that is how the callers store it in the
    // shipment.
    if (!std::isfinite(answer)) why = "is no amount";
    else if (answer < 0) why = "is negative";
    else if (shipments::FindMisfit(d4field(columns.get(), column), float(answer), misfit))
      why = "does not fit its column (" + shipments::ColumnText(misfit) + ")";
    if (why.empty()) continue;
    platform::LogWarning("order " + s.reference0 + ": " + std::string(engine) + " answered " +
                         shipments::ValueText(answer) + " for " + column + ", which " + why + " (" +
                         std::string(table) + "); the shipment is not rated by it");
    return false;
  }
  return true;
}

// An empty RatingDir, as before the first start, counts as no table, so no path is built from the
// bare table name.
bool RateTableExists(const TParcelEngine &engine, std::string_view table) {
  return !engine.RatingDir.empty() && platform::FileExists(engine.RatingDir + "\\" + std::string(table) + ".dbf");
}

}  // namespace

void SetupUSRatingShipment(TShipment &Shipment, TServiceSlot Slot) {
  TShipment &s = Shipment;
  // Runs before the engine check, so FreightShipperParty is requested even when the engine is
  // closed.
  LoadShipmentFreightShipper(s);
  TParcelEngine &engine = ParcelEngine();
  const TParcelEntryPoints *e = engine.Calls();
  if (!e) return;
  const int32_t h = engine.Handle;
  e->NewSource(h, s.ShipperParty.PostalCode.c_str());
  const TShipperInfo &to = s.ShipToParty;
  // A copy is changed, so ShipToParty itself keeps "PR".
  const std::string country = s.CARRIER >= 1 && to.Country == "PR" ? "US" : to.Country;
  e->NewShipment(h, to.PostalCode.c_str(), to.City.c_str(), to.Province.c_str(), country.c_str(), "UNITED STATES");
  e->ClearPackages(h);
  // Both entry points share one signature, so a single call below serves envelopes and packages.
  QuenbySetShipDetailsFn *details = s.pkg_type == 1 ? e->SetShipENVDetails : e->SetShipPkgDetails;
  details(h, Slot, s.bill_opt.c_str(), Flag(s.sat_delv), Flag(s.VRBL_CONF), Flag(s.CWT), Flag(to.Residential),
          s.RS);
  // A negative pkg_count must become 0 before the conversion to size_t, which would make it huge.
  // With three Packages, a pkg_count of 5 loads three, 2 loads two and -1 loads none.
  const size_t count = std::min(s.Packages.size(), size_t(std::max(s.pkg_count, 0)));
  for (size_t i = 0; i < count; ++i) {
    const TPackage &p = *s.Packages[i];
    // The confirmation kind counts only while the package asks for one.
    e->AddPackage(h, p.LENGTH, p.WIDTH, p.HEIGHT, p.WGT, p.DIM_WGT, Flag(p.OVER_SIZE), Flag(p.ADD_HAND),
                  p.EffectiveDelConfKind(), p.COD_AMT, p.DECL_VAL);
  }
}

// Works on whatever SetupUSRatingShipment last loaded; Shipment itself serves only to name the
// order in the log. Charges are fetched only after Calculate succeeds, and a failure of either
// call drains the engine's errors.
bool RateUSTable(TShipment &Shipment, TServiceSlot Slot, std::string_view RateTable, double &ServiceCharge,
                 double &ExtraCharges, std::vector<std::string> *Errors) {
  ServiceCharge = ExtraCharges = 0;
  TParcelEngine &engine = ParcelEngine();
  const TParcelEntryPoints *e = engine.Calls();
  if (!e) return false;
  double charges[QR_CHARGE_SLOTS] = {};
  double extra = 0;
  int32_t count = 0;
  if (e->Calculate(engine.Handle, std::string(RateTable).c_str()) &&
      e->GetShipmentCharges(engine.Handle, charges, QR_CHARGE_SLOTS - 1, &extra, &count)) {
    // The array has slots 0 to 6. A higher slot gets a service charge of 0, yet the table still
    // counts as rated and its extra charges are passed on.
    ServiceCharge = Slot < QR_CHARGE_SLOTS ? charges[Slot] : 0;
    ExtraCharges = extra;
    return true;
  }
  DrainErrors(*e, engine.Handle, Shipment, RateTable, Errors);
  return false;
}

// Rates up to three tables for the shipment already loaded by SetupUSRatingShipment. A table the
// engine cannot rate leaves its charge at 0 and the others go on, but an answer that
// ChargesAnswered rejects voids the whole shipment.
bool RateUSShipment(TShipment &Shipment, TServiceSlot Slot, std::string_view PublishedTable,
                    std::string_view NegotiatedTable, std::string_view MarkedUpTable,
                    std::vector<std::string> *Errors) {
  TShipment &s = Shipment;
  s.add_charge = s.charge = s.pub_charge = s.mu_charge = 0;
  const TParcelEngine &engine = ParcelEngine();
  double service = 0, extra = 0;
  bool rated = false;
  bool refused = false;
  // Each table that rates overwrites add_charge, so the call order below decides which total
  // stays. After a refusal the remaining tables are not calculated.
  auto rate = [&](std::string_view table, float &charge, const char *column) {
    if (refused || !RateUSTable(s, Slot, table, service, extra, Errors)) return;
    if (!ChargesAnswered(s, "the parcel engine", table, {{column, service}, {"add_charge", extra}})) {
      refused = true;
      return;
    }
    charge = float(service);
    s.add_charge = float(extra);
    rated = true;
  };
  // Must come first, since the negotiated charge may be copied from pub_charge below.
  rate(PublishedTable, s.pub_charge, "pub_charge");
  // The published charge stands in only when the negotiated file is absent. If the file exists but
  // does not rate, charge stays 0.
  if (RateTableExists(engine, NegotiatedTable))
    rate(NegotiatedTable, s.charge, "charge");
  else
    s.charge = s.pub_charge;
  // There is no fallback here: without the file mu_charge stays 0.
  if (RateTableExists(engine, MarkedUpTable)) rate(MarkedUpTable, s.mu_charge, "mu_charge");
  if (!refused) return rated;
  // Takes back what earlier tables stored. If the published table gave 20.00 and the negotiated
  // one then answers NaN, all four fields end at 0 and the result is false.
  s.add_charge = s.charge = s.pub_charge = s.mu_charge = 0;
  return false;
}

bool RateLTLShipment(TShipment &Shipment) {
  TShipment &s = Shipment;
  // Cleared before the first return, so a shipment that is not prepaid or not rated keeps no
  // amounts from an earlier rating.
  s.pub_charge = s.charge = s.mu_charge = s.add_charge = 0;
  if (s.bill_opt != "PRE") return false;
  const TLTLEntryPoints *e = LTLEngine().Calls();
  if (!e) return false;
  // The origin is the freight shipper's postal code, which is only read here; FreightShipperParty
  // must be filled beforehand, as LoadShipmentFreightShipper does.
  const std::string origin = util::Trim(s.FreightShipperParty.PostalCode);
  const std::string province = util::Trim(s.ShipToParty.Province);
  double published = 0, charge = 0, markedUp = 0, extra = 0;
  // The engine writes into locals, and the shipment receives them only after all four pass the
  // check, so it never holds part of an answer.
  if (!e->Rate(origin.c_str(), province.c_str(), s.CLASS, s.tot_wgt, &published, &charge, &markedUp, &extra) ||
      !ChargesAnswered(s, "the LTL engine", "LTL rates",
                       {{"pub_charge", published}, {"charge", charge}, {"mu_charge", markedUp}, {"add_charge", extra}}))
    return false;
  s.pub_charge = float(published);
  s.charge = float(charge);
  s.mu_charge = float(markedUp);
  s.add_charge = float(extra);
  return true;
}
