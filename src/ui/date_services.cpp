/*
 * Connects the date dialog to the program's clock, holiday calendar, messages and translation
 * through callable members, so the dialog itself need not name them.
 */
#include "config/holidays.h"
#include "config/messages.h"
#include "config/qt/translate_form_qt.h"
#include "platform/dates.h"
#include "ui/frm_susp_ship.h"

namespace ui {

DateDialogServices ProgramDateServices() {
  DateDialogServices s;
  s.Today = [] { return platform::Today(); };
  s.NextBusinessDay = [](const std::string &province, const std::string &country, TDateTime date) {
    // The leading :: names the global function, outside namespace ui.
    return ::NextBusinessDay(province, country, date);
  };
  s.MessageText = [](const std::string &language, int number, const std::string &dir, const std::string &def) {
    return GetMessageText(language, number, dir, def);
  };
  s.Translate = [](const std::string &language, QWidget *form, const std::string &dir) {
    TranslateForm(language, form, dir);
  };
  return s;
}

}  // namespace ui
