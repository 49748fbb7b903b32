/*
 * Passes requests made through UI() to whichever implementation is installed at that moment. UI()
 * hands out one WaitingUI object, which looks up the target at each call and runs the
 * before-waiting hook ahead of a message box. With nothing installed, HeadlessUI logs and answers
 * instead. The target and the hook are separate atomics, so setting one does not touch the other.
 */
#include "platform/ui_seam.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/log.h"

namespace platform {
namespace {

// Without forms nobody can answer: each box is logged and gets the answer
// that lets the run go on.
class HeadlessUI final : public UserInterface {
public:
  MsgResult MessageBox(std::string_view text, std::string_view caption, MsgIcon icon,
                       MsgButtons buttons) override {
    std::string line = "Message box \"" + std::string(caption) + "\": " + std::string(text);
    Log(icon == MsgIcon::Error ? LogLevel::Error : LogLevel::Info, line);
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes : MsgResult::Ok;
  }
  void ProcessEvents() override {}
  void SleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

HeadlessUI gHeadless;
std::atomic<UserInterface *> gInstalled{nullptr};
std::atomic<void (*)()> gBeforeWaiting{nullptr};

UserInterface &Installed() {
  // The pointer is loaded once, so a SetUI on another thread between test and use cannot produce a
  // null reference. The object is not owned: whoever installed it must keep it alive while calls
  // can still reach it.
  UserInterface *ui = gInstalled.load();
  return ui ? *ui : gHeadless;
}

// What UI() gives: the installed implementation, with the hook called before
// a box.
class WaitingUI final : public UserInterface {
public:
  MsgResult MessageBox(std::string_view text, std::string_view caption, MsgIcon icon,
                       MsgButtons buttons) override {
    // Loaded into a local for the same reason: the hook may be cleared between the test and the
    // call.
    if (void (*letGo)() = gBeforeWaiting.load()) letGo();
    return Installed().MessageBox(text, caption, icon, buttons);
  }
  void Notify(std::string_view text, std::string_view caption, MsgIcon icon) override {
    Installed().Notify(text, caption, icon);
  }
  void ProcessEvents() override { Installed().ProcessEvents(); }
  void SleepMs(int ms) override { Installed().SleepMs(ms); }
};

WaitingUI gWaiting;

}  // namespace

void UserInterface::Notify(std::string_view text, std::string_view caption, MsgIcon icon) {
  Log(icon == MsgIcon::Error ? LogLevel::Error : LogLevel::Info,
      "Notice \"" + std::string(caption) + "\": " + std::string(text));
}

// A reference kept by a caller stays good across SetUI, since just the forwarding target changes.
UserInterface &UI() { return gWaiting; }

UserInterface *SetUI(UserInterface *ui) { return gInstalled.exchange(ui); }

void SetBeforeWaiting(void (*letGo)()) { gBeforeWaiting.store(letGo); }

}  // namespace platform
