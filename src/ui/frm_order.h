#pragma once
// The program's main window: the wizard's source, tracking, options and
// running pages, and the run's counters.
#include <QWidget>
#include <functional>
#include <string>

#include "ui/pages.h"
#include "ui/run_settings.h"

class QCheckBox;
class QEventLoop;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfrmOrder : public QWidget, public ui::OrderPages {
  Q_OBJECT
public:
  // programDir: where the default mapping files and shipments are looked for.
  TfrmOrder(ui::RunSettings &settings, std::string programDir, QWidget *parent = nullptr);
  ~TfrmOrder() override;

  uint8_t ShowPage(const std::string &text, uint8_t page, uint8_t kind, bool isText) override;
  void Hide() override;
  std::string Text(ui::OrderEdit edit) const override;
  void SetText(ui::OrderEdit edit, const std::string &text) override;
  bool Checked(ui::OrderBox box) const override;
  void SetChecked(ui::OrderBox box, bool checked) override;
  void SetPageText(const std::string &text) override;
  void SetPreviousCaption(const std::string &caption) override;
  int ModalResult() const override { return modalResult_; }
  void SetDisplayTimer(bool enabled) override;
  void UpdateDisplay() override { tmrUpdateDisplayTimer(); }

  void SetModalResult(int result);
  // Windows are shown minimised from now on.
  void SetMinimised(bool minimised) { minimised_ = minimised; }
  // True once the window was closed: the program is ending and every modal page answers exit.
  bool Terminating() const { return terminating_; }
  // Called once when the window is closed.
  std::function<void()> OnClosed;

  uint8_t Kind = 0;
  bool IsText = true;

  QLabel *lblWizard;
  QLabel *lblSource;
  QLineEdit *txtSource;
  QPushButton *cmdFindSource;
  QFrame *panDefaultShipment;
  QLabel *lblDefaultShipment;
  QLineEdit *txtDefaultShipment;
  QPushButton *cmdFindDefaultShipment;
  QFrame *panTrackOut;
  QCheckBox *chkTrackOut;
  QLabel *lblTrackOut;
  QLineEdit *txtTrackOut;
  QPushButton *cmdTrackOut;
  QFrame *panBasicOptions;
  QCheckBox *chkMailListSrvLvl;
  QCheckBox *chkMailListBillOpt;
  QCheckBox *chkMailListRefOpt;
  QFrame *panOptions;
  QCheckBox *chkAutoPrint;
  QCheckBox *chkSaveErrors;
  QCheckBox *chkSuspend;
  QCheckBox *chkOverwrite;
  QCheckBox *chkTotalWeight;
  QFrame *panStatus;
  QLabel *lblPro;
  QLabel *lblErr;
  QLabel *lblProcessed;
  QLabel *lblErrors;
  QPushButton *cmdPrevious;
  QPushButton *cmdExit;
  QPushButton *cmdHelp;
  QPushButton *cmdNext;
  QFileDialog *dlgOpen = nullptr;  // renewed for every use
  QTimer *tmrUpdateDisplay;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void BuildComponents();
  void FormCreate();
  void SetSourceGroupEnabled(bool enabled);
  void SetTrackGroupEnabled(bool enabled);
  void SetOptionBoxesEnabled(bool enabled);
  void LoadSourcePage();
  void LoadOptionsPage();
  void ShowWindow();
  void CentreOnScreen();
  QFileDialog *RenewOpenDialog();
  void chkAutoPrintClick();
  void chkSuspendClick();
  void cmdFindSourceClick();
  void cmdFindDefaultShipmentClick();
  void cmdTrackOutClick();
  void tmrUpdateDisplayTimer();
  QCheckBox *Box(ui::OrderBox box) const;
  QLineEdit *Edit(ui::OrderEdit edit) const;

  ui::RunSettings &settings_;
  std::string programDir_;
  int modalResult_ = ui::kResultNone;
  QEventLoop *modalLoop_ = nullptr;
  bool minimised_ = false;
  bool terminating_ = false;
};
