#pragma once
// The program's log: stderr, and the file named by ORDERS_LOG when it is set.
// Never pass a secret: use MaskSecrets on text that may hold one.
//
// A fault that repeats says nothing new after its first line: an error whose
// text was already logged in this run is counted, not written again (a table
// that will not open is reported by the engine at every open). A run lasts
// from StartLogRun to the next; the program's start begins the first.
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

void Log(LogLevel level, std::string_view text);
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }
inline void LogWarning(std::string_view text) { Log(LogLevel::Warning, text); }
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }

// Logs text the first time key comes in this run; true when it was logged.
bool LogOnce(LogLevel level, std::string_view key, std::string_view text);

// A new run: every error and key may be logged once again. Answers how many
// repeated error lines the run that ends left out.
int StartLogRun();

// What the code in its scope leaves undone when something fails there (for
// example "the customers' last-used dates are not stamped"): an error logged
// on this thread while it lives ends with it. The innermost scope counts.
class LogUndone {
 public:
  explicit LogUndone(std::string_view what);
  ~LogUndone();
  LogUndone(const LogUndone &) = delete;
  LogUndone &operator=(const LogUndone &) = delete;
  // The innermost scope's text on this thread; null outside every scope.
  static const std::string *Innermost();

 private:
  std::string what_;
  LogUndone *outer_;
};

// Replaces the value of every PWD=, Password= (any case) key of a connection
// string or key=value text with "***".
std::string MaskSecrets(std::string_view text);

}  // namespace platform
