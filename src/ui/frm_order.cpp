/*
 * Runs the order wizard in a single window whose groups of controls are shown page by page; groups
 * of earlier pages stay visible but disabled. For pages 0 to 2 ShowPage blocks in a nested event
 * loop until a button or the closing of the window sets a modal result, then hides the window and
 * returns the answer. The running page returns at once and leaves the window open: a timer copies
 * the counters into the labels, and the Previous button, then captioned Stop, raises
 * StopRequested. Check box handlers react to code as well as to clicks, so the order in which a
 * page is filled matters.
 */
#include "ui/frm_order.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/dialog_seam.h"
#include "platform/host_path.h"
#include "platform/utility.h"
#include "ui/form_style.h"
#include "ui/program_steps.h"

using ui::OrderBox;
using ui::OrderEdit;

TfrmOrder::TfrmOrder(ui::RunSettings &settings, std::string programDir, QWidget *parent)
    : QWidget(parent), settings_(settings), programDir_(std::move(programDir)) {
  // The components must exist first: FormCreate hides, shows and retitles them.
  BuildComponents();
  FormCreate();
}

// Counterpart of StartRatingEngines in FormCreate: the engines run for as long as this window
// exists.
TfrmOrder::~TfrmOrder() { ui::CloseRatingEngines(); }

void TfrmOrder::BuildComponents() {
  setObjectName("frmOrder");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle("Tramble Order Processor");
  setFont(ui::FormFont());
  setMinimumWidth(560);

  lblWizard = ui::MakeLabel(this, "lblWizard", "", true);
  lblWizard->setFont(ui::HeadingFont());

  lblSource = ui::MakeLabel(this, "lblSource", "Path Name:");
  txtSource = ui::MakeEdit(this, "txtSource");
  cmdFindSource = ui::MakeButton(this, "cmdFindSource", "...");

  panDefaultShipment = ui::MakePanel(this, "panDefaultShipment");
  lblDefaultShipment = ui::MakeLabel(panDefaultShipment, "lblDefaultShipment", "Default Shipment:");
  txtDefaultShipment = ui::MakeEdit(panDefaultShipment, "txtDefaultShipment");
  cmdFindDefaultShipment = ui::MakeButton(panDefaultShipment, "cmdFindDefaultShipment", "...");

  panTrackOut = ui::MakePanel(this, "panTrackOut", QFrame::Sunken);
  chkTrackOut = ui::MakeCheck(panTrackOut, "chkTrackOut", "File Output (TrackOut.txt)");
  lblTrackOut = ui::MakeLabel(panTrackOut, "lblTrackOut", "Path Name");
  txtTrackOut = ui::MakeEdit(panTrackOut, "txtTrackOut");
  cmdTrackOut = ui::MakeButton(panTrackOut, "cmdTrackOut", "...");

  panBasicOptions = ui::MakePanel(this, "panBasicOptions", QFrame::Sunken);
  chkMailListSrvLvl = ui::MakeCheck(panBasicOptions, "chkMailListSrvLvl", "Use Import Source Service Level");
  chkMailListBillOpt = ui::MakeCheck(panBasicOptions, "chkMailListBillOpt", "Use Import Source Billing Option");
  chkMailListRefOpt = ui::MakeCheck(panBasicOptions, "chkMailListRefOpt", "Use Import Source References");

  panOptions = ui::MakePanel(this, "panOptions", QFrame::Sunken);
  chkAutoPrint = ui::MakeCheck(panOptions, "chkAutoPrint", "Auto-Print On");
  chkSaveErrors = ui::MakeCheck(panOptions, "chkSaveErrors", "Save Error Shipments");
  chkSuspend = ui::MakeCheck(panOptions, "chkSuspend", "Print To Suspend");
  chkOverwrite = ui::MakeCheck(panOptions, "chkOverwrite", "Overwrite if reference(1) matches");
  chkTotalWeight = ui::MakeCheck(panOptions, "chkTotalWeight", "Use Total Weights");
  // Hidden unless FormCreate finds the total weight setting switched on.
  chkTotalWeight->hide();

  panStatus = ui::MakePanel(this, "panStatus", QFrame::Sunken);
  lblPro = ui::MakeLabel(panStatus, "lblPro", "Total Processed:");
  lblErr = ui::MakeLabel(panStatus, "lblErr", "Total Errors:");
  lblProcessed = ui::MakeLabel(panStatus, "lblProcessed", "0");
  lblErrors = ui::MakeLabel(panStatus, "lblErrors", "0");
  lblProcessed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblErrors->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  cmdPrevious = ui::MakeButton(this, "cmdPrevious", "<< &Previous");
  cmdExit = ui::MakeButton(this, "cmdExit", "E&xit");
  cmdHelp = ui::MakeButton(this, "cmdHelp", "&Help");
  cmdNext = ui::MakeButton(this, "cmdNext", "&Next >>");

  // First call, with dlgOpen still null: it only creates the dialog. Later calls replace it.
  RenewOpenDialog();

  for (QPushButton *b : {cmdFindSource, cmdFindDefaultShipment, cmdTrackOut}) b->setFixedWidth(32);

  // Created stopped; SetDisplayTimer starts it. At 200 ms the counters are refreshed up to five
  // times a second.
  tmrUpdateDisplay = new QTimer(this);
  tmrUpdateDisplay->setObjectName("tmrUpdateDisplay");
  tmrUpdateDisplay->setInterval(200);

  // Layout: the grouping and order of the components.
  auto *source = new QGridLayout;
  source->addWidget(lblSource, 0, 0);
  source->addWidget(txtSource, 0, 1);
  source->addWidget(cmdFindSource, 0, 2);
  auto *defShip = new QGridLayout(panDefaultShipment);
  defShip->setContentsMargins(0, 0, 0, 0);
  defShip->addWidget(lblDefaultShipment, 0, 0);
  defShip->addWidget(txtDefaultShipment, 0, 1);
  defShip->addWidget(cmdFindDefaultShipment, 0, 2);
  for (QGridLayout *g : {source, defShip}) {
    g->setColumnMinimumWidth(0, 120);
    g->setColumnStretch(1, 1);
  }
  auto *track = new QGridLayout(panTrackOut);
  track->addWidget(chkTrackOut, 0, 0, 1, 3);
  track->addWidget(lblTrackOut, 1, 0);
  track->addWidget(txtTrackOut, 1, 1);
  track->addWidget(cmdTrackOut, 1, 2);
  track->setColumnStretch(1, 1);
  auto *basic = new QVBoxLayout(panBasicOptions);
  for (QCheckBox *c : {chkMailListSrvLvl, chkMailListBillOpt, chkMailListRefOpt}) basic->addWidget(c);
  auto *options = new QVBoxLayout(panOptions);
  for (QCheckBox *c : {chkAutoPrint, chkSaveErrors, chkSuspend, chkOverwrite, chkTotalWeight}) options->addWidget(c);
  auto *status = new QGridLayout(panStatus);
  status->addWidget(lblPro, 0, 0);
  status->addWidget(lblProcessed, 0, 1);
  status->addWidget(lblErr, 1, 0);
  status->addWidget(lblErrors, 1, 1);
  status->setColumnStretch(1, 1);
  auto *buttons = ui::MakeWizardButtonRow(cmdPrevious, cmdExit, cmdHelp, cmdNext);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lblWizard);
  layout->addLayout(source);
  layout->addWidget(panDefaultShipment);
  layout->addWidget(panTrackOut);
  layout->addWidget(panBasicOptions);
  layout->addWidget(panOptions);
  layout->addWidget(panStatus);
  layout->addStretch();
  layout->addLayout(buttons);

  // toggled, unlike clicked, also fires when code changes the box. LoadOptionsPage and SetChecked
  // therefore run these two handlers too, and ticking Suspend from code brings up the release
  // question.
  connect(chkAutoPrint, &QCheckBox::toggled, this, [this] { chkAutoPrintClick(); });
  connect(chkSuspend, &QCheckBox::toggled, this, [this] { chkSuspendClick(); });
  connect(cmdFindSource, &QPushButton::clicked, this, [this] { cmdFindSourceClick(); });
  connect(cmdFindDefaultShipment, &QPushButton::clicked, this, [this] { cmdFindDefaultShipmentClick(); });
  connect(cmdTrackOut, &QPushButton::clicked, this, [this] { cmdTrackOutClick(); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { SetModalResult(ui::kResultNext); });
  // The same button is Previous on the modal pages and Stop on the running page. There no loop is
  // waiting, so the flag and the stored result are the only traces the press leaves.
  connect(cmdPrevious, &QPushButton::clicked, this, [this] {
    StopRequested = 1;
    SetModalResult(ui::kResultPrevious);
  });
  connect(cmdExit, &QPushButton::clicked, this, [this] { SetModalResult(ui::kResultExit); });
  connect(tmrUpdateDisplay, &QTimer::timeout, this, [this] { tmrUpdateDisplayTimer(); });
}

// Applies what depends on the settings once the components exist. Mode 0 gives the title "Tramble
// Order Processor, KQ version" and hides the suspend box; mode 1 gives ", KW version" and keeps
// it; any other mode leaves the title and the box alone.
void TfrmOrder::FormCreate() {
  const int mode = settings_.Mode();
  if (mode == 0) setWindowTitle(windowTitle() + ", KQ version");
  if (mode == 1) setWindowTitle(windowTitle() + ", KW version");
  if (mode == 0) chkSuspend->hide();
  if (settings_.GetBool(ui::BoolSetting::KelvadraTotalWeight)) chkTotalWeight->show();
  ui::StartRatingEngines(settings_.RatingDir());
}

// A result that is already set, such as Previous after Stop, is kept; otherwise kResultClosed is
// stored, which ends a waiting page with the exit answer. terminating_ is set before OnClosed
// runs, so a second close, even one made from inside the callback, does not call it again.
void TfrmOrder::closeEvent(QCloseEvent *event) {
  if (modalResult_ == ui::kResultNone) SetModalResult(ui::kResultClosed);
  event->accept();
  if (!terminating_) {
    terminating_ = true;
    if (OnClosed) OnClosed();
  }
}

// The result is stored even when no page is waiting; ModalResult() then reports it. With a loop
// running, quit() lets ShowPage continue.
void TfrmOrder::SetModalResult(int result) {
  modalResult_ = result;
  if (modalLoop_ && result != ui::kResultNone) modalLoop_->quit();
}

void TfrmOrder::ShowWindow() {
  CentreOnScreen();
  if (minimised_) showMinimized();
  else show();
}

// Placed here rather than left to a window manager, which a workstation may
// not run: without one the window would open in the corner.
void TfrmOrder::CentreOnScreen() {
  // Falls back to the primary screen; with no screen at all the window keeps its position.
  QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  // The size that showing the window gives it, as show() itself works it out;
  // and the window system's window, so that its frame is known.
  if (!testAttribute(Qt::WA_Resized)) adjustSize();
  // The native window must exist before windowHandle() can report the frame.
  create();
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  // The window is centred with its frame, but setGeometry takes the area without it. Example: a
  // 560 by 400 window with margins of 4 left, 24 top, 4 right and 4 bottom makes an outer
  // rectangle of 568 by 428; that one is centred, then the margins come off again.
  QRect outer = QRect(QPoint(), size()).marginsAdded(frame);
  outer.moveCenter(shown->availableGeometry().center());
  setGeometry(outer.marginsRemoved(frame));
  // Placed, not sized: the next page may still fit the window to what it shows.
  setAttribute(Qt::WA_Resized, false);
}

// The dialog keeps the name of its last use and cannot be told to clear it, so
// every use starts from a new one, in the folder the last one ended in.
QFileDialog *TfrmOrder::RenewOpenDialog() {
  // The folder has to be read before the old dialog is deleted. A pointer from an earlier call is
  // dead after this one, so callers fetch the dialog anew for each use.
  const QString folder = dlgOpen ? dlgOpen->directory().absolutePath() : QString();
  delete dlgOpen;
  dlgOpen = new QFileDialog(this);
  dlgOpen->setObjectName("dlgOpen");
  dlgOpen->setOption(QFileDialog::DontUseNativeDialog);
  dlgOpen->setFileMode(QFileDialog::ExistingFile);
  if (!folder.isEmpty()) dlgOpen->setDirectory(folder);
  return dlgOpen;
}

void TfrmOrder::Hide() { hide(); }

void TfrmOrder::SetSourceGroupEnabled(bool enabled) {
  lblSource->setEnabled(enabled);
  ui::SetEditEnabled(txtSource, enabled);
  cmdFindSource->setEnabled(enabled);
  lblDefaultShipment->setEnabled(enabled);
  ui::SetEditEnabled(txtDefaultShipment, enabled);
  cmdFindDefaultShipment->setEnabled(enabled);
}

void TfrmOrder::SetTrackGroupEnabled(bool enabled) {
  chkTrackOut->setEnabled(enabled);
  lblTrackOut->setEnabled(enabled);
  ui::SetEditEnabled(txtTrackOut, enabled);
  cmdTrackOut->setEnabled(enabled);
}

void TfrmOrder::SetOptionBoxesEnabled(bool enabled) {
  for (QCheckBox *c : {chkAutoPrint, chkOverwrite, chkSaveErrors, chkSuspend}) c->setEnabled(enabled);
  // Total weights stay disabled for kind 1. This reads the member Kind, so ShowPage has to store
  // the new kind before it calls this.
  chkTotalWeight->setEnabled(enabled && Kind != 1);
  for (QCheckBox *c : {chkMailListSrvLvl, chkMailListBillOpt, chkMailListRefOpt}) c->setEnabled(enabled);
}

// Fills the source box afresh each time page 0 is shown. For text imports kind 1 starts empty and
// other kinds start with the saved import path; for map imports the default map file is proposed.
void TfrmOrder::LoadSourcePage() {
  if (IsText) {
    if (Kind == 1) txtSource->clear();
    else txtSource->setText(QString::fromStdString(settings_.GetString(ui::StringSetting::ImportPath)));
  } else {
    const std::string map = programDir_ + (Kind == 1 ? "\\CUSTOMER.MAP" : "\\ORDERIN.MAP");
    // When the default map does not exist, the box keeps the text it had before.
    if (platform::FileExists(map)) txtSource->setText(QString::fromStdString(map));
  }
  txtDefaultShipment->clear();
}

void TfrmOrder::LoadOptionsPage() {
  const bool basic = Kind == 1;
  // For kinds other than 1 these three are cleared even if the settings are on, because their
  // panel is not shown then and a hidden tick would still be read through Checked().
  chkMailListSrvLvl->setChecked(basic && settings_.GetBool(ui::BoolSetting::UseMailListSrvLvl));
  chkMailListBillOpt->setChecked(basic && settings_.GetBool(ui::BoolSetting::UseMailListBillOpt));
  chkMailListRefOpt->setChecked(basic && settings_.GetBool(ui::BoolSetting::UseMailListRefOpt));
  chkAutoPrint->setChecked(settings_.GetBool(ui::BoolSetting::AutoPrint));
  chkSaveErrors->setChecked(settings_.GetBool(ui::BoolSetting::SaveErrors));
  chkOverwrite->setChecked(settings_.GetBool(ui::BoolSetting::OverwriteOrder));
  // Unticking never asks the release question; it makes the handler enable auto-print again if the
  // box was ticked.
  chkSuspend->setChecked(false);
  // Set directly because the handler runs only when the tick really changes. SetOptionBoxesEnabled
  // has just enabled this box, and with auto-print already ticked nothing else would disable it.
  chkOverwrite->setEnabled(!chkAutoPrint->isChecked());
  chkAutoPrint->setEnabled(true);
}

// Page 0 is the source, 1 tracking, 2 the options and 3 the run. Groups appear cumulatively (page
// >= n) but are enabled only on their own page (page == n), so on page 2 the source and tracking
// groups can be read but not changed.
uint8_t TfrmOrder::ShowPage(const std::string &text, uint8_t page, uint8_t kind, bool isText) {
  lblWizard->setText(QString::fromStdString(text));
  Kind = kind;
  IsText = isText;
  panDefaultShipment->setVisible(kind == 1 || kind == 2);
  lblSource->setText(!isText ? "Map Name:" : kind == 1 ? "Mail List Name:" : "Path Name:");

  SetSourceGroupEnabled(page == 0);
  panTrackOut->setVisible(page >= 1);
  SetTrackGroupEnabled(page == 1);
  panBasicOptions->setVisible(page >= 2 && kind == 1);
  panOptions->setVisible(page >= 2);
  // Must come before LoadOptionsPage, which disables the overwrite box again when auto-print is
  // on.
  SetOptionBoxesEnabled(page == 2);
  panStatus->setVisible(page == 3);
  switch (page) {
    case 0: LoadSourcePage(); break;
    case 1:
      // Page 2 changes this caption to Start, so going back has to restore it.
      cmdNext->setText("&Next >>");
      chkTrackOut->setChecked(settings_.GetBool(ui::BoolSetting::TrackOut));
      txtTrackOut->setText(QString::fromStdString(settings_.GetString(ui::StringSetting::TrackOutPath)));
      break;
    case 2:
      // Undoes what the running page did to the buttons, for a return from there to the options.
      cmdPrevious->setText("<< &Previous");
      cmdExit->show();
      cmdHelp->show();
      cmdNext->setText("&Start >>");
      cmdNext->show();
      LoadOptionsPage();
      break;
    default:
      cmdPrevious->setText("<< &Stop");
      cmdExit->hide();
      cmdHelp->hide();
      cmdNext->hide();
      chkOverwrite->setChecked(settings_.GetBool(ui::BoolSetting::OverwriteOrder));
      // Forgets the Next that started the run; otherwise a close during the run would find a
      // result already set and not be recorded as kResultClosed.
      modalResult_ = ui::kResultNone;
      ShowWindow();
      return ui::kAnswerExit;
  }
  // Once the window was closed no modal page opens again; the caller gets the exit answer at once.
  if (terminating_) return ui::kAnswerExit;
  modalResult_ = ui::kResultNone;
  setWindowModality(Qt::ApplicationModal);
  ShowWindow();
  QEventLoop loop;
  modalLoop_ = &loop;
  // A result set while the window was being shown must skip the loop: a quit() made before exec()
  // has no effect, and the page would wait for another press.
  if (modalResult_ == ui::kResultNone) loop.exec();
  // The loop lives on this stack frame, so the pointer must not outlast it.
  modalLoop_ = nullptr;
  hide();
  // Qt applies a change of modality only to a hidden window, hence after hide(). The running page
  // then opens non-modal.
  setWindowModality(Qt::NonModal);
  // Results other than Next and Previous, including the closed window, count as exit.
  if (modalResult_ == ui::kResultNext) return ui::kAnswerNext;
  return modalResult_ == ui::kResultPrevious ? ui::kAnswerPrevious : ui::kAnswerExit;
}

QCheckBox *TfrmOrder::Box(OrderBox box) const {
  switch (box) {
    case OrderBox::TrackOut: return chkTrackOut;
    case OrderBox::MailListSrvLvl: return chkMailListSrvLvl;
    case OrderBox::MailListBillOpt: return chkMailListBillOpt;
    case OrderBox::MailListRefOpt: return chkMailListRefOpt;
    case OrderBox::AutoPrint: return chkAutoPrint;
    case OrderBox::SaveErrors: return chkSaveErrors;
    case OrderBox::Suspend: return chkSuspend;
    case OrderBox::Overwrite: return chkOverwrite;
    case OrderBox::TotalWeight: return chkTotalWeight;
  }
  // Reached only with a value outside the enum; it keeps callers from dereferencing a null
  // pointer.
  return chkAutoPrint;
}

QLineEdit *TfrmOrder::Edit(OrderEdit edit) const {
  switch (edit) {
    case OrderEdit::Source: return txtSource;
    case OrderEdit::DefaultShipment: return txtDefaultShipment;
    case OrderEdit::TrackOut: return txtTrackOut;
  }
  return txtSource;
}

std::string TfrmOrder::Text(OrderEdit edit) const { return Edit(edit)->text().toStdString(); }
void TfrmOrder::SetText(OrderEdit edit, const std::string &text) { Edit(edit)->setText(QString::fromStdString(text)); }
bool TfrmOrder::Checked(OrderBox box) const { return Box(box)->isChecked(); }
void TfrmOrder::SetChecked(OrderBox box, bool checked) { Box(box)->setChecked(checked); }
void TfrmOrder::SetPageText(const std::string &text) { lblWizard->setText(QString::fromStdString(text)); }
void TfrmOrder::SetPreviousCaption(const std::string &caption) {
  cmdPrevious->setText(QString::fromStdString(caption));
}

void TfrmOrder::SetDisplayTimer(bool enabled) {
  if (enabled) tmrUpdateDisplay->start();
  else tmrUpdateDisplay->stop();
}

// The label itself serves as memory of the last value shown, and it is written only when the
// counter differs, which saves needless repaints. Example: with "12" on the label and Processed at
// 15 the text becomes "15"; at the next tick both are 15 and nothing is set.
void TfrmOrder::tmrUpdateDisplayTimer() {
  const std::pair<QLabel *, int32_t> counters[] = {{lblProcessed, Processed}, {lblErrors, Errors}};
  for (const auto &[label, value] : counters) {
    bool ok = false;
    int shown = label->text().toInt(&ok);
    if (!ok) shown = 0;
    if (shown != value) label->setText(QString::number(value));
  }
}

// Overwrite is only greyed while auto-print is on; its tick is kept.
void TfrmOrder::chkAutoPrintClick() { chkOverwrite->setEnabled(!chkAutoPrint->isChecked()); }

// Suspending requires auto-print, so that box is ticked and locked before the question is asked.
// Ticking it runs chkAutoPrintClick, which disables overwrite if auto-print was off until now.
void TfrmOrder::chkSuspendClick() {
  if (!chkSuspend->isChecked()) {
    chkAutoPrint->setEnabled(true);
    return;
  }
  chkAutoPrint->setEnabled(false);
  chkAutoPrint->setChecked(true);
  // 6 is the accepting answer. Any other unticks the box, which re-enters this handler through
  // toggled and leaves by the early return above; auto-print stays ticked but can be changed
  // again.
  if (platform::Dialogs().AskSuspendRelease() != 6) {
    chkSuspend->setChecked(false);
    chkAutoPrint->setEnabled(true);
  }
}

namespace {

// Runs the open dialog; the chosen file, or empty when cancelled.
QString ChooseFile(QFileDialog *dlg, const QString &title, const QString &filter, const QString &file,
                   const QString &suffix = QString()) {
  // The dialog should come fresh from RenewOpenDialog, since a name left from an earlier use would
  // otherwise remain when file is empty.
  dlg->setWindowTitle(title);
  dlg->setDefaultSuffix(suffix);
  dlg->setNameFilter(filter);
  if (!file.isEmpty()) dlg->selectFile(file);
  if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return QString();
  return dlg->selectedFiles().first();
}

QString FolderOf(const QString &file) {
  return QString::fromStdString(util::SafeDir(QFileInfo(file).absolutePath().toStdString()));
}

}  // namespace

// What lands in the box depends on the import: a mailing list or a map gives the full file name,
// other text imports give only the folder of the chosen file. Cancelling leaves the box unchanged.
void TfrmOrder::cmdFindSourceClick() {
  const QString maps = "Mapping files (*.MAP *.map)";
  QString chosen;
  if (Kind == 1 && IsText) {
    chosen = ChooseFile(RenewOpenDialog(), "Open Mailing List ...",
                        "Mailing List files (*.MLS *.mls);;Static Mail List files (*.SLS *.sls)", QString());
  } else if (!IsText) {
    chosen = ChooseFile(RenewOpenDialog(), "Open a Mapping File ...", maps, QString());
  } else {
    chosen = ChooseFile(RenewOpenDialog(), "Select Import File Path ...", QString(), "ORDER.TXT");
    if (!chosen.isEmpty()) chosen = FolderOf(chosen);
  }
  if (!chosen.isEmpty()) txtSource->setText(chosen);
}

void TfrmOrder::cmdFindDefaultShipmentClick() {
  QFileDialog *dlg = RenewOpenDialog();
  // Set after the renewal, so the program's folder wins over the last one used. The next dialog
  // then starts from wherever this one ends.
  dlg->setDirectory(QString::fromStdString(platform::ResolveHostPath(programDir_)));
  QString chosen = ChooseFile(dlg, "Open Default Shipping Data ...", "Shipments (*.SHP *.shp)", "Default", "SHP");
  if (!chosen.isEmpty()) txtDefaultShipment->setText(chosen);
}

void TfrmOrder::cmdTrackOutClick() {
  QString chosen =
      ChooseFile(RenewOpenDialog(), "Select a TrackOut File ...", "TrackOut files (*.TXT *.txt)", QString());
  // Only the folder is kept; the name of the chosen file is dropped.
  if (!chosen.isEmpty()) txtTrackOut->setText(FolderOf(chosen));
}
