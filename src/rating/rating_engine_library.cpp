/*
 * Opens an engine's shared object, fills a table of typed function pointers from it by name, and
 * offers that table only when it is complete. Open finds the path, loads the library and binds
 * through the BindAll overload for its entry-point type; one missing name is enough to unload it
 * again. bound_ decides whether callers get the table or null. Open and TellNotOpen share
 * toldNotOpen_, so a closed engine is reported once until Close resets it.
 */
#include "rating/rating_engine_library.h"

#include "platform/host_path.h"
#include "platform/log.h"

namespace {

template <class Fn>
void Bind(platform::DynLib &lib, const char *name, Fn *&target) {
  // The cast is unchecked: the type comes from the target field, so its declaration must match the
  // engine's function exactly. A name not found is not handled here; Open asks lib.Missing() after
  // the whole list.
  target = reinterpret_cast<Fn *>(lib.Symbol(name));
}

void BindAll(platform::DynLib &lib, TParcelEntryPoints &e) {
  Bind(lib, "StartQORRating", e.StartQORRating);
  Bind(lib, "SetQORRateDir", e.SetQORRateDir);
  Bind(lib, "CheckIndexes", e.CheckIndexes);
  Bind(lib, "CloseQORRating", e.CloseQORRating);
  Bind(lib, "NewSource", e.NewSource);
  Bind(lib, "NewShipment", e.NewShipment);
  Bind(lib, "ClearPackages", e.ClearPackages);
  Bind(lib, "SetShipENVDetails", e.SetShipENVDetails);
  Bind(lib, "SetShipPkgDetails", e.SetShipPkgDetails);
  Bind(lib, "AddPackage", e.AddPackage);
  Bind(lib, "Calculate", e.Calculate);
  Bind(lib, "GetShipmentCharges", e.GetShipmentCharges);
  Bind(lib, "GetNextError", e.GetNextError);
  Bind(lib, "GetShipmentZone", e.GetShipmentZone);
  Bind(lib, "CheckUSAdditionals", e.CheckUSAdditionals);
  Bind(lib, "CheckForAddHand", e.CheckForAddHand);
  Bind(lib, "CalcUSDimWeight", e.CalcUSDimWeight);
}

void BindAll(platform::DynLib &lib, TLTLEntryPoints &e) {
  Bind(lib, "StartQORRating", e.StartQORRating);
  Bind(lib, "SetQORRateDir", e.SetQORRateDir);
  Bind(lib, "CheckIndexes", e.CheckIndexes);
  Bind(lib, "CloseQORRating", e.CloseQORRating);
  Bind(lib, "Rate", e.Rate);
}

std::string Joined(const std::vector<std::string> &names) {
  std::string out;
  for (const std::string &n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

template <class EntryPoints>
bool TEngineLibrary<EntryPoints>::Open() {
  Close();
  std::string path = platform::SharedObjectForDll(dll_);
  std::string why;
  if (path.empty()) {
    // Built only for the log line, to show where the file was expected: "Quenby.dll" becomes
    // "Quenby.so" in the program folder.
    path = platform::ProgramDir() + "/" + dll_.substr(0, dll_.rfind('.')) + ".so";
    why = "the file is missing";
  } else if (!lib_.Load(path)) {
    why = lib_.Error();
  } else {
    BindAll(lib_, entries_);
    if (lib_.Missing().empty()) {
      bound_ = true;
      return true;
    }
    why = "it lacks " + Joined(lib_.Missing());
    lib_.Unload();
    // The pointers led into the library just unloaded, so none may remain.
    entries_ = EntryPoints{};
  }
  platform::LogError(what_ + " " + path + " is not used (" + why + "); its shipments are not rated");
  toldNotOpen_ = true;  // that line says it all
  return false;
}

template <class EntryPoints>
void TEngineLibrary<EntryPoints>::Close() {
  bound_ = false;
  entries_ = EntryPoints{};
  lib_.Unload();
  toldNotOpen_ = false;
}

template <class EntryPoints>
void TEngineLibrary<EntryPoints>::TellNotOpen() {
  if (toldNotOpen_) return;
  toldNotOpen_ = true;
  platform::LogWarning(what_ + " is not started; its shipments are not rated");
}

// The member functions are defined in this file and the header declares these instances extern, so
// a further entry-point type needs a line in both places.
template class TEngineLibrary<TParcelEntryPoints>;
template class TEngineLibrary<TLTLEntryPoints>;
