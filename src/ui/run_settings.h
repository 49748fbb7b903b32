#pragma once
// The settings the wizard, the order form and the date dialog read and write,
// by their INI section and key. The program binds them to the one settings
// object; tests use the in-memory form.
#include <map>
#include <string>

#include "platform/dates.h"

namespace ui {

enum class BoolSetting {
  TrackOut,            // [AutoImport] "TrackOut"
  AutoPrint,           // [AutoImport] "AutoPrint"
  SaveErrors,          // [AutoImport] "SaveErrors"
  OverwriteOrder,      // [AutoImport] "OverwriteOrder"
  UseMailListSrvLvl,   // [System Settings] "Use Mail List Srv Lvl"
  UseMailListBillOpt,  // [System Settings] "Use Mail List Bill Opt"
  UseMailListRefOpt,   // [System Settings] "Use Mail List Ref Opt"
  KelvadraTotalWeight, // [System Settings] "Kelvadra Total Weight" (read only)
};

enum class StringSetting {
  ImportPath,    // [AutoImport] "ImportPath"
  TrackOutPath,  // [AutoImport] "TrackOutPath"
};

class RunSettings {
public:
  virtual ~RunSettings() = default;
  virtual bool GetBool(BoolSetting which) = 0;
  virtual void SetBool(BoolSetting which, bool value) = 0;
  virtual std::string GetString(StringSetting which) = 0;
  virtual void SetString(StringSetting which, const std::string &value) = 0;
  virtual int Mode() = 0;                // [System Settings] "Mode"
  virtual std::string Language() = 0;    // [System Settings] "Language"
  virtual TDateTime ReleaseDate() = 0;   // [Shipments Setup] "ReleaseDate"
  virtual void SetReleaseDate(TDateTime date) = 0;
  virtual std::string SystemDir() = 0;   // folder of TOLVARIN.INI
  virtual std::string RatingDir() = 0;
};

// Settings held in memory, with the catalogue's defaults.
class MemoryRunSettings : public RunSettings {
public:
  MemoryRunSettings();
  bool GetBool(BoolSetting which) override { return bools[which]; }
  void SetBool(BoolSetting which, bool value) override { bools[which] = value; }
  std::string GetString(StringSetting which) override { return strings[which]; }
  void SetString(StringSetting which, const std::string &value) override { strings[which] = value; }
  int Mode() override { return mode; }
  std::string Language() override { return language; }
  TDateTime ReleaseDate() override { return releaseDate; }
  void SetReleaseDate(TDateTime date) override { releaseDate = date; }
  std::string SystemDir() override { return systemDir; }
  std::string RatingDir() override { return ratingDir; }

  std::map<BoolSetting, bool> bools;
  std::map<StringSetting, std::string> strings;
  int mode = 0;
  std::string language = "US";
  TDateTime releaseDate = 0;
  std::string systemDir;
  std::string ratingDir;
};

}  // namespace ui
