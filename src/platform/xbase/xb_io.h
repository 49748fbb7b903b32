#pragma once
// Whole reads and writes at an offset, and files found beside a table.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace xbase {

bool PreadAll(int fd, void *buf, size_t n, off_t off);
bool PwriteAll(int fd, const void *buf, size_t n, off_t off);

// The file with the table's base name and extension ext beside it, found
// without regard to case; when none exists, the name to create (the extension
// in the case of the table's own).
std::string SiblingPath(const std::string &tablePath, const char *ext);
bool FileExistsAt(const std::string &path);

}  // namespace xbase
