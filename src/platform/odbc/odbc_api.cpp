/*
 * Loads the driver manager's shared library while the program runs and fills a table of function
 * pointers from it. LoadODBC binds the library that the current name gives and publishes its
 * table; ODBCApi then hands out that table until a load under another name succeeds. One mutex
 * guards the switch of name and table, and neither published tables nor bound libraries are freed,
 * so pointers taken earlier stay good.
 */
#include "platform/odbc/odbc_api.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/dynlib.h"
#include "platform/log.h"

namespace {

struct LoadedManager {
  std::string name;
  OdbcApi api;
};

// Libraries that loaded stay loaded for the life of the process: handles made
// through them may outlive any one connection.
std::vector<std::unique_ptr<platform::DynLib>> &KeptLibraries() {
  // Allocated with new and not deleted, so no destructor at process exit unloads a library while
  // handles made through it still exist.
  static auto *kept = new std::vector<std::unique_ptr<platform::DynLib>>();
  return *kept;
}

LoadedManager *&Current() {
  static LoadedManager *current = nullptr;
  return current;
}

std::string &LibraryName() {
  static std::string name = "libodbc.so.2";
  return name;
}

std::mutex &LoadMutex() {
  static std::mutex m;
  return m;
}

// A bare library name is looked up where the dynamic loader would look, so
// that DynLib gets an absolute path.
std::string AbsoluteLibraryPath(const std::string &name) {
  if (name.find('/') != std::string::npos) return name;
  std::vector<std::string> dirs;
  // LD_LIBRARY_PATH comes before the fixed directories: with "/opt/a::/opt/b" the search tries
  // /opt/a, /opt/b, then /usr/lib/x86_64-linux-gnu, the empty part being skipped.
  if (const char *ld = std::getenv("LD_LIBRARY_PATH")) {
    std::stringstream ss(ld);
    std::string dir;
    while (std::getline(ss, dir, ':'))
      if (!dir.empty()) dirs.push_back(dir);
  }
  for (const char *dir : {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/lib64",
                          "/usr/local/lib", "/usr/lib", "/lib"})
    dirs.emplace_back(dir);
  std::error_code ec;
  for (const auto &dir : dirs) {
    std::filesystem::path p = std::filesystem::path(dir) / name;
    if (std::filesystem::exists(p, ec)) return p.string();
  }
  return name;
}

}  // namespace

int OdbcEntryPointCount() {
  int n = 0;
#define ODBC_COUNT(name) ++n;
  ODBC_ENTRY_POINTS(ODBC_COUNT)
#undef ODBC_COUNT
  return n;
}

bool BindODBCLibrary(const std::string &path, OdbcApi &api, std::vector<std::string> *missing) {
  auto lib = std::make_unique<platform::DynLib>();
  if (!lib->Load(AbsoluteLibraryPath(path))) {
    platform::LogWarning("ODBC driver manager not loaded: " + lib->Error());
    return false;
  }
  // Symbols go into a local table first, so a library lacking one leaves the caller's api as it
  // was; binding goes on past a gap so that missing lists them all.
  OdbcApi bound;
  bool complete = true;
#define ODBC_BIND(name)                                                  \
  bound.name = reinterpret_cast<decltype(&::name)>(lib->Symbol(#name)); \
  if (!bound.name) {                                                    \
    complete = false;                                                   \
    if (missing) missing->push_back(#name);                             \
  }
  ODBC_ENTRY_POINTS(ODBC_BIND)
#undef ODBC_BIND
  if (!complete) {
    platform::LogWarning("ODBC driver manager " + path + " lacks entry points");
    return false;  // lib unloads here
  }
  api = bound;
  KeptLibraries().push_back(std::move(lib));
  return true;
}

bool LoadODBC() {
  std::lock_guard<std::mutex> lock(LoadMutex());
  LoadedManager *&current = Current();
  // A changed name does not pass this test and causes a load; if that load fails, current still
  // points at the manager loaded before.
  if (current && current->name == LibraryName()) return true;
  OdbcApi api;
  if (!BindODBCLibrary(LibraryName(), api)) return false;
  // An earlier manager stays reachable through the connections made with it.
  static auto *earlier = new std::vector<LoadedManager *>();
  if (current) earlier->push_back(current);
  current = new LoadedManager{LibraryName(), api};
  return true;
}

const OdbcApi *ODBCApi() {
  std::lock_guard<std::mutex> lock(LoadMutex());
  LoadedManager *current = Current();
  return current ? &current->api : nullptr;
}

void SetODBCLibraryName(const std::string &name) {
  std::lock_guard<std::mutex> lock(LoadMutex());
  LibraryName() = name;
}

const std::string &ODBCLibraryName() { return LibraryName(); }
