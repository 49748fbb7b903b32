#pragma once
// Run-time libraries: a DLL name maps to a shared object of that base name in
// the program folder, loaded by absolute path. Binding by ordinal N resolves
// the exported symbol "ordinal_N".
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DynLib {
public:
  DynLib() = default;
  ~DynLib();
  DynLib(const DynLib &) = delete;
  DynLib &operator=(const DynLib &) = delete;

  // Loads an absolute path. False, with Error() set, when it cannot.
  bool Load(const std::string &absolutePath);
  // "Tovik32A.DLL" -> <program folder>/Tovik32A.so (base name, any case of the file).
  bool LoadFromProgramDir(std::string_view dllName);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }

  // Null when missing; the name is remembered in Missing().
  void *Symbol(const char *name);
  void *Ordinal(int ordinal);

  const std::string &Error() const { return error_; }
  // After a failed load: the file was not there, and the system's error number.
  bool NotFound() const { return notFound_; }
  int ErrorNumber() const { return errorNumber_; }
  const std::vector<std::string> &Missing() const { return missing_; }

private:
  void *handle_ = nullptr;
  std::string error_;
  bool notFound_ = false;
  int errorNumber_ = 0;
  std::vector<std::string> missing_;
};

// Shared-object path in the program folder for a DLL name, or "" when none exists.
std::string SharedObjectForDll(std::string_view dllName);

}  // namespace platform
