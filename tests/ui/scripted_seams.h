#pragma once
// Scripted stand-ins for the seams of the run driver: the wizard's pages, the
// order form, the engines and the user interface. Every part appends what it
// was asked to one trace, so a test states a whole run as one line.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui_seam.h"
#include "ui/import_engine.h"
#include "ui/pages.h"
#include "ui/run_settings.h"

namespace uitest {

struct Trace {
  std::string text;
  void Add(const std::string &event) { text += text.empty() ? event : " " + event; }
};

// Message boxes, events and sleeping on a virtual clock: sleeping advances the
// clock, letting events through runs the actions that have come due.
class ScriptedUI : public platform::UserInterface {
public:
  explicit ScriptedUI(Trace &trace) : trace_(trace) { previous_ = platform::SetUI(this); }
  ~ScriptedUI() override {
    platform::SetUI(previous_);
    EXPECT_TRUE(expectedBoxes.empty()) << "message box not shown: " << (expectedBoxes.empty() ? "" : expectedBoxes.front());
  }
  platform::MsgResult MessageBox(std::string_view text, std::string_view caption, platform::MsgIcon,
                                 platform::MsgButtons) override {
    trace_.Add("!");
    shownBoxes.push_back(std::string(caption) + "|" + std::string(text));
    if (expectedBoxes.empty()) {
      ADD_FAILURE() << "unexpected message box: " << caption << ": " << text;
    } else {
      EXPECT_NE(std::string(text).find(expectedBoxes.front()), std::string::npos)
          << "box " << text << " instead of " << expectedBoxes.front();
      expectedBoxes.pop_front();
    }
    return platform::MsgResult::Ok;
  }
  void ProcessEvents() override {
    ++eventCalls;
    while (!actions.empty() && actions.begin()->first <= clockMs) {
      auto action = actions.begin()->second;
      actions.erase(actions.begin());
      action();
    }
  }
  void SleepMs(int ms) override { clockMs += ms; }
  // Runs action at the first event call at or after atMs.
  void At(int atMs, std::function<void()> action) { actions.emplace(atMs, std::move(action)); }

  int clockMs = 0;
  int eventCalls = 0;
  std::deque<std::string> expectedBoxes;  // a part of each box's text, in order
  std::vector<std::string> shownBoxes;    // caption|text
  std::multimap<int, std::function<void()>> actions;

private:
  Trace &trace_;
  platform::UserInterface *previous_ = nullptr;
};

struct WizardAnswer {
  uint8_t answer;
  int chosen;
};

class ScriptedWizard : public ui::WizardPages {
public:
  explicit ScriptedWizard(Trace &trace) : trace_(trace) {}
  uint8_t Ask(const std::string &question, const std::vector<std::string> &choices,
              const std::vector<std::string> &, bool hidePrevious, bool hideNext, int &chosen) override {
    // The level question hides Previous; the data-source question shows it.
    trace_.Add(hidePrevious ? "L" : "D");
    EXPECT_FALSE(hideNext);
    EXPECT_EQ(choices.size(), hidePrevious ? 3u : 2u);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      chosen = -1;
      return ui::kAnswerExit;
    }
    WizardAnswer a = answers.front();
    answers.pop_front();
    chosen = a.answer == ui::kAnswerNext ? a.chosen : -1;
    return a.answer;
  }
  std::deque<WizardAnswer> answers;

private:
  Trace &trace_;
};

class ScriptedOrderPages : public ui::OrderPages {
public:
  struct Step {
    uint8_t page;
    uint8_t answer;
    std::function<void(ScriptedOrderPages &)> fill;  // sets the page's fields
  };
  explicit ScriptedOrderPages(Trace &trace) : trace_(trace) {}

  uint8_t ShowPage(const std::string &text, uint8_t page, uint8_t kind, bool isText) override {
    pageTexts.push_back(text);
    if (page == 3) {
      trace_.Add("R");
      // As the form does: the running page shows the stored overwrite setting.
      if (settings) boxes[ui::OrderBox::Overwrite] = settings->GetBool(ui::BoolSetting::OverwriteOrder);
      modalResult = ui::kResultNone;
      return ui::kAnswerExit;
    }
    if (terminating) {
      trace_.Add("P" + std::to_string(page) + "x");
      return ui::kAnswerExit;
    }
    trace_.Add("P" + std::to_string(page));
    if (steps.empty()) {
      ADD_FAILURE() << "unexpected page " << int(page);
      return ui::kAnswerExit;
    }
    Step step = steps.front();
    steps.pop_front();
    EXPECT_EQ(step.page, page);
    if (step.fill) step.fill(*this);
    return step.answer;
  }
  void Hide() override { trace_.Add("H"); }
  std::string Text(ui::OrderEdit edit) const override {
    auto it = texts.find(edit);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetText(ui::OrderEdit edit, const std::string &text) override { texts[edit] = text; }
  bool Checked(ui::OrderBox box) const override {
    auto it = boxes.find(box);
    return it != boxes.end() && it->second;
  }
  void SetChecked(ui::OrderBox box, bool checked) override { boxes[box] = checked; }
  void SetPageText(const std::string &text) override { pageTexts.push_back(text); }
  void SetPreviousCaption(const std::string &caption) override { previousCaption = caption; }
  int ModalResult() const override { return modalResult; }
  void SetDisplayTimer(bool enabled) override { timer = enabled; }
  void UpdateDisplay() override { ++displayRefreshes; }

  // The "<< &Stop" (or "<< &Previous") button.
  void PressStop() {
    StopRequested = 1;
    modalResult = ui::kResultPrevious;
  }
  // The window's close box: the program ends after the pass under way.
  void CloseWindow() {
    if (modalResult == ui::kResultNone) modalResult = ui::kResultClosed;
    terminating = true;
  }

  void Script(const std::vector<Step> &more) { steps.insert(steps.end(), more.begin(), more.end()); }

  ui::RunSettings *settings = nullptr;
  std::deque<Step> steps;
  std::map<ui::OrderEdit, std::string> texts;
  std::map<ui::OrderBox, bool> boxes;
  std::vector<std::string> pageTexts;
  std::string previousCaption;
  int modalResult = ui::kResultNone;
  bool terminating = false;
  bool timer = false;
  int displayRefreshes = 0;

private:
  Trace &trace_;
};

// What the scripted engines saw.
struct EngineLog {
  bool openAnswer = true;
  int ordersPerPass = 0;
  std::vector<int> passTimes;  // virtual clock at the start of each pass
  int processed = 0;           // orders done in all passes
  struct OpenCall {
    uint8_t kind;
    std::string source;
    bool isText;
    std::string defaultShipment;
  };
  std::vector<OpenCall> opens;
  struct RunCall {
    bool isListFile;
    std::string source;
    std::string defaultShipment;
  };
  std::vector<RunCall> runs;
  ui::EngineOptions options;  // as set on the last engine when its pass or run began
};

class ScriptedOrderEngine : public ui::OrderEngine {
public:
  ScriptedOrderEngine(ui::RunCounters c, EngineLog &log, Trace &trace, ScriptedUI &ui)
      : c_(c), log_(log), trace_(trace), ui_(ui) {}
  bool Open(uint8_t kind, const std::string &source, bool isText, const std::string &defaultShipment) override {
    trace_.Add("Open");
    log_.opens.push_back({kind, source, isText, defaultShipment});
    return log_.openAnswer;
  }
  void ProcessOrders() override {
    trace_.Add("Pass");
    log_.passTimes.push_back(ui_.clockMs);
    log_.options = Options;
    *c_.StopRequested = 0;
    for (int i = 0; i < log_.ordersPerPass && *c_.StopRequested == 0; ++i) {
      ++*c_.Processed;
      ++log_.processed;
      ui_.SleepMs(10);
      platform::UI().ProcessEvents();
    }
  }

private:
  ui::RunCounters c_;
  EngineLog &log_;
  Trace &trace_;
  ScriptedUI &ui_;
};

class ScriptedMailListEngine : public ui::MailListEngine {
public:
  ScriptedMailListEngine(EngineLog &log, Trace &trace) : log_(log), trace_(trace) {}
  void Run(bool isListFile, const std::string &source, const std::string &defaultShipment) override {
    trace_.Add("MailRun");
    log_.options = Options;
    log_.runs.push_back({isListFile, source, defaultShipment});
  }

private:
  EngineLog &log_;
  Trace &trace_;
};

inline ui::EngineFactory ScriptedEngines(EngineLog &log, Trace &trace, ScriptedUI &ui) {
  ui::EngineFactory f;
  f.CreateOrder = [&](ui::RunCounters c) { return std::make_unique<ScriptedOrderEngine>(c, log, trace, ui); };
  f.CreateMailList = [&](ui::RunCounters) { return std::make_unique<ScriptedMailListEngine>(log, trace); };
  return f;
}

}  // namespace uitest
