/*
 * Turns the arguments into a start mode and two flags; the first argument alone picks the mode.
 */
#include "ui/command_line.h"

#include <cctype>

namespace ui {
namespace {

// The switch letter of an argument, or 0 when it is no switch.
char SwitchOf(const std::string &arg) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string> &args) {
  CommandLine cmd;
  if (args.empty()) return cmd;
  switch (SwitchOf(args[0])) {
    case 'B': cmd.Kind = 1; break;
    case 'I': cmd.Kind = 2; break;
    case 'A': cmd.Kind = 3; break;
    default: return cmd;
  }
  // Flags count only in mode 3: "/a -s" sets AutoStart, "/b -s" does not, and "-s /a" leaves all
  // defaults.
  if (cmd.Kind != 3) return cmd;
  for (size_t i = 1; i < args.size(); ++i) {
    char s = SwitchOf(args[i]);
    if (s == 'S') cmd.AutoStart = true;
    if (s == 'M') cmd.Minimise = true;
  }
  return cmd;
}

}  // namespace ui
