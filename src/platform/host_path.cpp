#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/text_codepage.h"

namespace platform {
namespace {

bool Exists(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name matches name without regard to case; the
// alphabetically first when several do, so the choice is stable. "" for none.
std::string FindEntryIgnoringCase(const std::string &dir, const std::string &name) {
  DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  const std::string wanted = UpperCp1252(name);
  std::vector<std::string> found;
  while (dirent *e = ::readdir(d)) {
    if (UpperCp1252(e->d_name) == wanted) found.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (found.empty()) return {};
  return *std::min_element(found.begin(), found.end());
}

std::string Join(const std::string &dir, const std::string &name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Path components, empty ones (doubled separators) dropped.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::mutex gProgramMutex;
std::string gProgramPath;    // from argv[0]
std::string gProgramDirTest; // override for tests

std::string CurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// Drops "." components and doubled separators; ".." stays, since a folder
// on the way may be a symbolic link.
std::string Tidy(const std::string &absolute) {
  std::string out;
  for (const auto &part : Components(absolute)) {
    if (part == ".") continue;
    out += "/" + part;
  }
  return out.empty() ? "/" : out;
}

std::string FindInPath(const std::string &name) {
  const char *env = std::getenv("PATH");
  std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = end > start ? path.substr(start, end - start) : std::string(".");
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::string ProgramPath() {
  {
    std::lock_guard<std::mutex> lock(gProgramMutex);
    if (!gProgramPath.empty()) return gProgramPath;
  }
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), size_t(n));
}

}  // namespace

std::string ResolveHostPath(std::string_view hostPath) {
  if (hostPath.empty()) return {};
  const bool absolute = IsSeparator(hostPath.front());
  const bool trailing = hostPath.size() > 1 && IsSeparator(hostPath.back());
  std::string out = absolute ? "/" : "";
  bool searching = true;  // false once a component is missing: nothing below it exists
  for (const auto &part : Components(hostPath)) {
    std::string next = Join(out, part);
    if (searching && !Exists(next)) {
      const std::string entry = FindEntryIgnoringCase(out, part);
      if (entry.empty()) {
        searching = false;
      } else {
        next = Join(out, entry);
      }
    }
    out = std::move(next);
  }
  if (trailing && !out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string ResolveTablePath(std::string_view hostPath) {
  if (hostPath.empty() || IsSeparator(hostPath.back())) return ResolveHostPath(hostPath);
  size_t nameStart = hostPath.find_last_of("/\\");
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  if (hostPath.substr(nameStart).find('.') != std::string_view::npos) return ResolveHostPath(hostPath);
  return ResolveHostPath(std::string(hostPath) + ".DBF");
}

void SetProgramPathFromArgv0(const char *argv0) {
  std::string path;
  if (argv0 && *argv0) {
    std::string arg = argv0;
    if (arg.find('/') == std::string::npos) arg = FindInPath(arg);
    if (!arg.empty()) path = Tidy(arg.front() == '/' ? arg : CurrentDir() + "/" + arg);
  }
  std::lock_guard<std::mutex> lock(gProgramMutex);
  gProgramPath = path;
}

std::string ProgramDir() {
  {
    std::lock_guard<std::mutex> lock(gProgramMutex);
    if (!gProgramDirTest.empty()) return gProgramDirTest;
  }
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return CurrentDir();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SetProgramDirForTests(std::string dir) {
  while (dir.size() > 1 && IsSeparator(dir.back())) dir.pop_back();
  std::lock_guard<std::mutex> lock(gProgramMutex);
  gProgramDirTest = std::move(dir);
}

std::string ExecutableFileName() {
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(std::string_view hostPath) {
  struct stat st;
  const std::string path = ResolveHostPath(hostPath);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteHostFile(std::string_view hostPath) {
  const std::string path = ResolveHostPath(hostPath);
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

}  // namespace platform
