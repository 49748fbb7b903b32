#pragma once
// The date dialog and the wizard's release question for a test while it
// lives: every service-date question is recorded (its mode) and answered with
// the next of the given dates, or 0 when they have run out.
#include <deque>
#include <string_view>
#include <vector>

#include "platform/dialog_seam.h"

class ScriptedDialogs : public platform::DialogInterface {
 public:
  explicit ScriptedDialogs(std::deque<TDateTime> dates = {}) : dates_(std::move(dates)) {
    previous_ = platform::SetDialogs(this);
  }
  ~ScriptedDialogs() override { platform::SetDialogs(previous_); }
  ScriptedDialogs(const ScriptedDialogs &) = delete;
  ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

  int AskSuspendRelease() override { return 2; }
  TDateTime PickServiceDate(int mode, std::string_view, std::string_view) override {
    modes.push_back(mode);
    if (dates_.empty()) return 0;
    const TDateTime date = dates_.front();
    dates_.pop_front();
    return date;
  }

  std::vector<int> modes;  // one per question asked

 private:
  std::deque<TDateTime> dates_;
  platform::DialogInterface *previous_ = nullptr;
};
