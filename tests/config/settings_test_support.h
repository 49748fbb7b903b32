#pragma once
// Helpers of the settings and party tests: the program-wide handles set for
// the time of one test.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "platform/dates.h"
#include "platform/host_path.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace settings_test {

using Folder = TempDir;

// Copies tests/fixtures/config/<name> into the folder.
inline void CopyFixture(const std::string &name, const Folder &to) {
  std::filesystem::copy(std::string(ORDERS_FIXTURES_DIR) + "/config/" + name, to.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// A host installation built from tests/fixtures/config/<name> (tables by
// hostgen), removed afterwards.
class Host : public Folder {
public:
  explicit Host(const std::string &name) : Folder(BuildHost("config/" + name)) {}
};

// The installation settings file as the build ships it, in the folder.
inline std::string InstallTemplate() { return std::string(ORDERS_SOURCE_DIR) + "/src/config/settings_install.ini"; }

// The database handle, a fixed day, and the program folder for one test.
class Environment {
public:
  explicit Environment(const std::string &programDir, TDateTime today = 45292 /* 2024-01-01 */) {
    platform::SetProgramDirForTests(programDir);
    platform::SetClockForTests([today] { return today; });
  }
  ~Environment() {
    settings.reset();
    SystemSettings = nullptr;
    platform::SetClockForTests({});
    platform::SetProgramDirForTests("");
  }
  // Creates the settings object over folder\TOLVARIN.INI and makes it the
  // program's one.
  TSystemSettings &Start(const std::string &folder, bool loadShipper = false) {
    settings.reset();
    settings = std::make_unique<TSystemSettings>(folder + "\\TOLVARIN.INI", loadShipper);
    SystemSettings = settings.get();
    return *settings;
  }
  std::unique_ptr<TSystemSettings> settings;

private:
  ScopedDatabase db_;
};

// Value of a key as the file holds it now, "<missing>" when it has none.
inline std::string IniValue(const std::string &file, const std::string &section, const std::string &key) {
  std::string out = "<missing>";
  platform::TIniFile ini(file);
  if (ini.ValueExists(section, key)) out = ini.ReadString(section, key, "");
  return out;
}

}  // namespace settings_test
