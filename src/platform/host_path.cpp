#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/text_codepage.h"
#include "platform/utility.h"

namespace platform {
namespace {

bool Exists(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether entry is name without regard to case. Names of plain letters are
// compared as they stand; others through the code page's letters.
bool SameIgnoringCase(std::string_view entry, std::string_view name, const std::string &upperName) {
  if (IsAscii(name) && IsAscii(entry)) return util::SameText(entry, name);
  return UpperCp1252(entry) == upperName;
}

// The entry of dir whose name matches name without regard to case; the
// alphabetically first when several do, so the choice is stable. "" for none.
std::string FindEntryIgnoringCase(const std::string &dir, const std::string &name) {
  DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  const std::string wanted = UpperCp1252(name);
  std::vector<std::string> found;
  while (dirent *e = ::readdir(d)) {
    if (SameIgnoringCase(e->d_name, name, wanted)) found.emplace_back(e->d_name);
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

// What a resolved path depends on besides the names that matched exactly: the
// folders that were listed (a case-blind search, or a name found missing
// there). A folder's change time moves whenever an entry is added, removed or
// renamed in it, so unchanged stamps and a path that still exists mean a fresh
// walk would give the same answer.
struct FolderStamp {
  std::string path;
  bool ok = false;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
};

FolderStamp StampOf(const std::string &dir) {
  FolderStamp f;
  f.path = dir.empty() ? "." : dir;
  struct stat st;
  if (::stat(f.path.c_str(), &st) == 0) {
    f.ok = true;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.mtime = st.st_mtim;
  }
  return f;
}

bool SameStamp(const FolderStamp &a, const FolderStamp &b) {
  return a.ok == b.ok && a.dev == b.dev && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec;
}

struct Walk {
  std::string resolved;
  bool complete = true;  // every component exists
  std::vector<FolderStamp> listed;
};

Walk WalkHostPath(std::string_view hostPath) {
  Walk w;
  const bool absolute = IsSeparator(hostPath.front());
  const bool trailing = hostPath.size() > 1 && IsSeparator(hostPath.back());
  std::string out = absolute ? "/" : "";
  for (const auto &part : Components(hostPath)) {
    std::string next = Join(out, part);
    if (w.complete && !Exists(next)) {  // once a component is missing, nothing below it exists
      w.listed.push_back(StampOf(out));
      const std::string entry = FindEntryIgnoringCase(out, part);
      if (entry.empty()) {
        w.complete = false;
      } else {
        next = Join(out, entry);
      }
    }
    out = std::move(next);
  }
  if (trailing && !out.empty() && out.back() != '/') out += '/';
  w.resolved = std::move(out);
  return w;
}

// A walk whose folders changed within the last moments before it could see
// them change again without their stamps moving: such a walk is not kept.
bool StampsSettled(const std::vector<FolderStamp> &listed, const timespec &before) {
  for (const auto &f : listed)
    if (f.ok && !StampSettled(f.mtime, before)) return false;
  return true;
}

// Absolute host paths already resolved. Every routine opens its tables afresh,
// so the same few paths come back for every order; a hit costs a stat or two
// in place of a lstat per component and a folder listing per case-blind name.
class ResolvedPaths {
 public:
  // checkFile: a remembered answer naming a file is checked by a stat of
  // the file; without, the caller's open of it is the check.
  HostFile Resolve(std::string_view hostPath, bool checkFile) {
    const std::string key(hostPath);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = paths_.find(key);
      if (it != paths_.end() && StillHolds(it->second, checkFile)) return {it->second.resolved, it->second.complete};
    }
    const timespec before = CoarseNow();
    Walk w = WalkHostPath(hostPath);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!StampsSettled(w.listed, before)) {
      paths_.erase(key);
      return {w.resolved, w.complete};
    }
    if (paths_.size() >= kMaxPaths) paths_.clear();
    const Walk &kept = paths_.insert_or_assign(key, std::move(w)).first->second;
    return {kept.resolved, kept.complete};
  }

 private:
  static constexpr size_t kMaxPaths = 4096;

  static bool StillHolds(const Walk &w, bool checkFile) {
    for (const auto &f : w.listed)
      if (!SameStamp(f, StampOf(f.path))) return false;
    struct stat st;
    return !w.complete || !checkFile || ::lstat(w.resolved.c_str(), &st) == 0;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Walk> paths_;
};

ResolvedPaths gResolvedPaths;

HostFile Resolve(std::string_view hostPath, bool checkFile) {
  if (hostPath.empty()) return {};
  // A relative path depends on the current folder: walked afresh every time.
  if (!IsSeparator(hostPath.front())) {
    Walk w = WalkHostPath(hostPath);
    return {std::move(w.resolved), w.complete};
  }
  return gResolvedPaths.Resolve(hostPath, checkFile);
}

// The host path of a table: NAME.DBF for a last component without an extension.
std::string TableHostPath(std::string_view hostPath) {
  if (hostPath.empty() || IsSeparator(hostPath.back())) return std::string(hostPath);
  size_t nameStart = hostPath.find_last_of("/\\");
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  if (hostPath.substr(nameStart).find('.') != std::string_view::npos) return std::string(hostPath);
  return std::string(hostPath) + ".DBF";
}

}  // namespace

std::string ResolveHostPath(std::string_view hostPath) { return Resolve(hostPath, true).path; }

std::string ResolveTablePath(std::string_view hostPath) { return ResolveHostPath(TableHostPath(hostPath)); }

HostFile FindHostFile(std::string_view hostPath) { return Resolve(hostPath, false); }

HostFile FindTableFile(std::string_view hostPath) { return FindHostFile(TableHostPath(hostPath)); }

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
  const HostFile file = FindHostFile(hostPath);
  if (!file.found) return false;
  if (::stat(file.path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  // Gone since it was found: looked for afresh.
  const std::string path = ResolveHostPath(hostPath);
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteHostFile(std::string_view hostPath) {
  const std::string path = ResolveHostPath(hostPath);
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

}  // namespace platform
