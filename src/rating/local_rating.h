#pragma once
// Local rating of a shipment of the carrier's own small-package service
// (CARRIER 0) from the rate and charge tables of the rating directory, in up
// to three rate sets: 0 published (pub_charge, pub_gst .. pub_hst), 1
// negotiated or, for a return service, return-service rates (charge, gst ..
// hst), 2 marked up (mu_charge, mu_gst .. mu_hst); add_charge holds the
// accessorial total of the last of sets 0 and 1 that ran.
//
// Missing tables never stop rating: without PRATES set 0 is skipped; without
// nrates (or RSRATES) set 1 takes the published fields, and a return service
// then ends there; without MRATES rating ends after set 1. A set's rate table
// is open from the start of the set to its end, its charge table only while
// the accessorial charges are priced.
#include <array>
#include <cstdint>

#include "rating/base_rates.h"

class TShipment;
struct TOSRate;

// What one rate set priced: the rate of every slot and the set's totals.
struct TRateSetResult {
  bool Rated = false;
  TSlotRates Rates{};
  double AccessorialTotal = 0;
  double TaxTotal = 0;
  double GrandTotal = 0;
};

struct TLocalRating {
  std::array<TRateSetResult, 3> Sets;
  // The set of [System Settings] "Visual Rate Source", the one a screen shows
  // (for a return service sets 0 and 1 too). Read when asked, since the
  // setting checks the rate tables of the rating directory each time.
  const TRateSetResult &Visual() const;
};

// Loads the Canadian large-package parameters and rates the shipment. The
// shipment's charge fields, EXT_A_SCHG, cons_chrg, cons_addc and its weights
// are what it changes; callers that show rates read the result. Without a
// settings object nothing is rated.
TLocalRating RateShipment(TShipment &Shipment);
TLocalRating RateShipmentLocally(TShipment &Shipment, TOSRate &LargePackage);
