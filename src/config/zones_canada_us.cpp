// Canadian and US destinations: the shipper's zone chart, the US zone tables
// and the early-morning and Saturday checks.
#include <cstdio>

#include "config/postal_codes.h"
#include "config/services.h"
#include "config/settings.h"
#include "config/zones_tables.h"
#include "platform/utility.h"

void TServices::LoadCanadaZones(int chart, int32_t zoneTable, std::string_view postalCode, int32_t extRangeLow,
                                int32_t extRangeHigh) {
  char head[32];
  // The chart is padded with a zero and the zone table with a blank: chart 3, table 7 and "K1A"
  // give "03 7K1A".
  std::snprintf(head, sizeof head, "%.2d%2d", chart, zoneTable);
  std::string key = head + util::CopyLeft(postalCode, 3);
  {
    // The inner block ends this table object's life before POSTAL is opened below.
    TRatingTable zones("ZN_CAN", "KEY");
    // A row of another zone table does not count; the zones then stay as they were.
    if (SeekRange(zones, key) && ifetch(zones, "TABLE_NO") == zoneTable) {
      // Slot 4 has no column here and keeps its value.
      static const struct {
        int slot;
        const char *field;
      } kFields[] = {{0, "ZNDWN"}, {1, "ZNXPRS"}, {2, "ZNXPRSVR"}, {3, "ZNEXP"}, {5, "ZNSTD"}, {6, "ZNECO"}};
      for (const auto &f : kFields) SetZone(f.slot, ifetch(zones, f.field));
    }
  }
  TRatingTable postal("POSTAL", "POSTAL_TO");
  if (SeekPostal(postal, postalCode)) {
    int32_t slic = ifetch(postal, "SLIC");
    // Must follow the chart step, which would otherwise set slot 0 again. Both ends belong to the
    // range: with 400..600, SLIC 600 keeps its zone and 601 gets -1. A postal code that is not
    // found changes nothing.
    if (slic < extRangeLow || slic > extRangeHigh) SetZone(0, -1);
  }
}

void TServices::LoadUSZones(std::string_view zip, std::string_view shipperPostalCode) {
  int32_t table = 0;
  {
    TRatingTable usTab("USTAB", "POSTAL");
    // Without a row for the shipper's area there is no zone chart to read.
    if (!SeekRange(usTab, util::CopyLeft(shipperPostalCode, 3))) return;
    table = ifetch(usTab, "TABLE");
  }
  char key[48];
  // The zero padding restores what atoi drops: table 5 with ZIP "00501" gives 5 and then "05005",
  // while "10001" gives "05100".
  std::snprintf(key, sizeof key, "%.2d%.3d", table, util::atoi(util::CopyLeft(zip, 3)));
  TRatingTable usZone("USZONE", "KEY");
  if (!SeekRange(usZone, key)) return;
  SetZone(0, ifetch(usZone, "DWN_ZONE"));
  SetZone(1, ifetch(usZone, "XPRS_ZONE"));
  // Either option is enough; with both off, slot 2 is left untouched.
  if (SystemSettings->Bool("Rating Options", "USSaver") || SystemSettings->Bool("Rating Options", "IntlSaver"))
    SetZone(2, ifetch(usZone, "XPS_ZONE"));
  SetZone(3, ifetch(usZone, "EXPD_ZONE"));
  SetZone(4, ifetch(usZone, "TRID_ZONE"));
  // One column supplies both slot 5 and slot 6.
  int32_t standard = ifetch(usZone, "STD_ZONE");
  SetZone(5, standard);
  SetZone(6, standard);
}

void TServices::CheckUSZip(std::string_view zip, bool &early, bool &saturday, bool &express) {
  TRatingTable usZip("USZIP", "ZIP_CODE");
  // Cutting to five characters lets "10001-1234" match "10001". All three flags are overwritten,
  // with false when the ZIP is not found.
  bool found = d4seek(usZip, util::CopyLeft(zip, 5)) == r4success;
  early = found && tfetch(usZip, "DWN");
  saturday = found && tfetch(usZip, "SATURDAY_D");
  express = found && tfetch(usZip, "XPR");
}

void TServices::CheckCanadaDawnlet(std::string_view postalCode, int32_t extRangeLow, int32_t extRangeHigh,
                                   bool &early, bool &saturday) {
  // Set before the lookup so that an unknown postal code answers false for both.
  early = false;
  saturday = false;
  TRatingTable postal("POSTAL", "POSTAL_TO");
  if (!SeekPostal(postal, postalCode)) return;
  saturday = ifetch(postal, "SAT_DEL") == 1;
  int32_t window = ifetch(postal, "DOM_EXR_DW");
  int32_t slic = ifetch(postal, "SLIC");
  // Needs one of the three window values and a SLIC within the range, ends included: window 830
  // and SLIC 500 in 400..600 give true, SLIC 601 gives false.
  early = (window == 800 || window == 830 || window == 900) && slic >= extRangeLow && slic <= extRangeHigh;
}
