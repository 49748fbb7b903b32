#pragma once
// Charge codes of the accessorial-charge tables (Add_chrg, Add_chrgn,
// Add_chrgm, ADD_CHRG of the rating directory): one row per code on the tag
// "code", the amount in the numeric field "charge". A missing code or field
// prices at 0, never fails.
#include <string_view>

#include "config/services.h"
#include "platform/xbase/table_access.h"

// The charge of the row whose key is the whole code ("DC" never finds "DC-SR").
double ChargeByCode(DATA4 ChargeTable, std::string_view Code);
// ChargeByCode over ADD_CHRG of the rating directory, opened and closed here.
double AddChrgByCode(std::string_view Code);
// The carbon charge of one package on the lane.
double CarbonCharge(DATA4 ChargeTable, TServiceSlot Slot, std::string_view OriginCountry,
                    std::string_view DestinationCountry);
// Money from a percentage: Percent % of Amount, rounded up to the cent.
double PercentOf(double Amount, double Percent);
