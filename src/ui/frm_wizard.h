#pragma once
// The wizard's multiple-choice question form.
#include <QDialog>

#include "ui/pages.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QFrame;

class TfrmWizard : public QDialog, public ui::WizardPages {
  Q_OBJECT
public:
  explicit TfrmWizard(QWidget *parent = nullptr);

  uint8_t Ask(const std::string &question, const std::vector<std::string> &choices,
              const std::vector<std::string> &descriptions, bool hidePrevious, bool hideNext,
              int &chosen) override;

  // Answers exit at once from now on (the program is ending).
  void SetTerminating();

  QLabel *lblWizard;
  QFrame *panWizardChoice;
  QRadioButton *radChoice[4];
  QLabel *lblChoice[4];
  QFrame *panWizardListSelect;
  QListWidget *lbxChoice;
  QPushButton *cmdPrevious;
  QPushButton *cmdExit;
  QPushButton *cmdHelp;
  QPushButton *cmdNext;

public slots:
  void reject() override;  // closing the window

private:
  void radChoiceClick();
  bool terminating_ = false;
};
