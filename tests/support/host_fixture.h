#pragma once
// Builds a host installation from text fixtures for a test:
//   std::string dir = BuildHost("config/basic");  // tests/fixtures/config/basic
// runs hostgen into a fresh folder under the build tree and returns its path
// ("" after a reported test failure when hostgen fails). The folders are
// removed when the test program ends.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

extern char **environ;

namespace host_fixture_detail {
inline void RemoveAtExit(const std::string &dir) {
  static std::mutex mutex;
  static std::vector<std::string> dirs;
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit([] {
      std::lock_guard<std::mutex> lock(mutex);
      for (const std::string &d : dirs) {
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
      }
    });
  });
  std::lock_guard<std::mutex> lock(mutex);
  dirs.push_back(dir);
}
}  // namespace host_fixture_detail

inline std::string BuildHost(const std::string &fixtureSubdir) {
  const std::string root = std::string(ORDERS_BINARY_DIR) + "/test-hosts";
  mkdir(root.c_str(), 0755);
  std::string dir = root + "/host-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a folder under " << root;
    return "";
  }
  host_fixture_detail::RemoveAtExit(dir);
  const std::string src = std::string(ORDERS_FIXTURES_DIR) + "/" + fixtureSubdir;
  const std::string tool = ORDERS_HOSTGEN;
  std::string a0 = tool, a1 = "build", a2 = src, a3 = dir;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0) {
    ADD_FAILURE() << "cannot run " << tool;
    return "";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "hostgen build " << src << " failed (see its message above)";
    return "";
  }
  return dir;
}

// Lays the tables and files of overlaySubdir over the installation dir (a file
// of both is the overlay's), except the tables whose names (any case, no
// extension) are in keep: the installation's own stay.
inline bool LayFixtureOver(const std::string &dir, const std::string &overlaySubdir,
                           const std::vector<std::string> &keep = {}) {
  const std::string overlay = BuildHost(overlaySubdir);
  if (dir.empty() || overlay.empty()) return false;
  namespace fs = std::filesystem;
  auto kept = [&keep](const fs::path &file) {
    std::string stem = file.stem().string();
    for (char &c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::find(keep.begin(), keep.end(), stem) != keep.end();
  };
  for (const fs::directory_entry &e : fs::recursive_directory_iterator(overlay)) {
    const fs::path target = fs::path(dir) / fs::relative(e.path(), overlay);
    if (e.is_directory()) fs::create_directories(target);
    else if (!kept(e.path())) fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
  }
  return true;
}

// An installation of fixtureSubdir with the tables and files of
// overlaySubdir laid over it (a file of both is the overlay's).
inline std::string BuildHostWithOverlay(const std::string &fixtureSubdir, const std::string &overlaySubdir) {
  const std::string dir = BuildHost(fixtureSubdir);
  return LayFixtureOver(dir, overlaySubdir) ? dir : "";
}
