#include "ui/qt_user_interface.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/log.h"

namespace ui {

platform::MsgResult QtUserInterface::MessageBox(std::string_view text, std::string_view caption,
                                                platform::MsgIcon icon, platform::MsgButtons buttons) {
  // Also in the log, so that a headless run tells what it asked.
  platform::LogInfo(platform::MaskSecrets(std::string(caption) + ": " + std::string(text)));
  QMessageBox box(owner_);
  box.setObjectName("MessageBox");
  box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  switch (icon) {
    case platform::MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case platform::MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case platform::MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case platform::MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case platform::MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case platform::MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case platform::MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case platform::MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case platform::MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return platform::MsgResult::Yes;
    case QMessageBox::No: return platform::MsgResult::No;
    case QMessageBox::Ok: return platform::MsgResult::Ok;
    default: return buttons == platform::MsgButtons::Ok ? platform::MsgResult::Ok : platform::MsgResult::Cancel;
  }
}

void QtUserInterface::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtUserInterface::SleepMs(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

int QtDialogs::AskSuspendRelease() { return ui::AskSuspendRelease(owner_, settings_, services_); }

TDateTime QtDialogs::PickServiceDate(int mode, std::string_view country, std::string_view province) {
  return ui::PickServiceDate(owner_, mode, std::string(country), std::string(province), settings_, services_);
}

}  // namespace ui
