#pragma once
// The date dialog: the release date of suspended shipments, the upload date of
// a return label or the date of a future pickup.
#include <QDate>
#include <QDialog>
#include <functional>
#include <string>

#include "platform/dates.h"
#include "ui/run_settings.h"

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace ui {

// What the dialog needs of the rest of the system.
struct DateDialogServices {
  std::function<TDateTime()> Today;
  std::function<TDateTime(const std::string &province, const std::string &country, TDateTime date)> NextBusinessDay;
  // (language, number, directory, English default) -> text
  std::function<std::string(const std::string &, int, const std::string &, const std::string &)> MessageText;
  // (language, form, directory): the whole form from the LANGUAGE table
  std::function<void(const std::string &, QWidget *, const std::string &)> Translate;
};

// The services of the program: the clock, the holiday table and the message table.
DateDialogServices ProgramDateServices();

QDate ToQDate(TDateTime date);
TDateTime FromQDate(const QDate &date);

}  // namespace ui

class TfrmSuspShip : public QDialog {
  Q_OBJECT
public:
  TfrmSuspShip(ui::RunSettings &settings, ui::DateDialogServices services, QWidget *parent = nullptr);

  uint8_t DialogMode = 0;
  bool ProposalShown = false;
  std::string PickupProvince;
  std::string PickupCountry;

  QLabel *lblMsg;
  QLabel *lblDate;
  QCalendarWidget *calSuspDate;
  QPushButton *btnDecMon;
  QPushButton *btnIncMon;
  QPushButton *cmdYes;
  QPushButton *cmdNo;
  QPushButton *cmdCancel;

  TDateTime CalendarDate() const;
  void SetCalendarDate(TDateTime date);

  void cmdYesClick();
  void cmdNoClick();
  void btnMonthClick(QPushButton *sender);

public slots:
  void reject() override;  // Cancel and closing the window

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FormShow();
  bool French() const { return settings_.Language() == "FR"; }
  const char *Pick(const char *english, const char *french) const { return French() ? french : english; }
  QString FormatDate(TDateTime date, const QString &format) const;
  void UpdateMonthLabel();
  void Refuse(const char *english, const char *french);
  void PlaceForProposal();
  void PlaceForCalendar();

  ui::RunSettings &settings_;
  ui::DateDialogServices services_;
};

namespace ui {

// Mode 0: 6 when a release date was accepted (and stored), otherwise 2.
int AskSuspendRelease(QWidget *owner, RunSettings &settings, const DateDialogServices &services);
// Modes 1 to 5: the accepted date, or 0 when cancelled. A pickup (modes 4 and 5)
// without a country, or without a province in Canada or the United States, answers 0 at once.
TDateTime PickServiceDate(QWidget *owner, int mode, const std::string &country, const std::string &province,
                          RunSettings &settings, const DateDialogServices &services);

}  // namespace ui
