// The date dialog: proposals, refusals, month buttons and the pickup pre-check.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <set>

#include "qt_app.h"
#include "scripted_seams.h"
#include "ui/frm_susp_ship.h"

namespace {

using uitest::WhenShown;

// Gives a date as a TDateTime, where adding 1 means the next day; the tests count their limits
// from kToday this way.
TDateTime Day(int y, int m, int d) { return ui::FromQDate(QDate(y, m, d)); }

// Monday 13 May 2024; Monday 20 May is a holiday in Ontario, Monday 27 May everywhere.
const TDateTime kToday = Day(2024, 5, 13);

class DateDialog : public ::testing::Test {
protected:
  void SetUp() override {
    uitest::App();
    settings.releaseDate = kToday;
    // The dialog asks this service for today, so results do not depend on the day the tests run.
    services.Today = [] { return kToday; };
    services.NextBusinessDay = [this](const std::string &prov, const std::string &, TDateTime d) {
      ++businessDayCalls;
      // The search starts the day after d, so d itself is never the answer. From Friday 17 May,
      // Ontario skips the weekend and the holiday on the 20th and gets Tuesday 21 May; Quebec gets
      // Monday the 20th.
      for (d += 1;; d += 1) {
        const int dow = ui::ToQDate(d).dayOfWeek();  // 6 Saturday, 7 Sunday
        if (dow >= 6) continue;
        if (d == Day(2024, 5, 27) || (prov == "ON" && d == Day(2024, 5, 20))) continue;
        return d;
      }
    };
    services.MessageText = [](const std::string &, int number, const std::string &, const std::string &def) {
      // Message 6475 comes back as the caller's own default text; every other number gets an empty
      // string.
      return number == 6475 ? def : std::string();
    };
  }
  // Shows the dialog; script runs while it is shown and should end it.
  int Exec(TfrmSuspShip &dlg, std::function<void()> script) {
    // Arranged before exec, which blocks until the dialog ends. If the script leaves the dialog
    // open, as after a refused date, reject ends it and the result is 2.
    WhenShown([&dlg, script] {
      script();
      if (dlg.isVisible()) dlg.reject();
    });
    return dlg.exec();
  }
  uitest::Trace trace;
  // Needs trace to be declared above it, since members are initialised in that order. Inside the
  // fixture "ui." means this member while "ui::" still means the namespace, because a name before
  // "::" is not looked up among objects.
  uitest::ScriptedUI ui{trace};
  ui::MemoryRunSettings settings;
  ui::DateDialogServices services;
  int businessDayCalls = 0;
};

TEST_F(DateDialog, ReleaseDateOfLastWeekIsTodayBeforeTheAnswer) {
  settings.releaseDate = kToday - 7;
  TfrmSuspShip dlg(settings, services);
  TDateTime storedWhileShown = 0;
  QString message;
  EXPECT_EQ(Exec(dlg,
                 [&] {
                   // Read before Yes is pressed: the stale date, 6 May, has to be replaced by
                   // today when the dialog opens, not when it is accepted.
                   storedWhileShown = settings.releaseDate;
                   message = dlg.lblMsg->text();
                   dlg.cmdYes->click();
                 }),
            6);
  EXPECT_EQ(storedWhileShown, kToday);
  EXPECT_EQ(message, "This shipment will be released on \r\nMonday, May 13 2024.  Accept?");
  EXPECT_EQ(dlg.windowTitle(), "Suspend Current Shipment ...");
}

TEST_F(DateDialog, FrenchReleaseProposalIsLowerCase) {
  settings.language = "FR";
  settings.releaseDate = Day(2024, 6, 3);
  TfrmSuspShip dlg(settings, services);
  QString message;
  Exec(dlg, [&] { message = dlg.lblMsg->text(); });
  // Day and month names stay English but in lower case, and the day comes before the month. This
  // differs from the French texts of the service modes, which keep the form "Monday, May 13 2024".
  EXPECT_EQ(message, "L'envoi sera libéré le \r\nmonday 3 june 2024.  Acceptez-vous?");
}

TEST_F(DateDialog, NoThenOkKeepsTheStoredReleaseDate) {
  // Later than today, so the dialog leaves it alone on opening, unlike the past date in the test
  // above.
  settings.releaseDate = Day(2024, 5, 30);
  TfrmSuspShip dlg(settings, services);
  bool calendarShown = false, noHidden = false;
  QString ok, month, message;
  EXPECT_EQ(Exec(dlg,
                 [&] {
                   // No does not end the dialog: it swaps the proposal for the calendar, hides
                   // itself and turns Yes into OK. Pressing OK without touching the calendar then
                   // has to keep 30 May.
                   dlg.cmdNo->click();
                   calendarShown = dlg.calSuspDate->isVisible() && dlg.lblDate->isVisible() &&
                                   dlg.btnDecMon->isVisible() && dlg.btnIncMon->isVisible();
                   noHidden = !dlg.cmdNo->isVisible();
                   ok = dlg.cmdYes->text();
                   month = dlg.lblDate->text();
                   message = dlg.lblMsg->text();
                   dlg.cmdYes->click();
                 }),
            6);
  EXPECT_TRUE(calendarShown);
  EXPECT_TRUE(noHidden);
  EXPECT_EQ(ok, "&OK");
  EXPECT_EQ(month, "May, 2024");
  EXPECT_EQ(message, "Please select a different release date.");
  EXPECT_EQ(settings.releaseDate, Day(2024, 5, 30));
}

struct PickCase {
  // Becomes part of the gtest name, so it must be unique and made of letters, digits or
  // underscores.
  const char *name;
  int mode;
  const char *language;
  TDateTime chosen;
  const char *refusal;  // part of the box's text, or null when accepted
};

// Built at start-up from kToday, so it must stay below it in the file. A release or upload date
// may be today, a pickup tomorrow at the earliest. The last pickup day is kToday + 30, Wednesday
// 12 June; the 13th is a Thursday and no holiday, so its refusal comes from the 30-day limit
// alone.
const PickCase kPicks[] = {
    {"ReleaseYesterdayRefused", 0, "US", kToday - 1, "Release Date earlier than today"},
    {"ReleaseYesterdayRefusedInFrench", 0, "FR", kToday - 1, "date de libération antérieure à aujourd'hui"},
    {"ReleaseTomorrowStored", 0, "US", kToday + 1, nullptr},
    {"UploadTodayAccepted", 2, "US", kToday, nullptr},
    {"UploadYesterdayRefused", 1, "US", kToday - 1, "Upload Date earlier than today"},
    {"UploadYesterdayRefusedInFrench", 3, "FR", kToday - 1, "date de téléchargement antérieure à aujourd'hui"},
    {"PickupTodayRefused", 4, "US", kToday, "earlier than tomorrow"},
    {"PickupTodayRefusedInFrench", 5, "FR", kToday, "ramassage futur antérieure à demain"},
    {"PickupSaturdayRefused", 4, "US", Day(2024, 5, 18), "on a weekend or holiday"},
    {"PickupProvinceHolidayRefused", 4, "US", Day(2024, 5, 20), "on a weekend or holiday"},
    {"PickupHolidayEverywhereRefused", 5, "FR", Day(2024, 5, 27), "ne doit pas être la fin de semaine"},
    {"PickupIn30DaysAccepted", 4, "US", kToday + 30, nullptr},
    {"PickupIn31DaysRefused", 4, "US", kToday + 31, "more than 30 calendar days"},
    {"PickupTomorrowAccepted", 5, "US", kToday + 1, nullptr},
};

class DatePick : public DateDialog, public ::testing::WithParamInterface<PickCase> {};

TEST_P(DatePick, CalendarChoice) {
  const PickCase &c = GetParam();
  settings.language = c.language;
  TfrmSuspShip dlg(settings, services);
  dlg.DialogMode = static_cast<uint8_t>(c.mode);
  dlg.PickupCountry = "CA";
  // The province decides about 20 May: it is a holiday for ON, while other provinces would get it
  // as a business day.
  dlg.PickupProvince = "ON";
  if (c.refusal) ui.expectedBoxes = {c.refusal};
  bool stayed = false;
  const int result = Exec(dlg, [&] {
    dlg.cmdNo->click();
    dlg.SetCalendarDate(c.chosen);
    dlg.cmdYes->click();
    // A refused date must leave the dialog open on the calendar, not return it to the proposal.
    stayed = dlg.isVisible() && !dlg.ProposalShown;
  });
  // 2 comes from Exec, which rejects a dialog the script could not end; an accepted date ends it
  // with 6.
  EXPECT_EQ(result, c.refusal ? 2 : 6);
  EXPECT_EQ(stayed, c.refusal != nullptr);
  if (c.refusal) {
    // Asserted because the next check reads the first box. Its text up to the '|' is the caption.
    ASSERT_EQ(ui.shownBoxes.size(), 1u);
    EXPECT_EQ(ui.shownBoxes[0].substr(0, ui.shownBoxes[0].find('|')),
              std::string(c.language) == "FR" ? "Erreur..." : "Error...");
  }
  if (c.mode == 0) {
    // In mode 0 a refused date must not be stored, so the value from SetUp remains.
    EXPECT_EQ(settings.releaseDate, c.refusal ? kToday : c.chosen);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DatePick, ::testing::ValuesIn(kPicks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DateDialog, ProposalsOfTheServiceModes) {
  struct Case {
    int mode;
    const char *language;
    const char *caption;
    const char *message;
    TDateTime date;
  };
  // Upload modes propose today and pickup modes the next business day, here Tuesday 14 May.
  const Case cases[] = {
      {1, "US", "Print Return Label for Current Shipment...",
       "This request will be uploaded on \r\nMonday, May 13 2024.  Accept?", kToday},
      {3, "FR", "QOR imprime et poste l'étiquette de retour pour l'envoi en cours...",
       "Cette demande sera téléchargée le \r\nMonday, May 13 2024.  Acceptez-vous?", kToday},
      {4, "US", "1 QOR Pickup Attempt for Current Shipment...",
       "This future pickup will occur on \r\nTuesday, May 14 2024.  Accept?", kToday + 1},
      {5, "FR", "Service de trois tentatives de ramassage par QOR pour l'envoi en cours...",
       "Le ramassage futur aura lieu le \r\nTuesday, May 14 2024.  Acceptez-vous?", kToday + 1},
  };
  for (const Case &c : cases) {
    settings.language = c.language;
    QString caption, message;
    WhenShown([&] {
      // PickServiceDate creates the dialog itself, so the script has to find it as the active
      // modal widget.
      auto *dlg = qobject_cast<TfrmSuspShip *>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      caption = dlg->windowTitle();
      message = dlg->lblMsg->text();
      dlg->cmdYes->click();
    });
    EXPECT_EQ(ui::PickServiceDate(nullptr, c.mode, "CA", "QC", settings, services), c.date) << c.mode;
    EXPECT_EQ(caption.toStdString(), c.caption);
    EXPECT_EQ(message.toStdString(), c.message);
  }
}

TEST_F(DateDialog, PickupWithoutProvinceOrCountry) {
  struct Case {
    const char *country, *province;
    bool shown;
  };
  // Canada and the United States need a province, and a missing country stops the dialog even with
  // one. Another country, here MX, does without.
  const Case cases[] = {{"CA", "", false}, {"US", "", false}, {"", "ON", false}, {"MX", "", true}};
  for (const Case &c : cases) {
    bool shown = false;
    WhenShown([&] {
      if (auto *dlg = qobject_cast<TfrmSuspShip *>(QApplication::activeModalWidget())) {
        shown = true;
        dlg->cmdCancel->click();
      }
    });
    // The answer is 0 both when the dialog was cancelled and when it never opened, so shown is
    // what tells the two apart.
    EXPECT_EQ(ui::PickServiceDate(nullptr, 4, c.country, c.province, settings, services), 0);
    QApplication::processEvents();  // lets an unused timer run out
    EXPECT_EQ(shown, c.shown) << c.country << "/" << c.province;
  }
}

TEST_F(DateDialog, CancelAndClosingAnswerTwo) {
  for (bool close : {false, true}) {
    TfrmSuspShip dlg(settings, services);
    // The cast gives both branches of the conditional the type void, since close returns a bool
    // and click nothing.
    EXPECT_EQ(Exec(dlg, [&] { close ? (void)dlg.close() : dlg.cmdCancel->click(); }), 2);
  }
  WhenShown([] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(ui::AskSuspendRelease(nullptr, settings, services), 2);
  WhenShown([] { qobject_cast<TfrmSuspShip *>(QApplication::activeModalWidget())->cmdYes->click(); });
  EXPECT_EQ(ui::AskSuspendRelease(nullptr, settings, services), 6);
}

TEST_F(DateDialog, MonthButtonsCrossTheYearAndKeepTheDay) {
  struct Case {
    TDateTime from;
    bool next;
    TDateTime to;
    const char *label;
  };
  // The day is kept where the new month has it and otherwise becomes that month's last: 31 January
  // goes to 29 February in the leap year 2024, while 15 January goes back to 15 December 2023.
  const Case cases[] = {{Day(2024, 1, 31), true, Day(2024, 2, 29), "February, 2024"},
                        {Day(2024, 1, 15), false, Day(2023, 12, 15), "December, 2023"},
                        {Day(2023, 12, 31), true, Day(2024, 1, 31), "January, 2024"},
                        {Day(2024, 3, 31), false, Day(2024, 2, 29), "February, 2024"}};
  for (const Case &c : cases) {
    TfrmSuspShip dlg(settings, services);
    dlg.SetCalendarDate(c.from);
    (c.next ? dlg.btnIncMon : dlg.btnDecMon)->click();
    EXPECT_EQ(dlg.CalendarDate(), c.to);
    EXPECT_EQ(dlg.lblDate->text().toStdString(), c.label);
    // The calendar's displayed page is separate from its selected date, so both are checked along
    // with the label.
    EXPECT_EQ(dlg.calSuspDate->monthShown(), ui::ToQDate(c.to).month());
  }
}

TEST_F(DateDialog, TranslatedAtEveryShowAndNamedForTheTranslator) {
  int translated = 0;
  services.Translate = [&](const std::string &, QWidget *form, const std::string &) {
    ++translated;
    EXPECT_EQ(form->objectName(), "frmSuspShip");
  };
  TfrmSuspShip dlg(settings, services);
  // The same dialog is run twice and must be translated twice, which would fail if translation
  // happened once at construction. The empty script leaves it to Exec to close the dialog.
  Exec(dlg, [] {});
  Exec(dlg, [] {});
  EXPECT_EQ(translated, 2);
  for (const char *name : {"lblMsg", "lblDate", "calSuspDate", "btnDecMon", "btnIncMon", "cmdYes", "cmdNo", "cmdCancel"})
    EXPECT_NE(dlg.findChild<QObject *>(name), nullptr) << name;
  // By default Qt takes the first day of the week from the locale; the dialog has to start on
  // Sunday.
  EXPECT_EQ(dlg.calSuspDate->firstDayOfWeek(), Qt::Sunday);
}

}  // namespace
