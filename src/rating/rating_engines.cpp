// Start and close of both engines, the calls that need no loaded shipment,
// and the freight-shipper hook of the parcel set-up.
#include "rating/rating_engines.h"

#include "config/settings.h"
#include "platform/utility.h"
#include "rating/rating_engine_state.h"
#include "shipments/freight_shipper.h"
#include "shipments/shipment.h"

namespace {

// Replaced through SetFreightShipperLoader and read at each load, so a change takes effect from
// the next shipment on.
TFreightShipperLoader freightShipperLoader = LoadFreightShipper;

}  // namespace

// Created on the first call and shared by the whole program, so the handle and directory set at
// start are the ones later calls see.
TParcelEngine &ParcelEngine() {
  static TParcelEngine engine;
  return engine;
}

TLTLEngine &LTLEngine() {
  static TLTLEngine engine;
  return engine;
}

// For callers that need the engine: a null result has already been reported, so they just return
// their "not rated" answer.
const TParcelEntryPoints *TParcelEngine::Calls() {
  const TParcelEntryPoints *e = Library.Get();
  if (!e) Library.TellNotOpen();
  return e;
}

const TLTLEntryPoints *TLTLEngine::Calls() {
  const TLTLEntryPoints *e = Library.Get();
  if (!e) Library.TellNotOpen();
  return e;
}

void StartUSRating(std::string_view RatingDir) {
  TParcelEngine &engine = ParcelEngine();
  // Kept before Open is tried, so the directory is set even if the engine does not load.
  engine.RatingDir = util::SafeDir(RatingDir);
  if (!engine.Library.Open()) return;
  const TParcelEntryPoints &e = *engine.Library.Get();
  // The handle returned here goes into every later call that works on the loaded shipment.
  engine.Handle = e.StartQORRating();
  e.SetQORRateDir(engine.RatingDir.c_str());
  e.CheckIndexes();
}

void StartLTLRating(std::string_view RatingDir) {
  TLTLEngine &engine = LTLEngine();
  if (!engine.Library.Open()) return;
  const TLTLEntryPoints &e = *engine.Library.Get();
  const std::string dir = util::SafeDir(RatingDir);
  e.StartQORRating();
  e.SetQORRateDir(dir.c_str());
  e.CheckIndexes();
}

void CloseUSRating() {
  TParcelEngine &engine = ParcelEngine();
  // Asks the library directly instead of Calls, so closing an engine that was never opened logs
  // nothing. The engine's own close must run before Library.Close unloads its code.
  if (const TParcelEntryPoints *e = engine.Library.Get()) e->CloseQORRating(engine.Handle);
  engine.Library.Close();
  engine.Handle = 0;
}

void CloseLTLRating() {
  TLTLEngine &engine = LTLEngine();
  if (const TLTLEntryPoints *e = engine.Library.Get()) e->CloseQORRating();
  engine.Library.Close();
}

// Only tells whether the table calculates for the loaded shipment; unlike RateUSTable it reads no
// charges and drains no errors.
bool CalculateUSRates(std::string_view RateTable) {
  TParcelEngine &engine = ParcelEngine();
  const TParcelEntryPoints *e = engine.Calls();
  return e && e->Calculate(engine.Handle, std::string(RateTable).c_str()) != 0;
}

int32_t GetUSZone(TServiceSlot Slot) {
  TParcelEngine &engine = ParcelEngine();
  const TParcelEntryPoints *e = engine.Calls();
  // Also the answer if the engine reports success without writing a zone.
  int32_t zone = -1;
  if (!e || !e->GetShipmentZone(engine.Handle, &zone, Slot)) return -1;
  return zone;
}

namespace parcel_engine {

bool CheckForAddHand(double Length, double Width, double Height) {
  const TParcelEntryPoints *e = ParcelEngine().Calls();
  return e && e->CheckForAddHand(Length, Width, Height) != 0;
}

double CalcUSDimWeight(double Cube) {
  const TParcelEntryPoints *e = ParcelEngine().Calls();
  return e ? e->CalcUSDimWeight(Cube) : 0;
}

void CheckUSAdditionals(std::string_view PostalCode, bool &FirstService, bool &Saturday) {
  FirstService = Saturday = false;
  const TParcelEntryPoints *e = ParcelEngine().Calls();
  if (!e) return;
  // The engine writes 32-bit integers, so it gets locals of that size and not the caller's bool
  // variables.
  int32_t first = 0, saturday = 0;
  e->CheckUSAdditionals(std::string(PostalCode).c_str(), &first, &saturday);
  FirstService = first != 0;
  Saturday = saturday != 0;
}

}  // namespace parcel_engine

// A null Loader turns loading off; LoadShipmentFreightShipper then leaves the party as it is.
void SetFreightShipperLoader(TFreightShipperLoader Loader) { freightShipperLoader = Loader; }

void LoadShipmentFreightShipper(TShipment &Shipment) {
  // Without settings there is no data directory to read from, and FreightShipperParty keeps its
  // former content.
  if (freightShipperLoader && SystemSettings)
    freightShipperLoader(SystemSettings->DataDir, Shipment.ShipperParty.ShipperId, Shipment.FreightShipperParty);
}
