#pragma once
// The program's layer over the two rating engines: the parcel engine
// (Quenby.dll, cross-border parcels, CARRIER 1) and the LTL engine
// (Marlevo.dll, freight, CARRIER 2), shared objects of the program folder.
//
// Each engine is loaded privately by absolute path when it is started, and
// every entry point is taken from its own handle. An engine that does not
// load, or lacks an entry point, is logged once with the reason and then
// answers "not rated" to every call: false, no zone (-1), no charges (0).
// The parcel engine holds one shipment at a time: between
// SetupUSRatingShipment and the rating of that shipment no other shipment is
// loaded into it.
#include <string>
#include <string_view>
#include <vector>

#include "config/services.h"

class TShipment;
class TShipperInfo;

// StartQORRating, SetQORRateDir with the directory without its trailing
// separator, CheckIndexes. The parcel engine's directory is kept for the
// rate-table files RateUSShipment looks for.
void StartUSRating(std::string_view RatingDir);
void StartLTLRating(std::string_view RatingDir);
void CloseUSRating();
void CloseLTLRating();

// Loads the shipment into the parcel engine for the slot: freight shipper,
// origin, destination ("PR" sent as "US" for CARRIER 1 and above), the
// envelope or package details, then exactly the first pkg_count packages.
void SetupUSRatingShipment(TShipment &Shipment, TServiceSlot Slot);
// One rate table for the loaded shipment. Without a rating both amounts are 0
// and, when Errors is given, the engine's pending errors are added to it as
// "code: message" lines (at most kMaxEngineErrors of them).
bool RateUSTable(TShipment &Shipment, TServiceSlot Slot, std::string_view RateTable, double &ServiceCharge,
                 double &ExtraCharges, std::vector<std::string> *Errors);
// pub_charge, charge and mu_charge from the published, negotiated and
// marked-up tables (the last two only when their files exist in the engine's
// rating directory), add_charge from the last table that rated. True when any
// table rated.
bool RateUSShipment(TShipment &Shipment, TServiceSlot Slot, std::string_view PublishedTable,
                    std::string_view NegotiatedTable, std::string_view MarkedUpTable,
                    std::vector<std::string> *Errors);
bool CalculateUSRates(std::string_view RateTable);
// The loaded shipment's zone for the slot; -1 when it has none.
int32_t GetUSZone(TServiceSlot Slot);
// Freight rated only for bill_opt "PRE": pub_charge, charge, mu_charge and
// add_charge from the LTL engine, else all four 0.
bool RateLTLShipment(TShipment &Shipment);

// The most engine errors one rating drains.
constexpr int kMaxEngineErrors = 32;

// The engine calls that need no loaded shipment.
namespace parcel_engine {
bool CheckForAddHand(double Length, double Width, double Height);
double CalcUSDimWeight(double Cube);
// Whether slot 0 and Saturday delivery reach a US postal code; false for both
// when the engine is not there.
void CheckUSAdditionals(std::string_view PostalCode, bool &FirstService, bool &Saturday);
}  // namespace parcel_engine

// The freight shipper of a shipper id from the data directory (the NRV table);
// LoadFreightShipper unless a test installs another.
using TFreightShipperLoader = void (*)(std::string_view Directory, std::string_view ShipperId, TShipperInfo &Party);
void SetFreightShipperLoader(TFreightShipperLoader Loader);
// FreightShipperParty of the shipment from the data directory and its shipper's id.
void LoadShipmentFreightShipper(TShipment &Shipment);
