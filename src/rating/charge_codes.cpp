/*
 * Prices one code at a time by seeking its row, and picks the carbon code from the lane and the
 * slot before the same lookup.
 */
#include "rating/charge_codes.h"

#include "config/tolerant_fields.h"
#include "config/zones_tables.h"
#include "platform/utility.h"

double ChargeByCode(DATA4 ChargeTable, std::string_view Code) {
  if (d4seek(ChargeTable, Code) != r4success) return 0;
  return SafeDFetch(ChargeTable, "charge", 0);
}

double AddChrgByCode(std::string_view Code) {
  TRatingTable table("ADD_CHRG", "code");
  return ChargeByCode(table, Code);
}

double CarbonCharge(DATA4 ChargeTable, TServiceSlot Slot, std::string_view OriginCountry,
                    std::string_view DestinationCountry) {
  const bool ground = Slot == 5 || Slot == 6;
  const char *code = "CARBON_I_E";
  // A lane that passes neither test keeps CARBON_I_E, such as slot 5 from CA to MX or slot 2 from
  // CA to US.
  if (OriginCountry == DestinationCountry && OriginCountry == "CA")
    code = ground ? "CARBON_D_S" : "CARBON_D_E";
  else if (DestinationCountry == "US" && ground)
    code = "CARBON_T_S";
  return ChargeByCode(ChargeTable, code);
}

double PercentOf(double Amount, double Percent) { return util::RoundUpToCent(Amount * Percent / 100); }
