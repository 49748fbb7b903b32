#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct CommandLine {
  uint8_t Kind = 0;     // 0 ask, 1 basic, 2 intermediate, 3 advanced
  bool AutoStart = false;
  bool Minimise = false;
};

// args without the program name. Only the first two characters of an argument
// count, in any case; "/" and "-" are alike.
CommandLine ParseCommandLine(const std::vector<std::string> &args);

}  // namespace ui
