#include "ui/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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

namespace ui {
namespace {

// SIGTERM and SIGINT reach the event loop through a pipe, and there close the
// main window as the user would.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
}

void InstallSignalHandlers() {
  if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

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

void RunWizard(const CommandLine &cmd) {
  QApplication::setApplicationName("Tramble Order Processing (F)");
  const std::string programDir = util::SafeDir(platform::ProgramDir());
  // Installed first: the settings object may already have something to say.
  QtUserInterface userInterface;
  platform::UserInterface *previousUI = platform::SetUI(&userInterface);
  CodeBaseHandle = OpenData();
  auto systemSettings = std::make_unique<TSystemSettings>(programDir + "\\TOLVARIN.INI", true);
  if (!systemSettings->Ok()) {  // it has shown the one message naming the file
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
  QSocketNotifier *notifier = nullptr;
  if (g_signalPipe[0] >= 0) {
    notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [wizard, order] {
      char buffer[16];
      while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
      }
      CloseEverything(wizard, order);
    });
  }

  TRunDriver driver(DriverParts{wizard, order, settings.get(), ProgramEngines(), &RunStarting}, cmd);
  driver.Run();

  delete notifier;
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
  platform::SetProgramPathFromArgv0(argc > 0 ? argv[0] : nullptr);
  platform::SingleInstanceGuard guard;
  // Before any window system is touched, so that a second copy ends without a word.
  const platform::GuardResult held = guard.Acquire("$Zelt_" + platform::ExecutableFileName());
  if (held == platform::GuardResult::AlreadyRunning) return 0;
  QApplication app(argc, argv);
  if (held == platform::GuardResult::Failed) {
    QMessageBox::critical(nullptr, "Error!", "Error loading the program.");
    return 1;
  }
  InstallSignalHandlers();
  RunWizard(ParseCommandLine(ArgumentsOf(argc, argv)));
  guard.Release();
  return 0;
}

}  // namespace ui
