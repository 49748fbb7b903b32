#pragma once
// Setting parameters: each binds one INI key (or one field of a rating table)
// with its default, reads it on first use and keeps the value. Boolean, string
// and date setters write the file at once; the integer setter keeps the value
// for this run only. A refused write keeps the value in memory, answers false
// and is handed to the write monitor of the owning settings object.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/ini_file.h"

// Where a refused INI write goes. Start-up collects the first refusal so that
// construction can fail with one message; during a run the first refusal is
// shown once; at shutdown refusals are logged.
class TIniWriteMonitor {
public:
  enum class Phase { Startup, Run, Shutdown };

  void SetPhase(Phase p) { phase_ = p; }
  // Called with the INI object whose write was refused; never given a value.
  void Refused(const platform::TIniFile &ini, const std::string &section, const std::string &key);

  bool StartupFailed() const { return startupFailed_; }
  const std::string &StartupError() const { return startupError_; }

private:
  Phase phase_ = Phase::Startup;
  bool startupFailed_ = false;
  std::string startupError_;
  bool runReported_ = false;
};

class TBooleanParam {
public:
  TBooleanParam(platform::TIniFile *ini, std::string section, std::string key, bool def,
                TIniWriteMonitor *monitor = nullptr);
  bool GetValue();
  bool SetValue(bool value);  // false when the file refused the write

  platform::TIniFile *Ini;
  bool Loaded = false;
  bool Default;
  bool Value = false;
  std::string Section;
  std::string Key;
  TIniWriteMonitor *Monitor;
};

class TIntegerParam {
public:
  TIntegerParam(platform::TIniFile *ini, std::string section, std::string key, int32_t def,
                TIniWriteMonitor *monitor = nullptr);
  int32_t GetValue();
  void SetValue(int32_t value);  // this run only; the file is not written

  platform::TIniFile *Ini;
  bool Loaded = false;
  int32_t Default;
  int32_t Value = 0;
  std::string Section;
  std::string Key;
  TIniWriteMonitor *Monitor;
};

// A small code read into a byte, always with the default 0.
class TModeParam : public TIntegerParam {
public:
  TModeParam(platform::TIniFile *ini, std::string section, std::string key, uint8_t def,
             TIniWriteMonitor *monitor = nullptr);
  uint8_t GetValue();

  uint8_t ByteDefault = 0;
  uint8_t ByteValue = 0;
};

class TResellerPOSModeParam : public TModeParam {
public:
  using TModeParam::TModeParam;
  bool SetValue(uint8_t value);  // writes the file as an integer, then caches
};

// 0 PRATES, 1 NRATES, 2 MRATES of the rating directory; corrected on every
// read by which rate files exist (in memory only).
class TRateSourceParam : public TModeParam {
public:
  TRateSourceParam(platform::TIniFile *ini, std::string section, std::string key, uint8_t def,
                   const std::string *ratingDir, TIniWriteMonitor *monitor = nullptr);
  uint8_t GetValue();

  const std::string *RatingDir;  // not owned; the settings object's RatingDir
};

class TStringParam {
public:
  TStringParam(platform::TIniFile *ini, std::string section, std::string key, std::string def,
               TIniWriteMonitor *monitor = nullptr);
  const std::string &GetValue();
  bool SetValue(const std::string &value);

  platform::TIniFile *Ini;
  bool Loaded = false;
  std::string Default;
  std::string Value;
  std::string Section;
  std::string Key;
  TIniWriteMonitor *Monitor;
};

// Stored as "yyyymmdd". A piece that is not a number counts as 1; pieces that
// are numbers but form no date give the default.
class TDateParam {
public:
  TDateParam(platform::TIniFile *ini, std::string section, std::string key, TDateTime def,
             TIniWriteMonitor *monitor = nullptr);
  TDateTime GetValue();
  bool SetValue(TDateTime value);

  platform::TIniFile *Ini;
  std::string Section;
  std::string Key;
  TDateTime Default;
  TDateTime Value = 0;
  bool Loaded = false;
  TIniWriteMonitor *Monitor;
};

// One numeric field of the first record of a table; 0 when the table or the
// field is missing. The table is opened once, on the first read.
class TDoubleFileSourceParam {
public:
  TDoubleFileSourceParam(std::string tablePath, std::string fieldName);
  double GetValue();

  std::string TablePath;
  double Value = 0;
  std::string FieldName;
  bool Loaded = false;
};

// Bound only: the system never reads or writes these keys.
class TStringListParam {
public:
  TStringListParam(platform::TIniFile *ini, std::string section, std::string key);
  virtual ~TStringListParam() { List.clear(); }

  platform::TIniFile *Ini;
  std::string Section;
  std::string Key;
  std::vector<std::string> List;
  bool Loaded = false;
};

// Bound only: the value is stored enciphered and never read or deciphered.
class TEncryptedStringParam {
public:
  TEncryptedStringParam(platform::TIniFile *ini, std::string section, std::string key, std::string def);

  platform::TIniFile *Ini;
  bool Loaded = false;
  std::string Default;
  std::string Value;
  std::string Section;
  std::string Key;
};

// One shipment ([Reference N]) or package ([Package Reference N]) reference
// definition of the host application.
class TReference {
public:
  TReference(platform::TIniFile *ini, int32_t number, bool isPackage, TIniWriteMonitor *monitor = nullptr);
  virtual ~TReference() = default;

  static std::string SectionFor(int32_t number, bool isPackage);

  int32_t Number;
  TStringParam Name;
  TBooleanParam Visible;
  TBooleanParam Required;
  TBooleanParam PrintOnLabel;
  TBooleanParam PrintBarCode;
  TBooleanParam Unique;
  TBooleanParam Locked;
  TBooleanParam Enabled;
};
