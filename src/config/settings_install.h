#pragma once
// The installation settings file shipped beside the program. It holds the
// freight web-service endpoint and access credentials that the settings object
// writes into TOLVARIN.INI, so that no source file carries them.
#include <string>

inline constexpr const char *kInstallSettingsFile = "orderproc-install.ini";

struct TInstallSettings {
  bool Found = false;  // the file exists
  std::string FreightURL;
  std::string FreightALN;
  std::string FreightUID;
  std::string FreightPWD;
};

// Reads kInstallSettingsFile in the folder (the program folder at start-up).
TInstallSettings ReadInstallSettings(const std::string &folder);
