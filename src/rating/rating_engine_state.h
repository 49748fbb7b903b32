#pragma once
// The module-wide state of the two engines from start to close: the library,
// the parcel engine's instance handle and the rating directory it was given.
#include <string>

#include "rating/rating_engine_library.h"

struct TParcelEngine {
  TEngineLibrary<TParcelEntryPoints> Library{"Quenby.dll", "The parcel rating engine"};
  int32_t Handle = 0;
  std::string RatingDir;  // without a trailing separator
  // The entry points, or null (said once) while the engine is not open.
  const TParcelEntryPoints *Calls();
};

struct TLTLEngine {
  TEngineLibrary<TLTLEntryPoints> Library{"Marlevo.dll", "The LTL rating engine"};
  const TLTLEntryPoints *Calls();
};

TParcelEngine &ParcelEngine();
TLTLEngine &LTLEngine();
