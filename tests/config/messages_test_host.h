#pragma once
// Shared by the message, holiday and service tests: one database handle for
// the whole test binary, and hostgen installations built from fixtures.
#include <map>
#include <string>

#include "support/host_fixture.h"
#include "support/host_globals.h"

// The fixture's installation, built once per test binary and fixture folder.
inline const std::string &FixtureHost(const std::string &subdir) {
  static std::map<std::string, std::string> hosts;
  std::string &dir = hosts[subdir];
  if (dir.empty()) dir = BuildHost(subdir);
  return dir;
}
