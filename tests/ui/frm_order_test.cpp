// The order form's pages, option boxes, buttons and counters, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dialog_seam.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "ui/frm_order.h"

namespace {

using ui::BoolSetting;
using ui::StringSetting;
using uitest::WhenShown;

// Answers the release-date question as told and counts the questions.
struct ScriptedDialogs : platform::DialogInterface {
  // Installs itself through SetDialogs and keeps the interface that was there; the destructor puts
  // that one back. Instances must therefore end in the reverse order of their creation, which
  // block scope gives.
  ScriptedDialogs() { previous = platform::SetDialogs(this); }
  ~ScriptedDialogs() override { platform::SetDialogs(previous); }
  int AskSuspendRelease() override {
    ++asked;
    return answer;
  }
  // The order form tests need no service date, so this answers 0, the value ui::PickServiceDate
  // also gives for a cancelled dialog.
  TDateTime PickServiceDate(int, std::string_view, std::string_view) override { return 0; }
  // 6 stands for an accepted release date and 2 for a declined one, the same values
  // ui::AskSuspendRelease returns for Yes and for closing its dialog.
  int answer = 6;
  int asked = 0;
  platform::DialogInterface *previous;
};

class OrderForm : public ::testing::Test {
protected:
  // Qt cannot build a widget before the application object exists, so this comes ahead of any form
  // a test creates.
  void SetUp() override { uitest::App(); }
  // Shows a modal page, runs look while it is shown, then presses the button.
  uint8_t ShowPage(TfrmOrder &form, uint8_t page, uint8_t kind, bool isText, std::function<void()> look = nullptr,
                   QPushButton *TfrmOrder::*button = &TfrmOrder::cmdNext) {
    // Arranged before the page opens, because ShowPage on pages 0 to 2 returns only after a button
    // has ended the page. Page 3 returns at once, so tests call form.ShowPage for it directly
    // instead of this helper.
    WhenShown([&form, look, button] {
      if (look) look();
      (form.*button)->click();
    });
    return form.ShowPage("text", page, kind, isText);
  }
  // gtest builds a new fixture for each test, so changes here do not reach other tests. The passes
  // of a loop inside one test do share it, so each pass sets again what the previous one changed.
  ui::MemoryRunSettings settings;
};

TEST_F(OrderForm, CaptionAndBoxesFollowTheEdition) {
  struct Case {
    int mode;
    bool totalWeight;
    const char *caption;
    bool suspendShown, totalWeightShown;
  };
  const Case cases[] = {{0, false, "Tramble Order Processor, KQ version", false, false},
                        {1, true, "Tramble Order Processor, KW version", true, true},
                        {2, false, "Tramble Order Processor", true, false}};
  for (const Case &c : cases) {
    // Mode and total weight are set before the form is built, and no page is shown in this test:
    // the caption and the two boxes are checked as construction leaves them.
    settings.mode = c.mode;
    settings.bools[BoolSetting::KelvadraTotalWeight] = c.totalWeight;
    TfrmOrder form(settings, "/nowhere");
    EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
    // The form is never shown here, so isVisible would be false for its children whatever the
    // edition. isHidden tells whether the box itself was hidden.
    EXPECT_EQ(!form.chkSuspend->isHidden(), c.suspendShown) << c.mode;
    EXPECT_EQ(!form.chkTotalWeight->isHidden(), c.totalWeightShown) << c.mode;
  }
}

// What a page shows, as one line: panels shown, groups enabled, button captions.
std::string PageState(TfrmOrder &f) {
  // isVisibleTo ignores whether the form itself is on screen and asks whether the widget would
  // appear with it; a shown child of a hidden panel still counts as 0.
  auto shown = [&](QWidget *w) { return w->isVisibleTo(&f) ? "1" : "0"; };
  // isEnabled takes the parents into account, so a box inside a disabled panel reads 0 even if the
  // box was never disabled itself.
  auto on = [](QWidget *w) { return w->isEnabled() ? "1" : "0"; };
  std::string s;
  s += std::string("def") + shown(f.panDefaultShipment) + " trk" + shown(f.panTrackOut) + " bas" +
       shown(f.panBasicOptions) + " opt" + shown(f.panOptions) + " sta" + shown(f.panStatus);
  s += std::string(" src") + on(f.txtSource) + on(f.cmdFindSource) + " trkon" + on(f.chkTrackOut) + on(f.txtTrackOut);
  // The digits follow the order of the calls: "opton1110" means AutoPrint, SaveErrors and Suspend
  // can be used and TotalWeight cannot.
  s += std::string(" opton") + on(f.chkAutoPrint) + on(f.chkSaveErrors) + on(f.chkSuspend) + on(f.chkTotalWeight) +
       " basicon" + on(f.chkMailListSrvLvl);
  s += " [" + f.lblSource->text().toStdString() + "] [" + f.cmdPrevious->text().toStdString() + "] [" +
       f.cmdNext->text().toStdString() + "] next" + shown(f.cmdNext) + " exit" + shown(f.cmdExit);
  return s;
}

TEST_F(OrderForm, PageTable) {
  struct Case {
    uint8_t page, kind;
    bool isText;
    const char *state;
  };
  // Source fields are enabled on page 0 and track-out fields on page 1. Kind 3 never shows the
  // default shipment panel, and kind 1 is the one that shows the basic options; on page 2 kind 2
  // has them enabled but hidden (bas0, basicon1). The label is "Map Name:" where isText is false;
  // with text it is "Mail List Name:" for kind 1 and "Path Name:" for kinds 2 and 3.
  const Case cases[] = {
      {0, 1, true, "def1 trk0 bas0 opt0 sta0 src11 trkon00 opton0000 basicon0 [Mail List Name:] [<< &Previous] [&Next >>] next1 exit1"},
      {0, 2, false, "def1 trk0 bas0 opt0 sta0 src11 trkon00 opton0000 basicon0 [Map Name:] [<< &Previous] [&Next >>] next1 exit1"},
      {0, 3, true, "def0 trk0 bas0 opt0 sta0 src11 trkon00 opton0000 basicon0 [Path Name:] [<< &Previous] [&Next >>] next1 exit1"},
      {1, 3, true, "def0 trk1 bas0 opt0 sta0 src00 trkon11 opton0000 basicon0 [Path Name:] [<< &Previous] [&Next >>] next1 exit1"},
      {2, 1, true, "def1 trk1 bas1 opt1 sta0 src00 trkon00 opton1110 basicon1 [Mail List Name:] [<< &Previous] [&Start >>] next1 exit1"},
      {2, 2, true, "def1 trk1 bas0 opt1 sta0 src00 trkon00 opton1111 basicon1 [Path Name:] [<< &Previous] [&Start >>] next1 exit1"},
      {3, 1, true, "def1 trk1 bas1 opt1 sta1 src00 trkon00 opton0000 basicon0 [Mail List Name:] [<< &Stop] [&Start >>] next0 exit0"},
      {3, 3, false, "def0 trk1 bas0 opt1 sta1 src00 trkon00 opton0000 basicon0 [Map Name:] [<< &Stop] [&Start >>] next0 exit0"},
  };
  // All rows run in mode 1, in which the Suspend box is shown.
  settings.mode = 1;
  settings.bools[BoolSetting::AutoPrint] = false;  // leaves Suspend out of the way
  for (const Case &c : cases) {
    TfrmOrder form(settings, "/nowhere");
    // The pages before it, as the driver shows them.
    for (uint8_t p = 0; p < c.page && p < 3; ++p) ShowPage(form, p, c.kind, c.isText);
    std::string state;
    // The running page does not wait for a button: it answers kAnswerExit at once, leaves
    // ModalResult at none and stays up, so its state can be read after the call.
    if (c.page == 3) {
      EXPECT_EQ(form.ShowPage("running", 3, c.kind, c.isText), ui::kAnswerExit);
      EXPECT_EQ(form.ModalResult(), ui::kResultNone);
      state = PageState(form);
    } else {
      // A modal page has to be read from inside look, while it is up; by the time ShowPage
      // returns, Next has already ended it.
      EXPECT_EQ(ShowPage(form, c.page, c.kind, c.isText, [&] { state = PageState(form); }), ui::kAnswerNext);
    }
    EXPECT_EQ(state, c.state) << "page " << int(c.page) << " kind " << int(c.kind);
  }
}

TEST_F(OrderForm, ValuesLoadedByThePages) {
  const TempDir dir;
  settings.strings[StringSetting::ImportPath] = "/imports";
  settings.strings[StringSetting::TrackOutPath] = "/track";
  settings.bools[BoolSetting::TrackOut] = false;
  // The form gets the temporary folder as its own, which is where it looks for ORDERIN.MAP below.
  TfrmOrder form(settings, dir.path());
  // Text left in both fields beforehand shows that the page for a mailing list empties them,
  // rather than merely finding them empty.
  form.txtSource->setText("typed");
  form.txtDefaultShipment->setText("old.SHP");
  ShowPage(form, 0, 1, true);
  EXPECT_EQ(form.txtSource->text(), "");
  EXPECT_EQ(form.txtDefaultShipment->text(), "");
  ShowPage(form, 0, 2, true);
  EXPECT_EQ(form.txtSource->text(), "/imports");
  ShowPage(form, 0, 3, false);  // no ORDERIN.MAP: the text stays
  EXPECT_EQ(form.txtSource->text(), "/imports");
  // The same page is shown twice, without and with the file. Once ORDERIN.MAP exists, it replaces
  // "/imports" by the folder, a backslash and the name, so the comparison needs HostPath and not
  // the "/" operator.
  dir.Write("ORDERIN.MAP", "x");
  ShowPage(form, 0, 3, false);
  EXPECT_EQ(form.txtSource->text().toStdString(), dir.HostPath("ORDERIN.MAP"));
  ShowPage(form, 1, 3, false);
  EXPECT_FALSE(form.chkTrackOut->isChecked());
  EXPECT_EQ(form.txtTrackOut->text(), "/track");
}

TEST_F(OrderForm, OptionsPageLoadsSettingsAndOverwriteFollowsAutoPrint) {
  settings.mode = 1;
  settings.bools[BoolSetting::UseMailListSrvLvl] = true;
  settings.bools[BoolSetting::OverwriteOrder] = true;
  for (bool autoPrint : {true, false}) {
    settings.bools[BoolSetting::AutoPrint] = autoPrint;
    TfrmOrder form(settings, "/nowhere");
    ScriptedDialogs dialogs;
    form.chkSuspend->setChecked(true);  // from an earlier run
    // Starts as the wrong answer: if look never ran, the comparison after the page would fail
    // instead of passing by chance.
    bool overwriteEnabled = !autoPrint;
    // Read while the page is up, before Next ends it. With AutoPrint on, Overwrite keeps its tick
    // but cannot be changed; with AutoPrint off it can.
    ShowPage(form, 2, 1, true, [&] { overwriteEnabled = form.chkOverwrite->isEnabled(); });
    EXPECT_TRUE(form.chkMailListSrvLvl->isChecked());
    EXPECT_FALSE(form.chkMailListBillOpt->isChecked());
    EXPECT_EQ(form.chkAutoPrint->isChecked(), autoPrint);
    EXPECT_TRUE(form.chkOverwrite->isChecked());
    EXPECT_EQ(overwriteEnabled, !autoPrint);
    // The options page clears a tick left in Suspend. AutoPrint must then be usable again, since a
    // ticked Suspend locks it, as PrintToSuspendAsksTheReleaseDate shows.
    EXPECT_FALSE(form.chkSuspend->isChecked());
    EXPECT_TRUE(form.chkAutoPrint->isEnabled());
    // The setting is still true, yet with kind 2 the same page leaves the box unticked, on a form
    // where kind 1 had just ticked it.
    ShowPage(form, 2, 2, true);
    EXPECT_FALSE(form.chkMailListSrvLvl->isChecked());  // only the basic level loads them
  }
}

TEST_F(OrderForm, PrintToSuspendAsksTheReleaseDate) {
  settings.mode = 1;
  // AutoPrint starts off, so finding it ticked afterwards proves that the click on Suspend turned
  // it on.
  settings.bools[BoolSetting::AutoPrint] = false;
  for (int answer : {6, 2}) {
    TfrmOrder form(settings, "/nowhere");
    ScriptedDialogs dialogs;
    dialogs.answer = answer;
    // click() acts like a user's press and emits clicked, which setChecked does not.
    ShowPage(form, 2, 3, true, [&] { form.chkSuspend->click(); });
    // With answer 6, Suspend stays ticked and AutoPrint is ticked and locked. With answer 2,
    // Suspend loses its tick and AutoPrint can be changed again, but it remains ticked and
    // Overwrite stays disabled.
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_TRUE(form.chkAutoPrint->isChecked());
    EXPECT_FALSE(form.chkOverwrite->isEnabled());
    EXPECT_EQ(form.chkSuspend->isChecked(), answer == 6);
    EXPECT_EQ(form.chkAutoPrint->isEnabled(), answer != 6);
    // Use Total Weights has no click behaviour of its own.
    form.chkTotalWeight->click();
    // The count is still 1 and Suspend is unchanged, so the click on TotalWeight neither asked
    // again nor undid the answer.
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(form.chkSuspend->isChecked(), answer == 6);
  }
}

TEST_F(OrderForm, ButtonsAndClosing) {
  struct Case {
    QPushButton *TfrmOrder::*button;
    uint8_t answer;
    int result;
    int stop;
  };
  // Exit and closing the window give the same page answer; the modal result tells them apart, 3
  // against 2. Previous is the one row that also raises StopRequested.
  const Case cases[] = {{&TfrmOrder::cmdNext, ui::kAnswerNext, 6, 0},
                        {&TfrmOrder::cmdPrevious, ui::kAnswerPrevious, 7, 1},
                        {&TfrmOrder::cmdExit, ui::kAnswerExit, 3, 0},
                        {&TfrmOrder::cmdHelp, ui::kAnswerExit, 2, 0}};  // Help does nothing; then closed
  for (const Case &c : cases) {
    TfrmOrder form(settings, "/nowhere");
    WhenShown([&] {
      (form.*c.button)->click();
      // Help leaves the page open, and without this close ShowPage would never return. The other
      // three buttons have already ended the page, so for them nothing happens here.
      if (form.isVisible()) form.close();
    });
    EXPECT_EQ(form.ShowPage("text", 1, 3, true), c.answer);
    EXPECT_EQ(form.ModalResult(), c.result);
    EXPECT_EQ(form.StopRequested, c.stop);
  }
}

TEST_F(OrderForm, StopOnTheRunningPageAndClosingTheWindow) {
  TfrmOrder form(settings, "/nowhere");
  // The running page returns straight away, so the test can click and close directly, with no
  // WhenShown around it.
  form.ShowPage("running", 3, 3, true);
  form.cmdPrevious->click();
  EXPECT_EQ(form.ModalResult(), ui::kResultPrevious);
  EXPECT_EQ(form.StopRequested, 1);
  EXPECT_FALSE(form.Terminating());

  form.ShowPage("running", 3, 3, true);
  int closedCalls = 0;
  form.OnClosed = [&] { ++closedCalls; };
  // Previous left this at 1. It is put back to 0 so that the check below can tell whether closing
  // the window raises it.
  form.StopRequested = 0;
  form.close();
  EXPECT_EQ(form.ModalResult(), ui::kResultClosed);
  EXPECT_EQ(form.StopRequested, 0);  // the pass under way runs to its end
  EXPECT_TRUE(form.Terminating());
  EXPECT_EQ(closedCalls, 1);
  // The program is ending: the options page answers exit at once.
  EXPECT_EQ(form.ShowPage("options", 2, 3, true), ui::kAnswerExit);
}

// Finds the button among the children of Qt's own widget dialog. The answer is null without a
// button box or without an Open button in it, which DialogState checks for.
QPushButton *OpenButton(QFileDialog *dlg) {
  auto *buttons = dlg->findChild<QDialogButtonBox *>();
  return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

// What the open dialog shows when it opens: its title, the file name in its
// name box and whether Open can be pressed.
std::string DialogState(QFileDialog *dlg) {
  // "fileNameEdit" is the object name Qt gives the name box inside its file dialog; it is not set
  // by this program.
  auto *name = dlg->findChild<QLineEdit *>("fileNameEdit");
  // A missing part becomes a text that matches no expected state, so the comparison fails with a
  // readable message instead of a null pointer being used.
  if (!name || !OpenButton(dlg)) return "no name box or Open button";
  return dlg->windowTitle().toStdString() + " [" + name->text().toStdString() + "] open" +
         (OpenButton(dlg)->isEnabled() ? "1" : "0");
}

TEST_F(OrderForm, FileDialogsOpenWithTheirOwnFileNameAfterTheDefaultShipmentWasChosen) {
  struct Case {
    uint8_t page, kind;
    bool isText;
    QPushButton *TfrmOrder::*button;
    const char *state;
  };
  // The name box must not carry over DEFAULT.SHP from the earlier choice. Four of the dialogs open
  // with an empty name and Open disabled; the import path one proposes ORDER.TXT, which exists in
  // the folder, so Open can be pressed.
  const Case cases[] = {
      {0, 1, false, &TfrmOrder::cmdFindSource, "Open a Mapping File ... [] open0"},
      {0, 1, true, &TfrmOrder::cmdFindSource, "Open Mailing List ... [] open0"},
      {0, 2, false, &TfrmOrder::cmdFindSource, "Open a Mapping File ... [] open0"},
      {0, 2, true, &TfrmOrder::cmdFindSource, "Select Import File Path ... [ORDER.TXT] open1"},
      {1, 1, true, &TfrmOrder::cmdTrackOut, "Select a TrackOut File ... [] open0"},
  };
  const TempDir dir;
  dir.Write("DEFAULT.SHP", "x");
  dir.Write("ORDER.TXT", "x");
  for (const Case &c : cases) {
    TfrmOrder form(settings, dir.path());
    std::string defaultShipment, state;
    // Two waits are nested: the outer one runs once the page is up, and the inner one is arranged
    // before the click, because the click does not return until the file dialog has been answered.
    // After that ShowPage's helper presses Next.
    ShowPage(form, 0, c.kind, c.isText, [&] {
      WhenShown([&] {
        defaultShipment = DialogState(form.dlgOpen);
        // All the find buttons share dlgOpen, so this choice is what the dialog would still hold
        // when the next button opens it.
        form.dlgOpen->selectFile(QString::fromStdString(dir.path() + "/DEFAULT.SHP"));
        OpenButton(form.dlgOpen)->click();
      });
      form.cmdFindDefaultShipment->click();
    });
    // Asserted, not expected: unless the default shipment was really chosen, the second half would
    // prove nothing. "Default" is not the name of a file in the folder, where DEFAULT.SHP lies,
    // and goes with open0.
    ASSERT_EQ(defaultShipment, "Open Default Shipping Data ... [Default] open0");
    ASSERT_EQ(form.txtDefaultShipment->text().toStdString(), dir.path() + "/DEFAULT.SHP");
    ShowPage(form, c.page, c.kind, c.isText, [&] {
      WhenShown([&] {
        state = DialogState(form.dlgOpen);
        // Rejecting returns control to the button's handler, so the page can go on to its Next
        // click.
        form.dlgOpen->reject();
      });
      (form.*c.button)->click();
    });
    EXPECT_EQ(state, c.state) << "page " << int(c.page) << " kind " << int(c.kind) << " text " << c.isText;
  }
}

TEST_F(OrderForm, EveryPageIsCentredOnTheScreen) {
  TfrmOrder form(settings, "/nowhere");
  for (uint8_t page : {0, 1, 2, 3}) {
    QRect frame, screen;
    auto look = [&] {
      frame = form.frameGeometry();
      screen = form.screen()->availableGeometry();
    };
    // Page 3 returns while still shown, so it is measured after the call; the modal pages are
    // measured from inside.
    if (page == 3) {
      form.ShowPage("running", 3, 1, true);
      look();
    } else {
      ShowPage(form, page, 1, true, look);
    }
    SCOPED_TRACE(testing::Message() << "page " << int(page) << " frame " << frame.x() << "," << frame.y() << " "
                                    << frame.width() << "x" << frame.height());
    // A frame larger than the screen could still share its centre, so containment is checked
    // first.
    ASSERT_TRUE(screen.contains(frame));
    // QRect::center gives whole pixels, so a correctly centred frame can be one off: on a screen
    // 800 wide the centre is 399, and a frame 401 wide placed at 200 has its centre at 400.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
  }
}

TEST_F(OrderForm, CounterDisplay) {
  TfrmOrder form(settings, "/nowhere");
  form.Processed = 12;
  form.Errors = -3;
  form.lblErrors->setText("junk");
  // Counters are plain fields that the labels do not follow by themselves. This call copies them,
  // replaces whatever text was there and keeps the minus sign.
  form.UpdateDisplay();
  EXPECT_EQ(form.lblProcessed->text(), "12");
  EXPECT_EQ(form.lblErrors->text(), "-3");
  // Refreshes are 200 ms apart, but the timer stands still until SetDisplayTimer(true).
  EXPECT_EQ(form.tmrUpdateDisplay->interval(), 200);
  EXPECT_FALSE(form.tmrUpdateDisplay->isActive());
  form.SetDisplayTimer(true);
  EXPECT_TRUE(form.tmrUpdateDisplay->isActive());
  form.SetDisplayTimer(false);
}

TEST_F(OrderForm, EveryComponentHasItsName) {
  TfrmOrder form(settings, "/nowhere");
  EXPECT_EQ(form.objectName(), "frmOrder");
  // The list is looked up as QObject because the timer is not a widget. findChild searches all
  // levels, so controls inside the panels are found too.
  for (const char *name : {"lblWizard", "lblSource", "txtSource", "cmdFindSource", "panDefaultShipment",
                           "lblDefaultShipment", "txtDefaultShipment", "cmdFindDefaultShipment", "panTrackOut",
                           "chkTrackOut", "lblTrackOut", "txtTrackOut", "cmdTrackOut", "panBasicOptions",
                           "chkMailListSrvLvl", "chkMailListBillOpt", "chkMailListRefOpt", "panOptions",
                           "chkAutoPrint", "chkSaveErrors", "chkSuspend", "chkOverwrite", "chkTotalWeight",
                           "panStatus", "lblPro", "lblErr", "lblProcessed", "lblErrors", "cmdPrevious", "cmdExit",
                           "cmdHelp", "cmdNext", "dlgOpen", "tmrUpdateDisplay"})
    EXPECT_NE(form.findChild<QObject *>(name), nullptr) << name;
}

}  // namespace
