#include "ui/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "config/settings.h"
#include "platform/host_path.h"
#include "platform/instance_guard.h"
#include "platform/utility.h"
#include "ui/command_line.h"
#include "ui/engine_factory.h"
#include "ui/frm_order.h"
#include "ui/frm_wizard.h"
#include "ui/program_settings.h"
#include "ui/program_steps.h"
#include "ui/qt_user_interface.h"
#include "ui/run_driver.h"
#include "ui/stop_signals.h"

namespace ui {
namespace {

// Closes what is open when a stop signal comes: every dialog and box, each
// answering as if its window was closed, and the forms once they exist.
class StopWatcher {
public:
  StopWatcher() {
    if (StopSignalFd() < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(StopSignalFd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnSignal(); });
  }
  // close: ends the forms' questions and the run; null when they are gone.
  void SetCloseForms(std::function<void()> close) { closeForms_ = std::move(close); }

private:
  void OnSignal() {
    DrainStopSignals();
    for (QWidget *window : QApplication::topLevelWidgets())
      if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) dialog->reject();
    if (closeForms_) closeForms_();
  }

  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> closeForms_;
};

// The program ends: every open question answers as if its window was closed.
void CloseEverything(TfrmWizard *wizard, TfrmOrder *order) {
  // A pass under way stops after the order in hand, as on "<< &Stop".
  order->StopRequested = 1;
  wizard->SetTerminating();
  order->close();
  if (QWidget *modal = QApplication::activeModalWidget()) {
    if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
  }
}

std::vector<std::string> ArgumentsOf(int argc, char **argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

void RunWizard(const CommandLine &cmd, StopWatcher &watcher) {
  QApplication::setApplicationName("Tramble Order Processing (F)");
  const std::string programDir = util::SafeDir(platform::ProgramDir());
  // Installed first: the settings object may already have something to say.
  QtUserInterface userInterface;
  platform::UserInterface *previousUI = platform::SetUI(&userInterface);
  CodeBaseHandle = OpenData();
  auto systemSettings = std::make_unique<TSystemSettings>(programDir + "\\TOLVARIN.INI", true);
  // A refused write has shown the one message naming the file.
  if (!systemSettings->Ok() || StopSignalled()) {
    systemSettings.reset();
    CloseData(CodeBaseHandle);
    CodeBaseHandle = nullptr;
    platform::SetUI(previousUI);
    return;
  }
  SystemSettings = systemSettings.get();
  std::unique_ptr<RunSettings> settings = SettingsOf(*systemSettings);
  CreatePrintDispatch();
  auto *order = new TfrmOrder(*settings, programDir);
  order->SetMinimised(cmd.Minimise);
  auto *wizard = new TfrmWizard;
  if (cmd.Minimise) wizard->setWindowState(Qt::WindowMinimized);

  userInterface.SetOwner(order);
  QtDialogs dialogs(*settings, ProgramDateServices());
  dialogs.SetOwner(order);
  platform::DialogInterface *previousDialogs = platform::SetDialogs(&dialogs);

  order->OnClosed = [wizard, order] { CloseEverything(wizard, order); };
  watcher.SetCloseForms([wizard, order] { CloseEverything(wizard, order); });

  // A signal while the objects were made: no page is shown.
  if (!StopSignalled()) {
    TRunDriver driver(DriverParts{wizard, order, settings.get(), ProgramEngines(), &RunStarting}, cmd);
    driver.Run();
  }

  watcher.SetCloseForms(nullptr);
  platform::SetDialogs(previousDialogs);
  platform::SetUI(previousUI);
  order->hide();
  delete wizard;
  FreePrintDispatch();
  settings.reset();
  systemSettings.reset();  // writes the declaration lists back
  SystemSettings = nullptr;
  CloseData(CodeBaseHandle);
  CodeBaseHandle = nullptr;
  // Last: its destruction closes the rating engines, which needs nothing else.
  delete order;
}

}  // namespace

int KelvadraMain(int argc, char **argv) {
  InstallStopSignals();
  platform::SetProgramPathFromArgv0(argc > 0 ? argv[0] : nullptr);
  platform::SingleInstanceGuard guard;
  // Before any window system is touched, so that a second copy ends without a word.
  const platform::GuardResult held = guard.Acquire("$Zelt_" + platform::ExecutableFileName());
  if (held == platform::GuardResult::AlreadyRunning) return 0;
  QApplication app(argc, argv);
  StopWatcher watcher;
  if (held == platform::GuardResult::Failed) {
    if (!StopSignalled()) QMessageBox::critical(nullptr, "Error!", "Error loading the program.");
    return 1;
  }
  if (!StopSignalled()) RunWizard(ParseCommandLine(ArgumentsOf(argc, argv)), watcher);
  guard.Release();
  return 0;
}

}  // namespace ui
