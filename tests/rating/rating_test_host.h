#pragma once
// The installation of the rating tests: the zone tables of tests/fixtures/zones
// with the rating tables of tests/fixtures/rating laid over them, a settings
// object over it with an Ottawa shipper, today's date fixed, and the engine
// stand-ins of the build as the program folder's libraries.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/services_test_host.h"
#include "config/settings.h"
#include "platform/dates.h"
#include "platform/host_path.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"

namespace rating_test {

// A fresh installation; the test may change its files.
inline std::string BuildRatingHost() {
  const std::string base = BuildHost("zones");
  const std::string overlay = BuildHost("rating");
  if (base.empty() || overlay.empty()) return "";
  std::filesystem::copy(overlay, base,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  return base;
}

inline TDateTime Day(int y, int m, int d) {
  TDateTime t = 0;
  platform::TryEncodeDate(y, m, d, t);
  return t;
}

class Installation {
 public:
  explicit Installation(const std::vector<IniSetting> &settings = {}, bool metric = false)
      : host_(BuildRatingHost()) {
    UseTestDatabase();
    WriteIniSettings(host_ + "/TOLVARIN.INI", settings);
    settings_ = std::make_unique<ScopedSettings>(host_ + "/TOLVARIN.INI", false);
    (*settings_)->Units = metric ? 1 : 0;
    MakeOttawaShipper(*(*settings_)->ShipperInfo);
    SetToday(Day(2026, 3, 2));
  }
  ~Installation() { platform::SetClockForTests({}); }
  Installation(const Installation &) = delete;
  Installation &operator=(const Installation &) = delete;

  void SetToday(TDateTime day) {
    platform::SetClockForTests([day] { return day; });
  }
  const std::string &Host() const { return host_; }
  std::string Rating() const { return host_ + "/ZNRT"; }
  TSystemSettings &Settings() const { return **settings_; }
  // Removes a table of the rating folder (and its index).
  void RemoveRatingTable(const std::string &name) const {
    std::filesystem::remove(platform::ResolveTablePath(Rating() + "/" + name));
    std::filesystem::remove(platform::ResolveHostPath(Rating() + "/" + name + ".CDX"));
  }

 private:
  std::string host_;
  std::unique_ptr<ScopedSettings> settings_;
};

}  // namespace rating_test
