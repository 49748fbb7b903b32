#pragma once
// Single instance and exclusive file access.
#include <string>
#include <string_view>

namespace platform {

enum class GuardResult { Acquired, AlreadyRunning, Failed };

// Held from start to end of the program; the kernel frees it when the process ends.
class SingleInstanceGuard {
public:
  SingleInstanceGuard() = default;
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard &) = delete;
  SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

  // name: "$Zelt_" + executable file name. The lock file lives in
  // $XDG_RUNTIME_DIR (else the temporary folder).
  GuardResult Acquire(std::string_view name);
  void Release();

private:
  int fd_ = -1;
};

// Opens a file for reading and writing with an exclusive, non-blocking lock.
// -1 when the file is missing or another process holds it.
class ExclusiveFile {
public:
  ExclusiveFile() = default;
  ~ExclusiveFile();
  ExclusiveFile(const ExclusiveFile &) = delete;
  ExclusiveFile &operator=(const ExclusiveFile &) = delete;

  bool Open(std::string_view hostPath);
  void Close();
  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  const std::string &Path() const { return path_; }

private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
