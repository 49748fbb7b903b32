#pragma once
// The settings the print dispatcher reads, through the one settings object;
// without one (a dispatcher in a bare test) every setting reads empty.
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "config/settings_globals.h"

namespace printing {

inline std::string SettingText(const char *section, const char *key) {
  return SystemSettings ? SystemSettings->Str(section, key) : std::string();
}
inline int32_t SettingNumber(const char *section, const char *key) {
  return SystemSettings ? SystemSettings->Int(section, key) : 0;
}
inline bool SettingOn(const char *section, const char *key) {
  return SystemSettings && SystemSettings->Bool(section, key);
}
inline int32_t PrinterSetupNumber(const char *key) { return SettingNumber("Printer Setup", key); }
inline std::string PrinterSetupText(const char *key) { return SettingText("Printer Setup", key); }

}  // namespace printing
