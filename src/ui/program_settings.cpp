#include "ui/program_settings.h"

#include "platform/dates.h"
#include "platform/ini_file.h"

namespace ui {
namespace {

struct BoolKey {
  BoolSetting which;
  const char *section;
  const char *key;
  bool def;
};
const BoolKey kBoolKeys[] = {
    {BoolSetting::TrackOut, "AutoImport", "TrackOut", true},
    {BoolSetting::AutoPrint, "AutoImport", "AutoPrint", true},
    {BoolSetting::SaveErrors, "AutoImport", "SaveErrors", true},
    {BoolSetting::OverwriteOrder, "AutoImport", "OverwriteOrder", false},
    {BoolSetting::UseMailListSrvLvl, "System Settings", "Use Mail List Srv Lvl", false},
    {BoolSetting::UseMailListBillOpt, "System Settings", "Use Mail List Bill Opt", false},
    {BoolSetting::UseMailListRefOpt, "System Settings", "Use Mail List Ref Opt", false},
    {BoolSetting::KelvadraTotalWeight, "System Settings", "Kelvadra Total Weight", false},
};

const BoolKey &KeyOf(BoolSetting which) {
  for (const BoolKey &k : kBoolKeys)
    if (k.which == which) return k;
  return kBoolKeys[0];
}

const char *KeyOf(StringSetting which) { return which == StringSetting::ImportPath ? "ImportPath" : "TrackOutPath"; }

// Over TOLVARIN.INI directly, with the catalogue's sections, keys and defaults.
class IniRunSettings final : public RunSettings {
public:
  explicit IniRunSettings(const std::string &iniPath) : ini_(iniPath) {
    systemDir_ = iniPath.substr(0, iniPath.find_last_of("\\/"));
    ratingDir_ = ini_.ReadString("System Directories", "Rating", systemDir_ + "\\ZNRT");
  }
  bool GetBool(BoolSetting which) override {
    const BoolKey &k = KeyOf(which);
    return ini_.ReadBool(k.section, k.key, k.def);
  }
  void SetBool(BoolSetting which, bool value) override {
    const BoolKey &k = KeyOf(which);
    ini_.WriteBool(k.section, k.key, value);
  }
  std::string GetString(StringSetting which) override { return ini_.ReadString("AutoImport", KeyOf(which), ""); }
  void SetString(StringSetting which, const std::string &value) override {
    ini_.WriteString("AutoImport", KeyOf(which), value);
  }
  int Mode() override { return ini_.ReadInteger("System Settings", "Mode", 0) & 0xFF; }
  std::string Language() override { return ini_.ReadString("System Settings", "Language", "US"); }
  TDateTime ReleaseDate() override {
    TDateTime d = 0;
    if (!platform::YmdToDate(ini_.ReadString("Shipments Setup", "ReleaseDate", ""), d)) d = platform::Today();
    return d;
  }
  void SetReleaseDate(TDateTime date) override {
    ini_.WriteString("Shipments Setup", "ReleaseDate", platform::DateToYmd(date));
  }
  std::string SystemDir() override { return systemDir_; }
  std::string RatingDir() override { return ratingDir_; }

private:
  platform::TIniFile ini_;
  std::string systemDir_;
  std::string ratingDir_;
};

}  // namespace

std::unique_ptr<RunSettings> CreateProgramSettings(const std::string &iniPath) {
  return std::make_unique<IniRunSettings>(iniPath);
}

}  // namespace ui
