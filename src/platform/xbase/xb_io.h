#pragma once
// Whole reads and writes at an offset, and files found beside a table.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host_path.h"

namespace xbase {

// False with errno set (EIO for a read past the end, ENOSPC for a write the
// system took none of).
bool PreadAll(int fd, void *buf, size_t n, off_t off);
bool PwriteAll(int fd, const void *buf, size_t n, off_t off);
// The file's length. Taken from the file offset, not from fstat: a status
// query makes the system stamp the next write's time finely, which costs that
// write an inode update.
bool FileLength(int fd, uint64_t &length);
// A file's change time (of its data or its inode).
struct ChangeTime {
  int64_t sec = 0;
  uint32_t nsec = 0;
  bool operator==(const ChangeTime &o) const { return sec == o.sec && nsec == o.nsec; }
};
// The file's identity and length, by a status query that asks for nothing
// else (no times: see FileLength), or for the change time too when changed
// is given.
bool FileIdentity(int fd, uint64_t &dev, uint64_t &ino, uint64_t &length, ChangeTime *changed = nullptr);
// The system's reason for errno e, as the log and the caller see it.
std::string SystemReason(int e);
// Whether errno e means the file or its folder refuses writing.
bool IsReadOnlyError(int e);

// The file with the table's base name and extension ext beside it, found
// without regard to case by the host-path resolver; when none exists, the
// name to create (the extension in the case of the table's own).
std::string SiblingPath(const std::string &tablePath, const char *ext);
// The same for a caller that opens it at once (platform::FindHostFile).
platform::HostFile SiblingFile(const std::string &tablePath, const char *ext);
bool FileExistsAt(const std::string &path);

}  // namespace xbase
