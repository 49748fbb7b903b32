/*
 * Shows one reusable modal dialog that puts a question with up to four choices and turns the way
 * it ended into an answer for the page loop. The constructor makes the Previous, Exit and Next
 * buttons close the dialog with a ui::kResult code. Ask refills the same widgets for each
 * question, waits in exec() and maps the code to a ui::kAnswer value. Once SetTerminating has run,
 * Ask answers exit without showing the dialog.
 */
#include "ui/frm_wizard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/form_style.h"

TfrmWizard::TfrmWizard(QWidget *parent) : QDialog(parent) {
  setObjectName("frmWizard");
  setWindowTitle("Tramble Data Processing Wizard ...");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ui::FormFont());
  setMinimumWidth(520);

  lblWizard = ui::MakeLabel(this, "lblWizard", "", true);
  lblWizard->setFont(ui::HeadingFont());

  panWizardChoice = ui::MakePanel(this, "panWizardChoice", QFrame::Sunken);
  auto *choices = new QVBoxLayout(panWizardChoice);
  for (int i = 0; i < 4; ++i) {
    radChoice[i] = new QRadioButton(panWizardChoice);
    radChoice[i]->setObjectName(QString("radChoice%1").arg(i + 1));
    QFont bold = radChoice[i]->font();
    bold.setBold(true);
    radChoice[i]->setFont(bold);
    lblChoice[i] = ui::MakeLabel(panWizardChoice, QString("lblChoice%1").arg(i + 1), "", true);
    lblChoice[i]->setBuddy(radChoice[i]);
    lblChoice[i]->setContentsMargins(22, 0, 0, 6);
    choices->addWidget(radChoice[i]);
    choices->addWidget(lblChoice[i]);
    // The clicked signal, unlike toggled, is not sent by setChecked(), so clearing the buttons in
    // Ask does not enable Next.
    connect(radChoice[i], &QRadioButton::clicked, this, &TfrmWizard::radChoiceClick);
  }

  panWizardListSelect = ui::MakePanel(this, "panWizardListSelect", QFrame::Sunken);
  lbxChoice = new QListWidget(panWizardListSelect);
  lbxChoice->setObjectName("lbxChoice");
  (new QVBoxLayout(panWizardListSelect))->addWidget(lbxChoice);
  panWizardListSelect->hide();
  connect(lbxChoice, &QListWidget::itemClicked, this, &TfrmWizard::radChoiceClick);

  cmdPrevious = ui::MakeButton(this, "cmdPrevious", "<< &Previous");
  cmdExit = ui::MakeButton(this, "cmdExit", "E&xit");
  cmdHelp = ui::MakeButton(this, "cmdHelp", "&Help");
  cmdNext = ui::MakeButton(this, "cmdNext", "&Next >>");
  // done() hides the dialog and makes the exec() waiting in Ask return this code.
  connect(cmdPrevious, &QPushButton::clicked, this, [this] { done(ui::kResultPrevious); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { done(ui::kResultExit); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { done(ui::kResultNext); });

  auto *buttons = ui::MakeWizardButtonRow(cmdPrevious, cmdExit, cmdHelp, cmdNext);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lblWizard);
  layout->addWidget(panWizardChoice);
  layout->addWidget(panWizardListSelect);
  layout->addLayout(buttons);
}

void TfrmWizard::radChoiceClick() { cmdNext->setEnabled(true); }

// Replaces QDialog's own result of 0, so Escape and the window's close button end with
// kResultClosed, which Ask turns into exit.
void TfrmWizard::reject() { done(ui::kResultClosed); }

void TfrmWizard::SetTerminating() {
  // Set before the open question is closed, so that a page loop asking again gets exit at once.
  terminating_ = true;
  if (isVisible()) reject();
}

uint8_t TfrmWizard::Ask(const std::string &question, const std::vector<std::string> &choices,
                        const std::vector<std::string> &descriptions, bool hidePrevious, bool hideNext,
                        int &chosen) {
  // Stays -1 on each path except Next, so callers must look at the answer before using it as an
  // index.
  chosen = -1;
  if (terminating_) return ui::kAnswerExit;
  panWizardChoice->show();
  panWizardListSelect->hide();
  lblWizard->setText(QString::fromStdString(question));
  // Unchecking needs the exclusive group switched off, or one box stays checked.
  for (QRadioButton *r : radChoice) r->setAutoExclusive(false);
  for (QRadioButton *r : radChoice) r->setChecked(false);
  for (QRadioButton *r : radChoice) r->setAutoExclusive(true);
  // The four slots are fixed. With two choices, slots 0 and 1 are filled and 2 and 3 hidden;
  // choices past the fourth are not shown, and a missing description leaves an empty label.
  for (size_t i = 0; i < 4; ++i) {
    if (i < choices.size()) {
      radChoice[i]->setText(QString::fromStdString(choices[i]));
      radChoice[i]->show();
      lblChoice[i]->setText(i < descriptions.size() ? QString::fromStdString(descriptions[i]) : QString());
    } else {
      radChoice[i]->hide();
      lblChoice[i]->clear();
    }
  }
  cmdPrevious->setVisible(!hidePrevious);
  cmdNext->setVisible(!hideNext);
  // No choice is checked at this point; radChoiceClick enables the button again.
  cmdNext->setEnabled(false);
  adjustSize();

  const int result = exec();
  if (result == ui::kResultNext) {
    // The last slot is the fallback, so only the first three are tested: the second button checked
    // gives 1, none of the three gives 3. This relies on Next staying disabled until a choice was
    // clicked.
    chosen = 3;
    for (int i = 0; i < 3; ++i)
      if (radChoice[i]->isChecked()) {
        chosen = i;
        break;
      }
    return ui::kAnswerNext;
  }
  // Exit (3), a closed window (2) and any other code count as exit.
  return result == ui::kResultPrevious ? ui::kAnswerPrevious : ui::kAnswerExit;
}
