/*
 * Loads a shared object and looks up its symbols, holding at most one library per object.
 * LoadFromProgramDir turns a DLL name into an absolute path and hands it to Load, which drops the
 * previous library before trying the new one. Addresses from Symbol or Ordinal must therefore not
 * be used after another load, an Unload or the object's end.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>

#include <cerrno>

#include "platform/host_path.h"

namespace platform {

DynLib::~DynLib() { Unload(); }

bool DynLib::Load(const std::string &absolutePath) {
  Unload();
  missing_.clear();
  notFound_ = false;
  errorNumber_ = 0;
  // A bare name would make the loader search its own paths; only the named file may load.
  if (absolutePath.empty() || absolutePath.front() != '/') {
    error_ = "Not an absolute path: " + absolutePath;
    return false;
  }
  ::dlerror();
  // Cleared so that an ENOENT left by an earlier call is not taken for a missing file.
  errno = 0;
  // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
  // the library's symbols from libraries loaded later.
  handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    errorNumber_ = errno;
    notFound_ = errorNumber_ == ENOENT;
    const char *why = ::dlerror();
    error_ = why ? why : ("Cannot load " + absolutePath);
    return false;
  }
  error_.clear();
  return true;
}

bool DynLib::LoadFromProgramDir(std::string_view dllName) {
  const std::string path = SharedObjectForDll(dllName);
  if (path.empty()) {
    Unload();
    error_ = "No shared object for " + std::string(dllName) + " in " + ProgramDir();
    notFound_ = true;
    errorNumber_ = ENOENT;
    return false;
  }
  return Load(path);
}

void DynLib::Unload() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

void *DynLib::Symbol(const char *name) {
  void *address = handle_ ? ::dlsym(handle_, name) : nullptr;
  // A name asked for twice without success is listed twice.
  if (!address) missing_.emplace_back(name);
  return address;
}

void *DynLib::Ordinal(int ordinal) { return Symbol(("ordinal_" + std::to_string(ordinal)).c_str()); }

std::string SharedObjectForDll(std::string_view dllName) {
  const size_t slash = dllName.find_last_of("/\\");
  // Both separators count, so "C:\Bin\Tovik32A.DLL" is reduced to Tovik32A before ".so" is added.
  if (slash != std::string_view::npos) dllName.remove_prefix(slash + 1);
  const size_t dot = dllName.rfind('.');
  if (dot != std::string_view::npos) dllName = dllName.substr(0, dot);
  if (dllName.empty() || dllName == "." || dllName == "..") return {};
  const std::string path = ResolveHostPath(ProgramDir() + "/" + std::string(dllName) + ".so");
  return FileExists(path) ? path : std::string();
}

}  // namespace platform
