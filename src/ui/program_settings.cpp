/*
 * Binds the RunSettings interface to the program's settings object. KeyOf turns an enumerator into
 * its INI section and key, and SystemRunSettings passes each read or write straight on with that
 * pair. Nothing is cached here, so a value written through either object is what the next read
 * asks for.
 */
#include "ui/program_settings.h"

#include "config/settings.h"

namespace ui {
namespace {

// Points at string literals, so it can be copied and returned freely.
struct Key {
  const char *section;
  const char *key;
};

Key KeyOf(BoolSetting which) {
  switch (which) {
    case BoolSetting::TrackOut: return {"AutoImport", "TrackOut"};
    case BoolSetting::AutoPrint: return {"AutoImport", "AutoPrint"};
    case BoolSetting::SaveErrors: return {"AutoImport", "SaveErrors"};
    case BoolSetting::OverwriteOrder: return {"AutoImport", "OverwriteOrder"};
    case BoolSetting::UseMailListSrvLvl: return {"System Settings", "Use Mail List Srv Lvl"};
    case BoolSetting::UseMailListBillOpt: return {"System Settings", "Use Mail List Bill Opt"};
    case BoolSetting::UseMailListRefOpt: return {"System Settings", "Use Mail List Ref Opt"};
    case BoolSetting::KelvadraTotalWeight: return {"System Settings", "Kelvadra Total Weight"};
  }
  // Reached only by a value outside the enumerators above.
  return {"AutoImport", "TrackOut"};
}

Key KeyOf(StringSetting which) {
  // Whatever is not ImportPath maps to TrackOutPath, so a new StringSetting needs its own case
  // here or it would share that key.
  return which == StringSetting::ImportPath ? Key{"AutoImport", "ImportPath"} : Key{"AutoImport", "TrackOutPath"};
}

class SystemRunSettings final : public RunSettings {
public:
  explicit SystemRunSettings(TSystemSettings &s) : s_(s) {}
  bool GetBool(BoolSetting which) override { return s_.Bool(KeyOf(which).section, KeyOf(which).key); }
  void SetBool(BoolSetting which, bool value) override { s_.SetBool(KeyOf(which).section, KeyOf(which).key, value); }
  std::string GetString(StringSetting which) override { return s_.Str(KeyOf(which).section, KeyOf(which).key); }
  void SetString(StringSetting which, const std::string &value) override {
    s_.SetStr(KeyOf(which).section, KeyOf(which).key, value);
  }
  int Mode() override { return s_.Int("System Settings", "Mode"); }
  std::string Language() override { return s_.Str("System Settings", "Language"); }
  TDateTime ReleaseDate() override { return s_.Date("Shipments Setup", "ReleaseDate"); }
  void SetReleaseDate(TDateTime date) override { s_.SetDate("Shipments Setup", "ReleaseDate", date); }
  // The two folders are members of the settings object, not INI entries.
  std::string SystemDir() override { return s_.SystemDir; }
  std::string RatingDir() override { return s_.RatingDir; }

private:
  TSystemSettings &s_;
};

}  // namespace

// The result keeps a reference to settings and must be destroyed first, as RunWizard does by
// resetting it before the settings object.
std::unique_ptr<RunSettings> SettingsOf(TSystemSettings &settings) {
  return std::make_unique<SystemRunSettings>(settings);
}

}  // namespace ui
