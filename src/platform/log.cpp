#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace platform {
namespace {

const char *LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
  }
  return "?";
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool StartsWithIgnoringCase(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[pos + i]) != word[i]) return false;
  return true;
}

bool IsKeyBoundary(char c) { return c == ';' || c == ' ' || c == '\t' || c == '{' || c == '\n' || c == '\r' || c == ','; }

// End of a value that starts at pos: a braced value runs to its closing brace
// ("}}" stands for one brace inside), any other to ';' or the end of the line.
size_t ValueEnd(std::string_view text, size_t pos) {
  if (pos < text.size() && text[pos] == '{') {
    for (size_t i = pos + 1; i < text.size(); ++i) {
      if (text[i] != '}') continue;
      if (i + 1 < text.size() && text[i + 1] == '}') {
        ++i;
        continue;
      }
      return i + 1;
    }
    return text.size();
  }
  size_t i = pos;
  while (i < text.size() && text[i] != ';' && text[i] != '\n' && text[i] != '\r') ++i;
  return i;
}

// The lines and keys already logged in this run, as hashes of their text, and
// the repeats left out. Bounded, so that a long run of distinct lines cannot
// grow it without end; once full it starts afresh.
constexpr size_t kRememberedLimit = 100000;

struct RunMemory {
  std::mutex mutex;
  std::unordered_set<size_t> errors, keys;
  int repeats = 0;
};

// Never destroyed: a static's destructor may still log at the program's end.
RunMemory &Memory() {
  static RunMemory *memory = new RunMemory;
  return *memory;
}

// True the first time hash enters set (the caller holds the mutex).
bool Remember(std::unordered_set<size_t> &set, size_t hash) {
  if (set.size() >= kRememberedLimit) set.clear();
  return set.insert(hash).second;
}

size_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

thread_local LogUndone *tInnermost = nullptr;

void WriteLine(LogLevel level, std::string_view text) {
  static std::mutex mutex;
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // Masked here too, so a secret that slipped through never reaches a file.
  const std::string line = std::string(stamp) + " " + LevelName(level) + " " + MaskSecrets(text) + "\n";

  std::lock_guard<std::mutex> lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (const char *path = std::getenv("ORDERS_LOG"); path && *path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (::write(fd, line.data(), line.size()) < 0) {
      }
      ::close(fd);
    }
  }
}

}  // namespace

LogUndone::LogUndone(std::string_view what) : what_(what), outer_(tInnermost) { tInnermost = this; }

LogUndone::~LogUndone() { tInnermost = outer_; }

const std::string *LogUndone::Innermost() { return tInnermost ? &tInnermost->what_ : nullptr; }

std::string MaskSecrets(std::string_view text) {
  static constexpr std::string_view kKeys[] = {"password", "pwd"};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t keyLen = 0;
    if (i == 0 || IsKeyBoundary(text[i - 1])) {
      for (auto key : kKeys)
        if (StartsWithIgnoringCase(text, i, key)) {
          keyLen = key.size();
          break;
        }
    }
    size_t eq = i + keyLen;
    while (keyLen && eq < text.size() && (text[eq] == ' ' || text[eq] == '\t')) ++eq;
    if (!keyLen || eq >= text.size() || text[eq] != '=') {
      out += text[i++];
      continue;
    }
    size_t value = eq + 1;
    while (value < text.size() && (text[value] == ' ' || text[value] == '\t')) ++value;
    out.append(text.substr(i, value - i));
    out += "***";
    i = ValueEnd(text, value);
  }
  return out;
}

void Log(LogLevel level, std::string_view text) {
  if (level != LogLevel::Error) {
    WriteLine(level, text);
    return;
  }
  std::string line(text);
  if (const std::string *undone = LogUndone::Innermost()) line += "; " + *undone;
  {
    RunMemory &m = Memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!Remember(m.errors, HashOf(line))) {
      ++m.repeats;
      return;
    }
  }
  WriteLine(level, line);
}

bool LogOnce(LogLevel level, std::string_view key, std::string_view text) {
  {
    RunMemory &m = Memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!Remember(m.keys, HashOf(key))) return false;
  }
  Log(level, text);
  return true;
}

int StartLogRun() {
  RunMemory &m = Memory();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.errors.clear();
  m.keys.clear();
  const int repeats = m.repeats;
  m.repeats = 0;
  return repeats;
}

}  // namespace platform
