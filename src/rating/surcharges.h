#pragma once
// The extended-area surcharge of a destination and the fuel surcharge of a
// base rate, from the tables of the rating directory (each call opens and
// closes its tables). A missing table, row or field gives 0.
#include <cstdint>
#include <string_view>

// Canada: the destination's postal record, whatever the weight. The United
// States and other countries: the ZN_INT row of the ZIP code or area, else the
// country's "ALL OTHER POINTS" row, priced per unit of billable weight with the
// row's base as a floor.
double ExtendedAreaSurcharge(std::string_view PostalCode, std::string_view Country, std::string_view Province,
                             std::string_view City, int32_t BillableWeight, bool Metric);
// The percentage of Amount of the FUEL_SURCHARGE row of this type in force
// today, rounded up to the cent; 0 unless [Rating Options] "Add Fuel
// Surcharge" is on.
double FuelSurcharge(int32_t Type, double Amount);
