/*
 * Implements the program's message boxes, notices, event handling and date dialogs with Qt.
 * MessageBox and Notify write their masked text to the log first and then check for a stop signal,
 * so the log has it even when no box appears. MessageBox waits for an answer, while Notify returns
 * at once and leaves its box open. QtDialogs hands over to the headless dialogs after a stop
 * signal and otherwise to the date dialog functions.
 */
#include "ui/qt_user_interface.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/log.h"
#include "ui/stop_signals.h"

namespace ui {
namespace {

// A string_view need not end in a null character, so the length is passed along.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QMessageBox::Icon IconOf(platform::MsgIcon icon) {
  switch (icon) {
    case platform::MsgIcon::None: return QMessageBox::NoIcon;
    case platform::MsgIcon::Information: return QMessageBox::Information;
    case platform::MsgIcon::Exclamation: return QMessageBox::Warning;
    case platform::MsgIcon::Error: return QMessageBox::Critical;
    case platform::MsgIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// What a box answers when its window is closed.
platform::MsgResult ClosedAnswer(platform::MsgButtons buttons) {
  // A Yes/No box thus answers Cancel, though it has no such button; callers must be ready for
  // that.
  return buttons == platform::MsgButtons::Ok ? platform::MsgResult::Ok : platform::MsgResult::Cancel;
}

}  // namespace

platform::MsgResult QtUserInterface::MessageBox(std::string_view text, std::string_view caption,
                                                platform::MsgIcon icon, platform::MsgButtons buttons) {
  // Also in the log, so that a headless run tells what it asked.
  platform::LogInfo(platform::MaskSecrets(std::string(caption) + ": " + std::string(text)));
  if (StopSignalled()) return ClosedAnswer(buttons);
  // owner_ is a QPointer, so an owner that was destroyed reads as null and the box simply has no
  // parent.
  QMessageBox box(owner_);
  box.setObjectName("MessageBox");
  box.setText(Text(text));
  box.setWindowTitle(Text(caption));
  box.setIcon(IconOf(icon));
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
    // Takes in the Cancel button as well as a box closed by reject(), as the stop watcher does;
    // with a Cancel button shown, ClosedAnswer gives Cancel either way.
    default: return ClosedAnswer(buttons);
  }
}

void QtUserInterface::Notify(std::string_view text, std::string_view caption, platform::MsgIcon icon) {
  platform::LogInfo(platform::MaskSecrets(std::string(caption) + ": " + std::string(text)));
  if (StopSignalled()) return;
  // Closing the box deletes it and the QPointer turns null, so the next notice builds a new one.
  // While it is still open, the same box gets the new text.
  if (!notice_) {
    notice_ = new QMessageBox(owner_);
    notice_->setObjectName("Notice");
    notice_->setAttribute(Qt::WA_DeleteOnClose);
    notice_->setWindowModality(Qt::NonModal);
    notice_->setStandardButtons(QMessageBox::Ok);
  }
  notice_->setText(Text(text));
  notice_->setWindowTitle(Text(caption));
  notice_->setIcon(IconOf(icon));
  notice_->show();
  notice_->raise();
}

// Includes user input, so button handlers can run in the middle of the caller's work.
void QtUserInterface::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtUserInterface::SleepMs(int ms) {
  // A negative value would become a huge unsigned wait. The calling thread is blocked and handles
  // no events meanwhile.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

int QtDialogs::AskSuspendRelease() {
  if (StopSignalled()) return platform::HeadlessDialogs().AskSuspendRelease();
  // The ui:: prefix is needed: without it the name would find this member function, not the free
  // one.
  return ui::AskSuspendRelease(owner_, settings_, services_);
}

TDateTime QtDialogs::PickServiceDate(int mode, std::string_view country, std::string_view province) {
  if (StopSignalled()) return platform::HeadlessDialogs().PickServiceDate(mode, country, province);
  return ui::PickServiceDate(owner_, mode, std::string(country), std::string(province), settings_, services_);
}

}  // namespace ui
