/*
 * Copies the four freight values from one INI file into a plain struct. Found only says that the
 * file exists; a key it lacks still gives an empty string.
 */
#include "config/settings_install.h"

#include "platform/host_path.h"
#include "platform/ini_file.h"

TInstallSettings ReadInstallSettings(const std::string &folder) {
  TInstallSettings result;
  std::string path = folder + "/" + kInstallSettingsFile;
  if (!platform::FileExists(path)) return result;
  platform::TIniFile ini(path);
  result.Found = true;
  result.FreightURL = ini.ReadString("Freight", "URL", "");
  result.FreightALN = ini.ReadString("Freight", "ALN", "");
  result.FreightUID = ini.ReadString("Freight", "UID", "");
  result.FreightPWD = ini.ReadString("Freight", "PWD", "");
  return result;
}
