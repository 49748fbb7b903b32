#include "platform/dates.h"
#include "ui/frm_susp_ship.h"

namespace ui {

// Until the holiday table's reader is part of the build, only weekends are
// skipped.
static TDateTime NextWeekday(const std::string &, const std::string &, TDateTime date) {
  TDateTime d = date + 1;
  while (platform::DayOfWeek(d) == 1 || platform::DayOfWeek(d) == 7) d += 1;
  return d;
}

DateDialogServices ProgramDateServices() {
  DateDialogServices s;
  s.Today = [] { return platform::Today(); };
  s.NextBusinessDay = &NextWeekday;
  s.MessageText = [](const std::string &, int, const std::string &, const std::string &def) { return def; };
  s.Translate = nullptr;
  return s;
}

}  // namespace ui
