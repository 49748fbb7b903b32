/*
 * Kills the process at a chosen named point, with the name and countdown held in one Armed state
 * that CrashPoint checks and ArmCrashPoint replaces.
 */
#include "platform/crash_point.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

struct Armed {
  std::string name;
  long remaining = 0;  // hits still to pass before the kill
};

Armed Parse(std::string setting) {
  Armed a;
  const size_t colon = setting.rfind(':');
  a.remaining = 1;
  // Only digits after the last colon count as a number: "save:3" gives save and 3, while "a:b"
  // stays whole as the name, with a count of 1.
  if (colon != std::string::npos && colon + 1 < setting.size() &&
      setting.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    a.remaining = std::atol(setting.c_str() + colon + 1);
    setting.resize(colon);
  }
  a.name = std::move(setting);
  return a;
}

Armed &State() {
  // The environment is read once, at the first use of the state.
  static Armed armed = [] {
    const char *env = std::getenv("ORDERS_CRASH_AT");
    return env && *env ? Parse(env) : Armed{};
  }();
  return armed;
}

}  // namespace

void CrashPoint(std::string_view name) {
  Armed &a = State();
  if (a.name.empty() || a.name != name) return;
  // With a count of 3, two hits return here and the third goes on to the kill.
  if (--a.remaining > 0) return;
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

void ArmCrashPoint(std::string setting) { State() = setting.empty() ? Armed{} : Parse(std::move(setting)); }

}  // namespace platform
