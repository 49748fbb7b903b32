// The LTL rating engine's stand-in. It answers from LTLRATES of the rating
// folder (standins/README.md): charges per hundredweight by destination
// province, published, negotiated and marked-up, with a minimum charge.
#define MARLEVO_ENGINE
#include <algorithm>
#include <cmath>
#include <string>

#include "rating/rating_engine_abi.h"
#include "standin_answers.h"
#include "standin_journal.h"
#include "standin_tables.h"

namespace {

using standin::Journal;
using standin::Num;
using standin::Text;

constexpr const char *kEngine = "Marlevo";

standin::RateTables tables;

// Rate x weight / 100, scaled by the freight class over 100 (class 0: 1),
// at least the minimum, to the cent.
double Amount(DATA4 t, const char *field, double freightClass, double weight) {
  const double factor = freightClass > 0 ? freightClass / 100 : 1;
  const double amount = std::max(dfetch(t, "MIN_CHG"), dfetch(t, field) * weight / 100 * factor);
  return std::round(amount * 100) / 100;
}

}  // namespace

extern "C" {

void StartQORRating(void) {
  tables.Start();
  Journal(kEngine, "StartQORRating", {});
}

void SetQORRateDir(const char *ratingDir) {
  Journal(kEngine, "SetQORRateDir", {Text(ratingDir)});
  tables.SetDir(ratingDir);
}

void CheckIndexes(void) { Journal(kEngine, "CheckIndexes", {}); }

void CloseQORRating(void) {
  Journal(kEngine, "CloseQORRating", {});
  tables.Stop();
}

int32_t Rate(const char *originPostalCode, const char *destinationProvince, double freightClass, double weight,
             double *publishedCharge, double *charge, double *markedUpCharge, double *extraCharges) {
  standin::OpenTable t(tables, "LTLRATES", "PROVINCE");
  const int32_t ok = t && d4seek(t, Text(destinationProvince)) == r4success ? 1 : 0;
  if (ok) {
    *publishedCharge = Amount(t, "PUB_CWT", freightClass, weight);
    *charge = Amount(t, "NEG_CWT", freightClass, weight);
    *markedUpCharge = Amount(t, "MU_CWT", freightClass, weight);
    *extraCharges = dfetch(t, "EXTRA");
    double scripted = 0;
    if (standin::NextScriptedCharge(scripted))
      *publishedCharge = *charge = *markedUpCharge = *extraCharges = scripted;
  }
  Journal(kEngine, "Rate",
          {Text(originPostalCode), Text(destinationProvince), Num(freightClass), Num(weight), "=" + std::to_string(ok),
           ok ? Num(*publishedCharge) : "", ok ? Num(*charge) : "", ok ? Num(*markedUpCharge) : "",
           ok ? Num(*extraCharges) : ""});
  return ok;
}

}  // extern "C"
