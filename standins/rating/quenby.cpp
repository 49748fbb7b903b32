// The parcel rating engine's stand-in. It answers from two kinds of tables of
// the rating folder (standins/README.md):
//   QZONES    zones per slot, first-service, Saturday and failing
//             destinations, by the first three characters of the postal code;
//   rate tables (USPRATES, USNRATES, USMRATES or any name the caller gives):
//             by slot, a base charge, a charge per billable pound and one per
//             zone, and the extra charges per additional-handling package and
//             for Saturday delivery.
#define QUENBY_ENGINE
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rating/rating_engine_abi.h"
#include "standin_answers.h"
#include "standin_journal.h"
#include "standin_tables.h"

namespace {

using standin::Journal;
using standin::Num;
using standin::Text;

constexpr const char *kEngine = "Quenby";

struct Package {
  double Length, Width, Height, Weight, DimWeight;
  bool AdditionalHandling;
};

// What one handle has gathered. The setters fill the shipment part; Calculate fills Charges, Extra
// and Rated, which then stand until the next Calculate, even if packages are added or cleared in
// between.
struct Instance {
  std::string Postal;
  bool Envelope = false;
  int32_t Slot = 0;
  bool Saturday = false;
  std::vector<Package> Packages;
  std::array<double, QR_CHARGE_SLOTS> Charges{};
  double Extra = 0;
  int32_t Rated = 0;  // slots with a charge
  std::deque<std::pair<int32_t, std::string>> Errors;
};

standin::RateTables tables;
std::map<int32_t, Instance> instances;
int32_t nextHandle = 1;

std::string I(int32_t v) { return std::to_string(v); }

// Null for a handle not started or already closed. Callers then change no instance, and those with
// a result return 0, but the call is still journaled.
Instance *Find(int32_t handle) {
  auto it = instances.find(handle);
  return it == instances.end() ? nullptr : &it->second;
}

// Skips spaces and raises letters, so k1a 0b6 gives K1A; a null text gives an empty key.
std::string ZipKey(const char *postal) {
  std::string key;
  for (const char *p = postal ? postal : ""; *p && key.size() < 3; ++p)
    if (*p != ' ') key += char(std::toupper(static_cast<unsigned char>(*p)));
  return key;
}

// The destination's zone row, positioned; false when there is none.
bool SeekZoneRow(DATA4 zones, const char *postal) { return zones && d4seek(zones, ZipKey(postal)) == r4success; }

// Slot 3 reads field Z3. The buffer has room for two digits, so slot 100 would be cut to Z10 and
// read another slot's zone. Callers take a negative zone as no service.
int32_t ZoneOf(DATA4 zones, int32_t slot) {
  char field[4];
  std::snprintf(field, sizeof field, "Z%d", int(slot));
  return ifetch(zones, field);
}

double Cents(double amount) { return std::round(amount * 100) / 100; }

// Fails the calculation with a message and a second one too long for any
// caller's buffer: what a real engine can do.
void FailDestination(Instance &in) {
  in.Errors.emplace_back(1201, "Destination " + in.Postal + " is closed to parcel service");
  // 16 characters, 300 signs and 6 more make 322, past the 256 that GetNextError copies, so the
  // closing mark does not reach the caller.
  in.Errors.emplace_back(1202, "Routing detail: " + std::string(300, '#') + " [end]");
}

bool CalculateRates(Instance &in, const char *tableName) {
  // The last results go first, so that an early return leaves Rated at 0 and GetShipmentCharges
  // does not hand out old charges.
  in.Errors.clear();
  in.Charges.fill(0);
  in.Extra = 0;
  in.Rated = 0;
  standin::OpenTable zones(tables, "QZONES", "ZIP3");
  if (!SeekZoneRow(zones, in.Postal.c_str())) {
    in.Errors.emplace_back(1101, "No service to postal code " + in.Postal);
    return false;
  }
  if (tfetch(zones, "FAIL")) {
    FailDestination(in);
    return false;
  }
  standin::OpenTable rates(tables, tableName ? tableName : "", "SLOT");
  if (!rates) {
    in.Errors.emplace_back(1301, "Rate table " + Text(tableName) + " not found");
    return false;
  }
  double billable = 0;
  int flagged = 0;
  for (const Package &p : in.Packages) {
    // Rounds up per package, before the sum: weights of 4.2 and 2.1, with smaller dimensional
    // weights, bill 5 + 3 = 8 and not 7. An envelope bills no pounds, so its slot charge is base
    // plus zone.
    if (!in.Envelope) billable += std::ceil(std::max(p.Weight, p.DimWeight));
    if (p.AdditionalHandling) ++flagged;
  }
  for (int32_t slot = 0; slot < QR_CHARGE_SLOTS; ++slot) {
    const int32_t zone = ZoneOf(zones, slot);
    // A slot without service or without a rate row keeps the 0 set above; from here on the
    // calculation fails only when no slot gets a rate.
    if (zone < 0 || d4seek(rates, std::to_string(slot)) != r4success) continue;
    // With base 8.50, 0.45 a pound, 0.30 a zone, 7 pounds and zone 4 this is 8.50 + 3.15 + 1.20 =
    // 12.85.
    in.Charges[slot] =
        Cents(dfetch(rates, "BASE") + dfetch(rates, "PER_LB") * billable + dfetch(rates, "PER_ZONE") * zone);
    ++in.Rated;
    // Extras are worked out for the chosen slot alone: two flagged packages at 5.50 and Saturday
    // at 10 make 21. If that slot has no rate, Extra stays 0 even when other slots succeed.
    if (slot == in.Slot)
      in.Extra = Cents(dfetch(rates, "AH_CHG") * flagged + (in.Saturday ? dfetch(rates, "SAT_CHG") : 0));
  }
  if (in.Rated == 0) in.Errors.emplace_back(1401, "No rates for the zones of " + in.Postal);
  return in.Rated > 0;
}

// The routine name is journaled and also decides Envelope, so it must match the compared text
// exactly. Slot and saturday are kept; the other options only reach the journal.
void SetDetails(const char *routine, int32_t handle, int32_t slot, const char *billOption, int32_t saturday,
                int32_t verbal, int32_t cwt, int32_t residential, int32_t rs) {
  Journal(kEngine, routine,
          {I(handle), I(slot), Text(billOption), I(saturday), I(verbal), I(cwt), I(residential), I(rs)});
  if (Instance *in = Find(handle)) {
    in->Envelope = std::strcmp(routine, "SetShipENVDetails") == 0;
    in->Slot = slot;
    in->Saturday = saturday != 0;
  }
}

}  // namespace

extern "C" {

int32_t StartQORRating(void) {
  tables.Start();
  const int32_t handle = nextHandle++;
  instances[handle] = Instance{};
  Journal(kEngine, "StartQORRating", {"=" + I(handle)});
  return handle;
}

// Takes no handle: the tables are shared, so a new folder applies to every instance.
void SetQORRateDir(const char *ratingDir) {
  Journal(kEngine, "SetQORRateDir", {Text(ratingDir)});
  tables.SetDir(ratingDir);
}

void CheckIndexes(void) { Journal(kEngine, "CheckIndexes", {}); }

// The tables stop once no handle is left, so closing one of two leaves the other able to
// calculate.
void CloseQORRating(int32_t handle) {
  Journal(kEngine, "CloseQORRating", {I(handle)});
  instances.erase(handle);
  if (instances.empty()) tables.Stop();
}

// The origin is only journaled; it has no part in the zone or the charge.
void NewSource(int32_t handle, const char *postalCode) {
  Journal(kEngine, "NewSource", {I(handle), Text(postalCode)});
}

// Keeps the postal code alone, since the zone row is found by it. Earlier packages remain until
// ClearPackages.
void NewShipment(int32_t handle, const char *postalCode, const char *city, const char *province, const char *country,
                 const char *countryName) {
  Journal(kEngine, "NewShipment",
          {I(handle), Text(postalCode), Text(city), Text(province), Text(country), Text(countryName)});
  if (Instance *in = Find(handle)) in->Postal = Text(postalCode);
}

void ClearPackages(int32_t handle) {
  Journal(kEngine, "ClearPackages", {I(handle)});
  if (Instance *in = Find(handle)) in->Packages.clear();
}

void SetShipENVDetails(int32_t handle, int32_t slot, const char *billOption, int32_t saturday, int32_t verbal,
                       int32_t cwt, int32_t residential, int32_t rs) {
  SetDetails("SetShipENVDetails", handle, slot, billOption, saturday, verbal, cwt, residential, rs);
}

void SetShipPkgDetails(int32_t handle, int32_t slot, const char *billOption, int32_t saturday, int32_t verbal,
                       int32_t cwt, int32_t residential, int32_t rs) {
  SetDetails("SetShipPkgDetails", handle, slot, billOption, saturday, verbal, cwt, residential, rs);
}

// Oversize and additional handling raise the same flag, so a package with both counts once in the
// extra charge.
void AddPackage(int32_t handle, double length, double width, double height, double weight, double dimWeight,
                int32_t overSize, int32_t additionalHandling, int32_t deliveryConfirmation, double codAmount,
                double declaredValue) {
  Journal(kEngine, "AddPackage",
          {I(handle), Num(length), Num(width), Num(height), Num(weight), Num(dimWeight), I(overSize),
           I(additionalHandling), I(deliveryConfirmation), Num(codAmount), Num(declaredValue)});
  if (Instance *in = Find(handle))
    in->Packages.push_back({length, width, height, weight, dimWeight, overSize != 0 || additionalHandling != 0});
}

int32_t Calculate(int32_t handle, const char *rateTable) {
  Instance *in = Find(handle);
  const int32_t ok = in && CalculateRates(*in, rateTable) ? 1 : 0;
  Journal(kEngine, "Calculate", {I(handle), Text(rateTable), "=" + I(ok)});
  return ok;
}

// Needs a Calculate that rated at least one slot; otherwise the outputs stay untouched. highIndex
// is the last index, not a length: 3 writes four charges, and the array must have that room. count
// is the number of slots rated, which can differ from the number written.
int32_t GetShipmentCharges(int32_t handle, double *charges, int32_t highIndex, double *extraCharges,
                           int32_t *count) {
  Instance *in = Find(handle);
  const int32_t ok = in && in->Rated > 0 ? 1 : 0;
  std::string shown;
  if (ok) {
    double scripted = 0;
    // Drawn once per successful call; it replaces each charge written and the extra.
    const bool script = standin::NextScriptedCharge(scripted);
    for (int32_t i = 0; i <= highIndex && i < QR_CHARGE_SLOTS; ++i) {
      charges[i] = script ? scripted : in->Charges[i];
      shown += (i ? "," : "") + Num(charges[i]);
    }
    *extraCharges = script ? scripted : in->Extra;
    *count = in->Rated;
  }
  Journal(kEngine, "GetShipmentCharges",
          {I(handle), I(highIndex), "=" + I(ok), shown, ok ? Num(*extraCharges) : "", ok ? I(in->Rated) : ""});
  return ok;
}

int32_t GetNextError(int32_t handle, int32_t *code, char *message) {
  Instance *in = Find(handle);
  if (!in || in->Errors.empty()) {
    Journal(kEngine, "GetNextError", {I(handle), "=0"});
    return 0;
  }
  // Copies the pair, because pop_front destroys the entry a reference would point to.
  const auto [c, text] = in->Errors.front();
  in->Errors.pop_front();
  *code = c;
  // At most the buffer's 256 characters, unterminated when the text is longer.
  const size_t n = std::min(text.size(), size_t(QR_ERROR_TEXT_SIZE));
  std::memcpy(message, text.data(), n);
  if (n < QR_ERROR_TEXT_SIZE) message[n] = '\0';
  Journal(kEngine, "GetNextError", {I(handle), "=1", I(c), I(int32_t(text.size()))});
  return 1;
}

// Looks the zone up afresh, so it needs NewShipment but no Calculate. On 0 the zone is left as it
// was.
int32_t GetShipmentZone(int32_t handle, int32_t *zone, int32_t slot) {
  Instance *in = Find(handle);
  int32_t ok = 0;
  if (in && slot >= 0 && slot < QR_CHARGE_SLOTS) {
    standin::OpenTable zones(tables, "QZONES", "ZIP3");
    if (SeekZoneRow(zones, in->Postal.c_str()) && ZoneOf(zones, slot) >= 0) {
      *zone = ZoneOf(zones, slot);
      ok = 1;
    }
  }
  Journal(kEngine, "GetShipmentZone", {I(handle), I(slot), "=" + I(ok), ok ? I(*zone) : ""});
  return ok;
}

int32_t CheckUSAdditionals(const char *postalCode, int32_t *firstService, int32_t *saturday) {
  standin::OpenTable zones(tables, "QZONES", "ZIP3");
  const int32_t ok = SeekZoneRow(zones, postalCode) ? 1 : 0;
  *firstService = ok && tfetch(zones, "FIRST") ? 1 : 0;
  *saturday = ok && tfetch(zones, "SAT") ? 1 : 0;
  Journal(kEngine, "CheckUSAdditionals", {Text(postalCode), "=" + I(ok), I(*firstService), I(*saturday)});
  return ok;
}

// The published US rules: longest side above 48 in or second longest above 30 in.
int32_t CheckForAddHand(double length, double width, double height) {
  std::array<double, 3> sides{length, width, height};
  // Ascending, so sides[2] is the longest: 40 by 32 by 10 gives yes, as 32 is above 30, while 48
  // by 30 by 30 gives no.
  std::sort(sides.begin(), sides.end());
  const int32_t yes = sides[2] > 48 || sides[1] > 30 ? 1 : 0;
  Journal(kEngine, "CheckForAddHand", {Num(length), Num(width), Num(height), "=" + I(yes)});
  return yes;
}

// The published US divisor: 139 cubic inches a pound.
double CalcUSDimWeight(double cube) {
  // Not rounded here: 1500 cubic inches give about 10.79, which CalculateRates bills as 11 when it
  // arrives as dimWeight and exceeds the weight.
  const double weight = cube / 139;
  Journal(kEngine, "CalcUSDimWeight", {Num(cube), "=" + Num(weight)});
  return weight;
}

}  // extern "C"
