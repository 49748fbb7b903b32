#pragma once
// The program's user interface for a test while it lives: every message box
// is recorded and answered Ok (or the next queued answer), notices are
// recorded, events are counted, sleeps are recorded.
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui_seam.h"

class RecordingUI : public platform::UserInterface {
 public:
  RecordingUI() { previous_ = platform::SetUI(this); }
  ~RecordingUI() override { platform::SetUI(previous_); }
  RecordingUI(const RecordingUI &) = delete;
  RecordingUI &operator=(const RecordingUI &) = delete;

  platform::MsgResult MessageBox(std::string_view text, std::string_view caption, platform::MsgIcon icon,
                                 platform::MsgButtons) override {
    boxes.emplace_back(text);
    captions.emplace_back(caption);
    exclamation = exclamation && icon == platform::MsgIcon::Exclamation;
    if (answers.empty()) return platform::MsgResult::Ok;
    const platform::MsgResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Notify(std::string_view text, std::string_view caption, platform::MsgIcon) override {
    notices.push_back(std::string(caption) + ": " + std::string(text));
  }
  void ProcessEvents() override {
    ++events;
    if (onEvents) onEvents();
  }
  void SleepMs(int ms) override {
    sleeps.push_back(ms);
    if (sleepsForReal) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  // Every box as caption, separator, text.
  std::vector<std::string> Shown(std::string_view separator) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < boxes.size(); ++i) out.push_back(captions[i] + std::string(separator) + boxes[i]);
    return out;
  }
  void Clear() {
    boxes.clear();
    captions.clear();
  }

  std::vector<std::string> boxes, captions;
  bool exclamation = true;  // every box so far had the exclamation icon
  std::deque<platform::MsgResult> answers;  // given to the boxes in turn; Ok once used up
  std::vector<std::string> notices;         // caption ": " text of each notice, which nobody answers
  int events = 0;
  std::vector<int> sleeps;
  std::function<void()> onEvents;  // run on every ProcessEvents, so a test can act meanwhile
  bool sleepsForReal = false;

 private:
  platform::UserInterface *previous_ = nullptr;
};
