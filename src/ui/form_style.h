#pragma once
// Small builders the three forms share, so every component gets its object
// name (which the form translator looks up) the same way.
#include <QFont>
#include <QFrame>
#include <QString>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

QFont FormFont();     // the forms' font (MS Sans Serif where installed)
QFont HeadingFont();  // bold Arial, for page texts

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, bool wordWrap = false);
QFrame *MakePanel(QWidget *parent, const QString &name, QFrame::Shadow shadow = QFrame::Plain);
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption);
QCheckBox *MakeCheck(QWidget *parent, const QString &name, const QString &caption);
QLineEdit *MakeEdit(QWidget *parent, const QString &name);

// The wizard forms' button row: Previous at the left, Exit, Help and Next at
// the right.
QHBoxLayout *MakeWizardButtonRow(QPushButton *previous, QPushButton *exit, QPushButton *help, QPushButton *next);

// A disabled edit is silver, an enabled one has the window colour.
void SetEditEnabled(QLineEdit *edit, bool enabled);

}  // namespace ui
