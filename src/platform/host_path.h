#pragma once
// The host builds paths as a directory, a backslash and a name. One function
// turns such a path into a file-system path.
#include <string>
#include <string_view>

namespace platform {

// Backslashes become slashes, doubled separators collapse, and each component
// that exists is found without regard to case (an exact match first). Components
// that do not exist are kept as written, so the result can name a new file.
// Absolute paths are remembered and re-checked with a stat or two; the answer
// is always what a fresh walk of the folders would give.
std::string ResolveHostPath(std::string_view hostPath);

// As ResolveHostPath; a path whose last component has no extension finds
// NAME.DBF in any case (a new table is named NAME.DBF).
std::string ResolveTablePath(std::string_view hostPath);

// For a caller that opens the file at once. The path as ResolveHostPath gives
// it, and whether a file was found there; a remembered answer that names a
// file is given without a look at the file itself (the caller's open is that
// look), its folders' stamps still checked. When the open then finds no file,
// ResolveHostPath gives what a fresh walk gives.
struct HostFile {
  std::string path;
  bool found = false;
};
HostFile FindHostFile(std::string_view hostPath);
HostFile FindTableFile(std::string_view hostPath);  // NAME.DBF as ResolveTablePath

// The folder of the executable as it was started (a symbolic link to the
// program in a host folder counts as that folder), without a trailing separator.
std::string ProgramDir();
void SetProgramDirForTests(std::string dir);  // empty restores the real one
// Called first thing in main with argv[0]: the program's path as started. A
// name without a folder is looked up in PATH as the shell did. Without it the
// kernel's path of the executable (/proc/self/exe) serves.
void SetProgramPathFromArgv0(const char *argv0);

// File name of the running executable without its folder.
std::string ExecutableFileName();

bool FileExists(std::string_view hostPath);
bool DeleteHostFile(std::string_view hostPath);

}  // namespace platform
