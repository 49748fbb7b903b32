/*
 * Asks for a date in two steps: it first proposes one in a sentence, and after No shows a calendar
 * to choose another. The callers at the end set DialogMode and the pickup place before exec(),
 * because showing the dialog runs FormShow, which builds the proposal from them. Mode 0 keeps its
 * date in the settings as the release date; modes 1 to 3 (upload) and 4 to 5 (pickup) keep it in
 * the calendar, where PickServiceDate reads it after acceptance. ProposalShown tells which step
 * the Yes button is answering.
 */
#include "ui/frm_susp_ship.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <cmath>

#include "platform/ui_seam.h"
#include "ui/form_style.h"

namespace ui {

namespace {
// Day 0 of the platform's dates; a function, so it is ready during static initialisation elsewhere.
QDate DayZero() { return QDate(1899, 12, 30); }
// Passed to done() in place of Qt's own codes, so the result of exec() has to be compared with
// these and not with QDialog::Accepted, which is 1.
constexpr int kAccepted = 6;
constexpr int kCancelled = 2;
}  // namespace

// floor drops the time of day, also before day 0: 1.75 gives 31 December 1899 and -0.25 gives 29
// December 1899. The way back yields whole days, so a time does not survive the round trip.
QDate ToQDate(TDateTime date) { return DayZero().addDays(static_cast<qint64>(std::floor(date))); }
TDateTime FromQDate(const QDate &date) { return static_cast<TDateTime>(DayZero().daysTo(date)); }

}  // namespace ui

TfrmSuspShip::TfrmSuspShip(ui::RunSettings &settings, ui::DateDialogServices services, QWidget *parent)
    : QDialog(parent), settings_(settings), services_(std::move(services)) {
  setObjectName("frmSuspShip");
  setWindowTitle("Suspend Current Shipment ...");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ui::FormFont());

  lblMsg = ui::MakeLabel(this, "lblMsg", "", true);
  lblMsg->setAlignment(Qt::AlignCenter);
  QFont bold = lblMsg->font();
  bold.setBold(true);
  lblMsg->setFont(bold);
  lblDate = ui::MakeLabel(this, "lblDate", "");
  lblDate->setAlignment(Qt::AlignCenter);
  lblDate->setFont(bold);
  calSuspDate = new QCalendarWidget(this);
  calSuspDate->setObjectName("calSuspDate");
  calSuspDate->setFirstDayOfWeek(Qt::Sunday);
  // The arrow buttons and lblDate take the place of the calendar's own navigation bar.
  calSuspDate->setNavigationBarVisible(false);
  calSuspDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  btnDecMon = ui::MakeButton(this, "btnDecMon", "");
  btnDecMon->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  btnIncMon = ui::MakeButton(this, "btnIncMon", "");
  btnIncMon->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  cmdYes = ui::MakeButton(this, "cmdYes", "&Yes");
  cmdNo = ui::MakeButton(this, "cmdNo", "&No");
  cmdCancel = ui::MakeButton(this, "cmdCancel", "&Cancel");
  // These belong to the second step and appear in cmdNoClick.
  for (QWidget *w : std::initializer_list<QWidget *>{lblDate, calSuspDate, btnDecMon, btnIncMon}) w->hide();

  connect(cmdYes, &QPushButton::clicked, this, [this] { cmdYesClick(); });
  connect(cmdNo, &QPushButton::clicked, this, [this] { cmdNoClick(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnDecMon, &QPushButton::clicked, this, [this] { btnMonthClick(btnDecMon); });
  connect(btnIncMon, &QPushButton::clicked, this, [this] { btnMonthClick(btnIncMon); });
  // A day of a neighbouring month clicked in the grid turns the page too.
  connect(calSuspDate, &QCalendarWidget::currentPageChanged, this, [this] { UpdateMonthLabel(); });
  PlaceForProposal();
}

// Fixed places: the message sits higher once the calendar is shown.
void TfrmSuspShip::PlaceForProposal() {
  setFixedSize(380, 140);
  lblMsg->setGeometry(10, 34, 360, 52);
  for (auto [b, x] : {std::pair{cmdYes, 60}, {cmdNo, 150}, {cmdCancel, 240}}) b->setGeometry(x, 100, 80, 28);
}

// cmdNo gets no place here because it is hidden in this step.
void TfrmSuspShip::PlaceForCalendar() {
  setFixedSize(380, 340);
  lblMsg->setGeometry(10, 10, 360, 52);
  btnDecMon->setGeometry(14, 64, 30, 26);
  lblDate->setGeometry(50, 66, 280, 22);
  btnIncMon->setGeometry(336, 64, 30, 26);
  calSuspDate->setGeometry(14, 96, 352, 196);
  cmdYes->setGeometry(100, 302, 80, 28);
  cmdCancel->setGeometry(200, 302, 80, 28);
}

TDateTime TfrmSuspShip::CalendarDate() const { return ui::FromQDate(calSuspDate->selectedDate()); }

// setCurrentPage turns the page without touching the selection, so both are set. The selection
// goes first: turning the page triggers UpdateMonthLabel, which reads the selected date.
void TfrmSuspShip::SetCalendarDate(TDateTime date) {
  const QDate d = ui::ToQDate(date);
  calSuspDate->setSelectedDate(d);
  calSuspDate->setCurrentPage(d.year(), d.month());
}

QString TfrmSuspShip::FormatDate(TDateTime date, const QString &format) const {
  return QLocale().toString(ui::ToQDate(date), format);
}

void TfrmSuspShip::UpdateMonthLabel() { lblDate->setText(FormatDate(CalendarDate(), "MMMM, yyyy")); }

void TfrmSuspShip::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FormShow();
}

// Builds the proposal and puts the dialog in its first step. Translate may be left empty, but
// Today is called without a test and must be supplied.
void TfrmSuspShip::FormShow() {
  if (services_.Translate) services_.Translate(settings_.Language(), this, settings_.SystemDir());
  const TDateTime today = services_.Today();
  const QString accept = Pick(".  Accept?", ".  Acceptez-vous?");
  QString message;
  if (DialogMode == 0) {
    // A stored release date that has passed is raised to today and saved at once, before the user
    // answers.
    if (settings_.ReleaseDate() < today) settings_.SetReleaseDate(today);
    const TDateTime release = settings_.ReleaseDate();
    if (French())
      message = "L'envoi sera libéré le \r\n" + FormatDate(release, "dddd d MMMM yyyy").toLower() + accept;
    else
      message = "This shipment will be released on \r\n" + FormatDate(release, "dddd, MMMM d yyyy") + accept;
  } else if (DialogMode <= 5) {
    static const char *const kCaptions[5][2] = {
        {"Print Return Label for Current Shipment...", "Imprimer l'étiquette de retour pour l'envoi en cours..."},
        {"Electronic Return Label for Current Shipment...",
         "électronique l'étiquette de retour pour l'envoi en cours..."},
        {"QOR Prints & Mails Label for Current Shipment...",
         "QOR imprime et poste l'étiquette de retour pour l'envoi en cours..."},
        {"1 QOR Pickup Attempt for Current Shipment...",
         "Service d'une tentative de ramassage par QOR pour l'envoi en cours..."},
        {"3 QOR Pickup Attempts for Current Shipment...",
         "Service de trois tentatives de ramassage par QOR pour l'envoi en cours..."}};
    // Modes 1 to 5 map to rows 0 to 4; the second index is 0 for English and 1 for French.
    setWindowTitle(QString::fromUtf8(Pick(kCaptions[DialogMode - 1][0], kCaptions[DialogMode - 1][1])));
    const bool pickup = DialogMode >= 4;
    // The calendar, still hidden, already holds the proposed date, so accepting without opening it
    // returns that date.
    SetCalendarDate(pickup ? services_.NextBusinessDay(PickupProvince, PickupCountry, today) : today);
    const char *lead = pickup ? Pick("This future pickup will occur on ", "Le ramassage futur aura lieu le ")
                              : Pick("This request will be uploaded on ", "Cette demande sera téléchargée le ");
    message = QString::fromUtf8(lead) + "\r\n" + FormatDate(CalendarDate(), "dddd, MMMM d yyyy") + accept;
  }
  lblMsg->setText(message);
  ProposalShown = true;
}

void TfrmSuspShip::cmdNoClick() {
  // In mode 0 FormShow proposes the date from the settings without setting the calendar, so it is
  // copied over here.
  if (DialogMode == 0) SetCalendarDate(settings_.ReleaseDate());
  // Needed even after setting the date: if the month shown does not change, no page signal comes
  // and the label would stay empty.
  UpdateMonthLabel();
  std::string message;
  if (DialogMode == 0)
    message = services_.MessageText(settings_.Language(), 6475, settings_.SystemDir(),
                                    "Please select a different release date.");
  else if (DialogMode <= 3)
    message = Pick("Please select a different upload date.", "Veuillez sélectionner une autre date de téléchargement.");
  else
    message = Pick("Please select a different future pickup date.", "Veuillez sélectionner une autre date de ramassage.");
  lblMsg->setText(QString::fromStdString(message));
  PlaceForCalendar();
  cmdYes->setText("&OK");
  cmdNo->hide();
  for (QWidget *w : std::initializer_list<QWidget *>{calSuspDate, lblDate, btnDecMon, btnIncMon}) w->show();
  // From now on the Yes button, captioned OK, checks the chosen date.
  ProposalShown = false;
}

// The day can shrink for good: 31 January goes forward to 28 February in a common year, and back
// from there to 28 January.
void TfrmSuspShip::btnMonthClick(QPushButton *sender) {
  // addMonths keeps the day, or takes the last day of a shorter month.
  const QDate d = calSuspDate->selectedDate().addMonths(sender == btnDecMon ? -1 : 1);
  SetCalendarDate(ui::FromQDate(d));
  UpdateMonthLabel();
}

// Only shows the message. The callers return right after it without done(), so the dialog stays
// open for another choice.
void TfrmSuspShip::Refuse(const char *english, const char *french) {
  platform::UI().MessageBox(Pick(english, french), Pick("Error...", "Erreur..."), platform::MsgIcon::Exclamation,
                            platform::MsgButtons::Ok);
}

void TfrmSuspShip::cmdYesClick() {
  // A proposal needs no check here: FormShow made it from today, a release date not before today,
  // or the next business day.
  if (ProposalShown) {
    done(ui::kAccepted);
    return;
  }
  const TDateTime today = services_.Today();
  const TDateTime chosen = CalendarDate();
  if (DialogMode == 0) {
    if (chosen < today)
      return Refuse("You cannot select a Release Date earlier than today.",
                    "Vous ne pouvez pas choisir une date de libération antérieure à aujourd'hui.");
    // Saved only after the check, so a refused date does not reach the settings.
    settings_.SetReleaseDate(chosen);
  } else if (DialogMode <= 3) {
    if (chosen < today)
      return Refuse("You cannot select a Upload Date earlier than today.",
                    "Vous ne pouvez pas choisir une date de téléchargement antérieure à aujourd'hui.");
  } else if (DialogMode <= 5) {
    if (chosen <= today)
      return Refuse("You cannot select a Future Pickup Date earlier than tomorrow.",
                    "Vous ne pouvez pas choisir une date de ramassage futur antérieure à demain.");
    // Asking for the next business day from the day before gives the chosen date back only if it
    // is one itself. A Saturday, asked from Friday, yields a later day and is refused.
    if (services_.NextBusinessDay(PickupProvince, PickupCountry, chosen - 1) != chosen)
      return Refuse("You cannot select a Future Pickup Date on a weekend or holiday.",
                    "La date choisie pour un ramassage futur ne doit pas être la fin de semaine ou lors d'un jour "
                    "férié.");
    // Day 30 is still allowed: with today at 1000, 1030 passes and 1031 is refused.
    if (chosen > today + 30)
      return Refuse("You cannot select an Future Pickup Date more than 30 calendar days in advance.",
                    "La date choisie pour un ramassage futur ne doit pas dépasser 30 jours à l'avance.");
  }
  done(ui::kAccepted);
}

// Escape and the window's close button end here as well as Cancel, so each of them returns
// kCancelled.
void TfrmSuspShip::reject() { done(ui::kCancelled); }

namespace ui {

// The date itself is not returned; after kAccepted the caller finds it in the settings as the
// release date.
int AskSuspendRelease(QWidget *owner, RunSettings &settings, const DateDialogServices &services) {
  TfrmSuspShip dialog(settings, services, owner);
  dialog.DialogMode = 0;
  return dialog.exec() == kAccepted ? kAccepted : kCancelled;
}

TDateTime PickServiceDate(QWidget *owner, int mode, const std::string &country, const std::string &province,
                          RunSettings &settings, const DateDialogServices &services) {
  // Pickups need a place for the business day lookup. Mode 4 with "US" and no province returns 0
  // without opening the dialog, while a country other than CA or US may go without one.
  if (mode >= 4 && (country.empty() || (province.empty() && (country == "CA" || country == "US")))) return 0;
  TfrmSuspShip dialog(settings, services, owner);
  dialog.DialogMode = static_cast<uint8_t>(mode);
  dialog.PickupCountry = country;
  dialog.PickupProvince = province;
  // 0 stands for no date. The calendar can still be read because the dialog object outlives
  // exec().
  return dialog.exec() == kAccepted ? dialog.CalendarDate() : 0;
}

}  // namespace ui
