#pragma once
// The one way code below the forms reaches the user. The Qt forms implement it
// in the program; tests install a scripted implementation that queues answers
// and fails on a box it did not expect.
#include <string>
#include <string_view>

namespace platform {

enum class MsgIcon { None, Information, Exclamation, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

class UserInterface {
public:
  virtual ~UserInterface() = default;
  virtual MsgResult MessageBox(std::string_view text, std::string_view caption, MsgIcon icon,
                               MsgButtons buttons) = 0;
  // Shows a notice that nobody has to answer: the caller goes on at once.
  // Without a window to show it in, it is logged.
  virtual void Notify(std::string_view text, std::string_view caption, MsgIcon icon);
  // Lets pending window messages through.
  virtual void ProcessEvents() = 0;
  virtual void SleepMs(int ms) = 0;
};

// The installed implementation; without one, a headless default that logs each
// box and answers Ok (or Yes), lets nothing through and sleeps for real.
UserInterface &UI();
// Installs ui (not owned); null restores the headless default. Returns the previous one.
UserInterface *SetUI(UserInterface *ui);

// Called on the asking thread before every box of UI() waits on the user:
// what is held open for a while is let go first, so that no other program
// waits on a box for a file of ours. One hook; null for none.
void SetBeforeWaiting(void (*letGo)());

}  // namespace platform
