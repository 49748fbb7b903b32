#pragma once
// The one settings object over the host's TOLVARIN.INI and the data directory's
// TVSystem.ini: the directories every table path is built from, the units, the
// invoice declaration lists, the shipper's own party record, and one parameter
// per setting of the catalogue, reached by section and key:
//   SystemSettings->Bool("AutoImport", "AutoPrint")
//   SystemSettings->SetStr("AutoImport", "ImportPath", dir)
// Section and key names match without regard to case.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "config/setting_params.h"
#include "config/settings_catalogue.h"
#include "config/settings_globals.h"
#include "config/shipper_info.h"
#include "platform/ini_file.h"

class TSystemSettings {
public:
  // iniPath: the program folder followed by "\TOLVARIN.INI". The freight
  // endpoint and access credentials come from the installation settings file
  // beside the program (see settings_install.h). A refused INI write during
  // construction makes Ok() false; the one message naming the file has then
  // been shown, and the caller ends the program.
  TSystemSettings(std::string iniPath, bool loadShipper);
  virtual ~TSystemSettings();  // writes the declaration lists back
  TSystemSettings(const TSystemSettings &) = delete;
  TSystemSettings &operator=(const TSystemSettings &) = delete;

  bool Ok() const { return !Monitor.StartupFailed(); }
  const std::string &ErrorText() const { return Monitor.StartupError(); }

  // 0 Imperial, 1 Metric; writes [Shipper Information] "UNITS". False when
  // the file refused the write (Units is set all the same).
  bool SetUnits(uint8_t units);

  // ---- typed access by section and key ----------------------------------------
  // Reads answer the type's empty value (false, 0, "") for a key that is not
  // bound with a matching kind, and log it. Setters answer false when the file
  // refused the write (the value is kept in memory) or the kind has no setter.
  bool Bool(std::string_view section, std::string_view key);
  bool SetBool(std::string_view section, std::string_view key, bool value);
  // Integer, code, reseller point-of-sale code and rate-source kinds.
  int32_t Int(std::string_view section, std::string_view key);
  // Integer: this run only; "Reseller POS Mode": writes the file; codes: none.
  bool SetInt(std::string_view section, std::string_view key, int32_t value);
  // String kinds (also the bound-only keys, read as text).
  std::string Str(std::string_view section, std::string_view key);
  bool SetStr(std::string_view section, std::string_view key, const std::string &value);
  TDateTime Date(std::string_view section, std::string_view key);
  bool SetDate(std::string_view section, std::string_view key, TDateTime value);
  // Table fields: Number("dimfact", "CA_LB").
  double Number(std::string_view table, std::string_view field);

  using ParamRef = std::variant<TBooleanParam *, TIntegerParam *, TModeParam *, TResellerPOSModeParam *,
                                TRateSourceParam *, TStringParam *, TDateParam *, TDoubleFileSourceParam *,
                                TStringListParam *, TEncryptedStringParam *>;
  struct Binding {
    SettingKind Kind;
    SettingFile File;
    ParamRef Param;
  };
  // The binding of a section and key, or null.
  const Binding *Find(std::string_view section, std::string_view key) const;
  // The parameter object itself when it has that class, else null.
  template <class P>
  P *ParamOf(std::string_view section, std::string_view key) const {
    const Binding *b = Find(section, key);
    if (!b) return nullptr;
    P *const *p = std::get_if<P *>(&b->Param);
    return p ? *p : nullptr;
  }
  size_t BindingCount() const { return bindings_.size(); }

  // ---- plain fields ---------------------------------------------------------------
  std::string IniPath;
  std::unique_ptr<platform::TIniFile> HostIni;
  std::unique_ptr<platform::TIniFile> SystemIni;
  std::unique_ptr<TShipperInfo> ShipperInfo;
  bool LoadShipper;
  bool RSTemporary = false;  // [System Settings] "RS Temporary" read at start, true when not 0
  std::string HostVersion;
  uint8_t Units = 0;
  std::string SystemDir;        // without a trailing backslash
  std::string RatingDir;        // default: program folder + "\ZNRT"
  std::string CustomerDir;      // default: SystemDir with its backslash
  std::string ExportDir;        // default: SystemDir with its backslash
  std::string MultiShipperDir;  // [System Directories] "Multi-Shipper" for resellers and multi-shipper, else DataDir
  std::string DataDir;          // default: SystemDir with its backslash
  std::vector<std::string> DeclarationsOfGoods;
  std::vector<std::string> DeclarationStatements;
  std::array<std::unique_ptr<TReference>, 2> References;         // [Reference 1], [Reference 2]
  std::array<std::unique_ptr<TReference>, 4> PackageReferences;  // [Package Reference 1..4]

  TIniWriteMonitor Monitor;

private:
  using Stored = std::variant<TBooleanParam, TIntegerParam, TModeParam, TResellerPOSModeParam, TRateSourceParam,
                              TStringParam, TDateParam, TDoubleFileSourceParam, TStringListParam,
                              TEncryptedStringParam>;

  void BindRows(SettingFile file);
  void BindRow(const SettingRow &row);
  void BindReference(TReference &ref);
  void AddBinding(std::string_view section, std::string_view key, Binding b);
  bool Write(platform::TIniFile &ini, std::string_view section, std::string_view key, std::string_view value);
  void ReadDeclarations(const char *prefix, std::vector<std::string> &list);
  void WriteDeclarations(const char *prefix, const std::vector<std::string> &list);
  void WriteFreightDefaults();
  const Binding *FindLogged(std::string_view section, std::string_view key) const;

  // Keys "section\nkey" in lower case, found without making a string.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
  };
  std::deque<Stored> params_;
  std::unordered_map<std::string, Binding, KeyHash, std::equal_to<>> bindings_;
};
