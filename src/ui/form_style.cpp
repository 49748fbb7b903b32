/*
 * Builds the widgets and the button row the forms are made of, setting object name, caption and
 * looks in one step. Each widget is created with the parent given, so Qt deletes it with that
 * parent; the button row has no owner until the caller adds it to a layout.
 */
#include "ui/form_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace ui {

QFont FormFont() {
  QFont f("MS Sans Serif");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(9);
  return f;
}

QFont HeadingFont() {
  QFont f("Arial");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(10);
  f.setBold(true);
  return f;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, bool wordWrap) {
  auto *l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->setWordWrap(wordWrap);
  return l;
}

QFrame *MakePanel(QWidget *parent, const QString &name, QFrame::Shadow shadow) {
  auto *p = new QFrame(parent);
  p->setObjectName(name);
  // A plain panel only groups its children and draws no border; with another shadow, such as
  // Sunken, the frame shows.
  p->setFrameShape(shadow == QFrame::Plain ? QFrame::NoFrame : QFrame::StyledPanel);
  p->setFrameShadow(shadow);
  return p;
}

QHBoxLayout *MakeWizardButtonRow(QPushButton *previous, QPushButton *exit, QPushButton *help, QPushButton *next) {
  auto *row = new QHBoxLayout;
  row->addWidget(previous);
  row->addStretch();
  row->addWidget(exit);
  row->addWidget(help);
  row->addWidget(next);
  return row;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Inside a dialog Qt makes push buttons auto-default, and Enter would then press one of them.
  b->setAutoDefault(false);
  return b;
}

QCheckBox *MakeCheck(QWidget *parent, const QString &name, const QString &caption) {
  auto *c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

QLineEdit *MakeEdit(QWidget *parent, const QString &name) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

void SetEditEnabled(QLineEdit *edit, bool enabled) {
  edit->setEnabled(enabled);
  QPalette pal = edit->palette();
  // Only the colours of the Disabled group change, so an enabled edit keeps its own.
  pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
  pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x50, 0x50, 0x50));
  edit->setPalette(pal);
}

}  // namespace ui
