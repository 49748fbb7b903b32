#include "platform/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host_path.h"

namespace platform {
namespace {

std::string LockFolder() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  return "/tmp";
}

// Opens path and takes an exclusive lock without waiting. -1 and errno
// EWOULDBLOCK when another open file holds it.
int OpenLocked(const std::string &path, int flags, mode_t mode) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

}  // namespace

SingleInstanceGuard::~SingleInstanceGuard() { Release(); }

GuardResult SingleInstanceGuard::Acquire(std::string_view name) {
  Release();
  std::string file(name);
  for (char &c : file)
    if (c == '/') c = '_';  // a name, never a path
  if (file.empty() || file == "." || file == "..") return GuardResult::Failed;
  // O_NOFOLLOW: in a shared temporary folder a planted link must not redirect us.
  fd_ = OpenLocked(LockFolder() + "/" + file, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd_ >= 0) return GuardResult::Acquired;
  return errno == EWOULDBLOCK ? GuardResult::AlreadyRunning : GuardResult::Failed;
}

void SingleInstanceGuard::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor frees the lock
  fd_ = -1;
}

ExclusiveFile::~ExclusiveFile() { Close(); }

bool ExclusiveFile::Open(std::string_view hostPath) {
  Close();
  path_ = ResolveHostPath(hostPath);
  fd_ = path_.empty() ? -1 : OpenLocked(path_, O_RDWR, 0);
  return fd_ >= 0;
}

void ExclusiveFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
