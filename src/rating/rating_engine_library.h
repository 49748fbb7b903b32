#pragma once
// One rating engine's shared object in the program folder, loaded privately
// by absolute path, with its entry points bound from its own handle. An
// engine that does not load or lacks an entry point is logged once with the
// reason and stays unbound: every caller then answers "not rated".
#include <string>

#include "platform/dynlib.h"
#include "rating/rating_engine_abi.h"

struct TParcelEntryPoints {
  QuenbyStartQORRatingFn *StartQORRating = nullptr;
  QuenbySetQORRateDirFn *SetQORRateDir = nullptr;
  QuenbyCheckIndexesFn *CheckIndexes = nullptr;
  QuenbyCloseQORRatingFn *CloseQORRating = nullptr;
  QuenbyNewSourceFn *NewSource = nullptr;
  QuenbyNewShipmentFn *NewShipment = nullptr;
  QuenbyClearPackagesFn *ClearPackages = nullptr;
  QuenbySetShipDetailsFn *SetShipENVDetails = nullptr;
  QuenbySetShipDetailsFn *SetShipPkgDetails = nullptr;
  QuenbyAddPackageFn *AddPackage = nullptr;
  QuenbyCalculateFn *Calculate = nullptr;
  QuenbyGetShipmentChargesFn *GetShipmentCharges = nullptr;
  QuenbyGetNextErrorFn *GetNextError = nullptr;
  QuenbyGetShipmentZoneFn *GetShipmentZone = nullptr;
  QuenbyCheckUSAdditionalsFn *CheckUSAdditionals = nullptr;
  QuenbyCheckForAddHandFn *CheckForAddHand = nullptr;
  QuenbyCalcUSDimWeightFn *CalcUSDimWeight = nullptr;
};

struct TLTLEntryPoints {
  MarlevoStartQORRatingFn *StartQORRating = nullptr;
  MarlevoSetQORRateDirFn *SetQORRateDir = nullptr;
  MarlevoCheckIndexesFn *CheckIndexes = nullptr;
  MarlevoCloseQORRatingFn *CloseQORRating = nullptr;
  MarlevoRateFn *Rate = nullptr;
};

template <class EntryPoints>
class TEngineLibrary {
 public:
  // dllName: the engine's DLL name ("Quenby.dll"); what: how the log names it.
  TEngineLibrary(const char *dllName, const char *what) : dll_(dllName), what_(what) {}

  // Loads and binds the library; false, logged once per load attempt that
  // fails, when it is not there, does not load or lacks an entry point.
  bool Open();
  void Close();
  // The bound entry points, or null while the engine is not open.
  const EntryPoints *Get() const { return bound_ ? &entries_ : nullptr; }
  // Logs once that a call found the engine closed.
  void TellNotOpen();

 private:
  std::string dll_, what_;
  platform::DynLib lib_;
  EntryPoints entries_;
  bool bound_ = false;
  bool toldNotOpen_ = false;
};

extern template class TEngineLibrary<TParcelEntryPoints>;
extern template class TEngineLibrary<TLTLEntryPoints>;
