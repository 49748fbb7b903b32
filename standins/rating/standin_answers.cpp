/*
 * Hands out the comma-separated values of an environment variable one per call, with the script
 * and the position in statics behind a mutex, so that calls share one sequence.
 */
#include "standin_answers.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <string>

namespace standin {

bool NextScriptedCharge(double &Value) {
  static std::mutex mutex;
  static std::string script;
  static size_t next = 0;
  const char *env = std::getenv("ORDERS_RATING_ANSWERS");
  if (!env) return false;
  std::lock_guard<std::mutex> lock(mutex);
  if (script != env) {  // a new script starts from its first value
    script = env;
    next = 0;
  }
  if (next > script.size()) return false;
  size_t comma = script.find(',', next);
  if (comma == std::string::npos) comma = script.size();
  const std::string text = script.substr(next, comma - next);
  // For "5" this gives 2, past the size of 1, so the next call stops at the check above.
  next = comma + 1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), Value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace standin
