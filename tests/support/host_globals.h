#pragma once
// The program-wide database handle and settings object pointed at a host
// installation for the time of a test, and the INI values a test sets first.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/ini_file.h"
#include "platform/xbase/table_access.h"

// One database handle for the whole test binary, never closed, so that
// tables a test leaves open stay harmless.
inline void UseTestDatabase() {
  static CODE4 db = OpenData();
  CodeBaseHandle = db;
}

struct IniSetting {
  std::string Section, Key, Value;
};

// Writes the values into the INI file; false as soon as one write fails.
inline bool WriteIniSettings(const std::string &file, const std::vector<IniSetting> &values) {
  platform::TIniFile ini(file);
  for (const IniSetting &v : values)
    if (!ini.WriteString(v.Section, v.Key, v.Value)) return false;
  return true;
}

// Points the installation's data and rating folders at the installation
// itself (the fixtures cannot know where they are built).
inline bool PointFoldersAtHost(const std::string &host) {
  return WriteIniSettings(host + "\\TOLVARIN.INI",
                          {{"System Directories", "Data", host + "/"}, {"System Directories", "Rating", host + "/ZNRT"}});
}

// A database handle of its own as the program's while it lives.
class ScopedDatabase {
 public:
  ScopedDatabase() : db_(OpenData()), saved_(std::exchange(CodeBaseHandle, db_)) {}
  ~ScopedDatabase() {
    CodeBaseHandle = saved_;
    CloseData(db_);
  }
  ScopedDatabase(const ScopedDatabase &) = delete;
  ScopedDatabase &operator=(const ScopedDatabase &) = delete;
  CODE4 get() const { return db_; }

 private:
  CODE4 db_;
  CODE4 saved_;
};

// A settings object over an INI file as the program's while it lives.
class ScopedSettings {
 public:
  ScopedSettings(const std::string &iniPath, bool loadShipper)
      : settings_(std::make_unique<TSystemSettings>(iniPath, loadShipper)),
        saved_(std::exchange(SystemSettings, settings_.get())) {}
  ~ScopedSettings() { SystemSettings = saved_; }
  ScopedSettings(const ScopedSettings &) = delete;
  ScopedSettings &operator=(const ScopedSettings &) = delete;
  TSystemSettings &operator*() const { return *settings_; }
  TSystemSettings *operator->() const { return settings_.get(); }
  TSystemSettings *get() const { return settings_.get(); }

 private:
  std::unique_ptr<TSystemSettings> settings_;
  TSystemSettings *saved_;
};
