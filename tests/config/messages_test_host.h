#pragma once
// Shared by the message, holiday and service tests: one database handle for
// the whole test binary, and hostgen installations built from fixtures.
#include <string>

#include "config/settings_globals.h"
#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"

inline void UseTestDatabase() {
  static CODE4 db = OpenData();
  CodeBaseHandle = db;
}

// The fixture's installation, built once per test binary and fixture folder.
inline const std::string &FixtureHost(const std::string &subdir) {
  static std::string messages, holidays, zones;
  std::string &slot = subdir == "config_messages" ? messages : subdir == "holidays" ? holidays : zones;
  if (slot.empty()) slot = BuildHost(subdir);
  return slot;
}
