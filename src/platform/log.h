#pragma once
// The program's log: stderr, and the file named by ORDERS_LOG when it is set.
// Never pass a secret: use MaskSecrets on text that may hold one.
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

void Log(LogLevel level, std::string_view text);
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }
inline void LogWarning(std::string_view text) { Log(LogLevel::Warning, text); }
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }

// Replaces the value of every PWD=, Password= (any case) key of a connection
// string or key=value text with "***".
std::string MaskSecrets(std::string_view text);

}  // namespace platform
