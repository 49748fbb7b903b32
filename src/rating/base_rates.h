#pragma once
// Base rates of the seven service slots from the rate table of one rate set
// (PRATES, nrates, RSRATES or MRATES of the rating directory, on the tag KEY),
// and the billable weight of each slot they are priced at.
//
// A row key is the region prefix ("CAN96T": region, table 96, T imperial or F
// metric), the slot's zone in two digits and the key weight in three digits.
// Weights beyond the last single-weight row are priced per unit from a fixed
// row (imperial 151 and 501, metric 69 and 228).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/services.h"
#include "platform/xbase/table_access.h"

class TShipment;
struct TOSRate;

using TSlotRates = std::array<double, kServiceSlotCount>;
using TSlotWeights = std::array<int32_t, kServiceSlotCount>;

// "CAN" (CA), "USA" (US, PR), "MEX" (MX), "INT" (any other country).
std::string RatingRegion(std::string_view ShipToCountry);

// Slots 0..4 share the air weight, 5 and 6 the ground weight. All 0 for
// trans_type 2 or a courier other than 0.
void ComputeBillableWeights(TSlotWeights &Weights, const TShipment &Shipment, TOSRate &LargePackage);

// RateTable: the open rate table of the current set, RateTablePath its host
// path (for the log). A slot whose zone is -1, whose key is not in the table or
// whose rate is -1 is not offered and gets 0; so is a slot whose rate or
// minimum cell holds no number (blank reads 0), logged once a run per row.
void LookupBaseRates(DATA4 RateTable, std::string_view RateTablePath, TSlotRates &Rates, const TServices &Services,
                     std::string_view Region, int32_t TableNumber, bool Imperial, const TSlotWeights &Weights,
                     uint8_t PackageType, bool SeveralPackages);
