/*
 * Prices two independent surcharges from the rating tables. ExtendedAreaSurcharge branches on the
 * destination country: Canada reads a flat amount from the postal record, while the other lanes
 * find a ZN_INT row and price it by weight. FuelSurcharge looks up the percentage in force today
 * for a type and applies it to an amount. Each lookup leaves its table on the row found, and the
 * price is then read from that current row.
 */
#include "rating/surcharges.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "config/postal_codes.h"
#include "config/settings.h"
#include "config/tolerant_fields.h"
#include "config/zones_tables.h"
#include "platform/dates.h"
#include "platform/host_path.h"
#include "platform/utility.h"
#include "rating/charge_codes.h"

namespace {

// Per unit of weight, with the row's base amount as the floor.
double PricedByWeight(DATA4 row, int32_t weight, bool metric) {
  const double perUnit = SafeDFetch(row, metric ? "EAS_KG" : "EAS_LB", 0);
  // At 0.30 per unit, 50 units come to 15; a base of 20 would then be charged instead.
  return std::max(perUnit * weight, SafeDFetch(row, "EAS_BASE", 0));
}

// Builds a fixed-width key of 8 + 19 + 12 characters. Short parts are padded with blanks and long
// ones cut, so that each part starts at the same position in every key.
std::string UsKey(std::string_view country, std::string_view area, std::string_view zip) {
  char key[64];
  std::snprintf(key, sizeof key, "%-8.8s%-19.19s%-12.12s", util::Trim(country).c_str(), std::string(area).c_str(),
                std::string(zip).c_str());
  return key;
}

// The ZIP code's row, or the range row the seek stops on when it holds the
// code (and belongs to the same country's ranges), else the country's
// "ALL OTHER POINTS" row.
bool SeekUsRow(DATA4 table, std::string_view country, const std::string &zip) {
  const int rc = d4seek(table, UsKey(country, "-", zip));
  if (rc == r4success) return true;
  // After an inexact seek the table stands on the next higher key, which may belong to another
  // country or area. The range includes POST_FROM but not POST_TO: 10000 to 10100 holds 10050, not
  // 10100.
  if (rc == r4after && util::Trim(fetch(table, "C_CODE")) == util::Trim(country) &&
      util::Trim(fetch(table, "PROV_STATE")) == "-" && util::Trim(fetch(table, "POST_FROM")) <= zip &&
      util::Trim(fetch(table, "POST_TO")) > zip)
    return true;
  return d4seek(table, UsKey(country, "ALL OTHER POINTS", "-")) == r4success;
}

double CanadianSurcharge(std::string_view postalCode) {
  TRatingTable postal("POSTAL", "POSTAL_TO");
  if (!SeekPostal(postal, postalCode)) return 0;
  return SafeDFetch(postal, "SURCHG_AMT", 0);
}

double UsSurcharge(std::string_view country, std::string_view postalCode, int32_t weight, bool metric) {
  TRatingTable zones("ZN_INT", "POSTAL");
  // Only the first five characters are looked up, so 12345-6789 is sought as 12345.
  if (!SeekUsRow(zones, country, util::CopyLeft(util::Trim(postalCode), 5))) return 0;
  return PricedByWeight(zones, weight, metric);
}

double InternationalSurcharge(std::string_view country, std::string_view postalCode, std::string_view province,
                              std::string_view city, int32_t weight, bool metric) {
  std::string code = util::Trim(country);
  {
    TRatingTable countries("country", "CODE");
    // ZN_INT is searched by the country's IATA code when the country table has one, else by the
    // code given.
    if (d4seek(countries, code) == r4success && !util::Trim(fetch(countries, "IATA")).empty())
      code = util::Trim(fetch(countries, "IATA"));
  }
  TRatingTable zones("ZN_INT", "C_CODE");
  double surcharge = 0;
  // The filters are tried in the order given and the first with a matching row sets the price;
  // with no match the surcharge stays 0.
  for (const std::string &filter : AreaFilters(code, city, province, postalCode, true))
    if (FirstMatch(zones, filter, [&] { surcharge = PricedByWeight(zones, weight, metric); })) break;
  return surcharge;
}

}  // namespace

double ExtendedAreaSurcharge(std::string_view PostalCode, std::string_view Country, std::string_view Province,
                             std::string_view City, int32_t BillableWeight, bool Metric) {
  const std::string country = util::Trim(Country);
  if (country == "CA") return CanadianSurcharge(PostalCode);
  if (country == "US") return UsSurcharge(country, PostalCode, BillableWeight, Metric);
  return InternationalSurcharge(country, PostalCode, Province, City, BillableWeight, Metric);
}

double FuelSurcharge(int32_t Type, double Amount) {
  if (!SystemSettings->Bool("Rating Options", "Add Fuel Surcharge") || !(Amount > 0) ||
      !platform::FileExists(SystemSettings->RatingDir + "\\FUEL_SURCHARGE.DBF"))
    return 0;
  TRatingTable table("FUEL_SURCHARGE", "TYPE_DATE");
  // The row in force: the key itself, else the last row before it.
  int rc = d4seek(table, std::to_string(Type) + platform::DateToYmd(platform::Today()));
  // An inexact seek stops on the first later row, so one step back gives the latest row before
  // today. When no key is later, the bottom row is that row.
  if (rc == r4after)
    rc = d4skip(table, -1);
  else if (rc != r4success)
    rc = d4bottom(table);
  // The step back can land on another type's row, which must not be used. An unreadable FS_TYPE
  // counts as -1 and so matches no type from 0 up.
  if (rc != r4success || SafeIFetch(table, "FS_TYPE", -1) != Type) return 0;
  const double percent = SafeDFetch(table, "SURCHARGE", 0);
  return percent > 0 ? PercentOf(Amount, percent) : 0;
}
