// The wizard's question form, offscreen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "qt_app.h"
#include "ui/frm_wizard.h"

namespace {

using uitest::WhenShown;

enum class Press { Next, Previous, Exit, Close };

// The two numbers count differently: click is one-based so that 0 can mean no click, while chosen
// is the zero-based index Ask hands back. Clicking button 2 therefore expects index 1.
struct AskCase {
  const char *name;
  int choices;
  int click;  // radio button clicked before pressing, 0 none
  Press press;
  uint8_t answer;
  int chosen;
};

// An index comes back only with Next. The Previous, Exit and Close rows also click a choice first,
// yet expect -1, so a checked button alone must not leak out as an answer.
const AskCase kAsks[] = {
    {"NextWithSecondChoice", 2, 2, Press::Next, ui::kAnswerNext, 1},
    {"NextWithFirstOfThree", 3, 1, Press::Next, ui::kAnswerNext, 0},
    {"NextWithFourthAnswersThree", 4, 4, Press::Next, ui::kAnswerNext, 3},
    {"PreviousAnswersMinusOne", 2, 1, Press::Previous, ui::kAnswerPrevious, -1},
    {"ExitButton", 3, 2, Press::Exit, ui::kAnswerExit, -1},
    {"ClosingTheWindowIsExit", 2, 1, Press::Close, ui::kAnswerExit, -1},
};

class WizardAsk : public ::testing::TestWithParam<AskCase> {
protected:
  // Qt widgets need a living QApplication, so it is made before the test body constructs the form.
  void SetUp() override { uitest::App(); }
};

std::vector<std::string> Numbered(const char *prefix, int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

TEST_P(WizardAsk, AnswersAndIndex) {
  const AskCase &c = GetParam();
  TfrmWizard form;
  // Both flags start at the opposite of what the rows expect, so a callback that never ran fails
  // the test.
  bool nextEnabledBefore = true, nextEnabledAfter = false;
  // Queued before Ask because Ask blocks until a button or the close ends it. The locals captured
  // by reference outlive that call.
  WhenShown([&] {
    nextEnabledBefore = form.cmdNext->isEnabled();
    if (c.click) form.radChoice[c.click - 1]->click();
    nextEnabledAfter = form.cmdNext->isEnabled();
    switch (c.press) {
      case Press::Next: form.cmdNext->click(); break;
      case Press::Previous: form.cmdPrevious->click(); break;
      case Press::Exit: form.cmdExit->click(); break;
      case Press::Close: form.close(); break;
    }
  });
  // 99 is neither a valid index nor -1, so a match shows that Ask wrote the result.
  int chosen = 99;
  uint8_t answer = form.Ask("Question?", Numbered("choice ", c.choices), Numbered("about ", c.choices), false, false,
                            chosen);
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(chosen, c.chosen);
  EXPECT_FALSE(nextEnabledBefore);
  EXPECT_EQ(nextEnabledAfter, c.click != 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardAsk, ::testing::ValuesIn(kAsks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Wizard, TwoChoicesHideTheRestAndEachQuestionStartsUnchecked) {
  uitest::App();
  TfrmWizard form;
  EXPECT_EQ(form.objectName(), "frmWizard");
  EXPECT_EQ(form.windowTitle(), "Tramble Data Processing Wizard ...");
  int chosen = 0;
  // The first question leaves the fourth button checked and all four labels filled, which gives
  // the second one something to clear.
  WhenShown([&] {
    form.radChoice[3]->click();
    form.cmdNext->click();
  });
  form.Ask("Q1", Numbered("c", 4), Numbered("d", 4), false, false, chosen);
  bool checkedAtStart = true;
  bool visible[4] = {};
  QString labels[4];
  bool previousShown = true, nextShown = false, listShown = true;
  WhenShown([&] {
    // Reset here, then or-ed over all four buttons, so a single one still checked turns it true
    // again.
    checkedAtStart = false;
    for (int i = 0; i < 4; ++i) {
      checkedAtStart = checkedAtStart || form.radChoice[i]->isChecked();
      visible[i] = form.radChoice[i]->isVisible();
      labels[i] = form.lblChoice[i]->text();
    }
    previousShown = form.cmdPrevious->isVisible();
    nextShown = form.cmdNext->isVisible();
    listShown = form.panWizardListSelect->isVisible();
    form.close();
  });
  // The fourth argument hides Previous and the fifth, used for Q3, hides Next.
  form.Ask("Q2", {"a", "b"}, {"about a", "about b"}, true, false, chosen);
  EXPECT_FALSE(checkedAtStart);
  EXPECT_TRUE(visible[0] && visible[1]);
  EXPECT_FALSE(visible[2] || visible[3]);
  EXPECT_EQ(labels[1], "about b");
  EXPECT_TRUE(labels[2].isEmpty() && labels[3].isEmpty());
  EXPECT_FALSE(previousShown);
  EXPECT_TRUE(nextShown);
  EXPECT_FALSE(listShown);
  EXPECT_EQ(form.lblWizard->text(), "Q2");

  bool nextHidden = false;
  WhenShown([&] {
    nextHidden = !form.cmdNext->isVisible();
    form.close();
  });
  form.Ask("Q3", {"a"}, {"x"}, false, true, chosen);
  EXPECT_TRUE(nextHidden);
}

// No callback is queued, so Ask has to return by itself; a form that was shown would wait here for
// a press.
TEST(Wizard, TerminatingAnswersExitWithoutShowing) {
  uitest::App();
  TfrmWizard form;
  form.SetTerminating();
  int chosen = 0;
  EXPECT_EQ(form.Ask("Q", {"a"}, {"b"}, false, false, chosen), ui::kAnswerExit);
  EXPECT_EQ(chosen, -1);
}

}  // namespace
