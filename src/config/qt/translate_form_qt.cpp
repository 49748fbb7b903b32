/*
 * Puts translated texts into a live form by walking its named children and writing back what a
 * TFormTranslation returns for each. TranslateForm opens the translation and handles the window
 * title, EntryFor picks a row of kClasses for each child, and TranslateComponent works through
 * that row's properties. Single texts are read by GetText and written by SetText only when they
 * differ, while lists are replaced whole by SetLines. A page of a tab widget needs its own path,
 * since its caption is held by the tab widget and not by the page.
 */
#include "config/qt/translate_form_qt.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "config/qt/wrap_check_box.h"
#include "config/translate_form.h"

namespace {

// Caption, Hint and Text are single strings handled by GetText and SetText; Items, Tabs and Lines
// are lists handled by SetLines.
enum class Prop { Caption, Hint, Text, Items, Tabs, Lines };

// The result is passed to the translator as the property's name, so a changed spelling here
// changes what is looked up.
const char *PropName(Prop p) {
  switch (p) {
    case Prop::Caption: return "Caption";
    case Prop::Hint: return "Hint";
    case Prop::Text: return "Text";
    case Prop::Items: return "Items";
    case Prop::Tabs: return "Tabs";
    case Prop::Lines: return "Lines";
  }
  return "";
}

// The tab widget whose page this widget is, if any.
QTabWidget *TabPageOwner(const QObject *o) {
  auto *w = qobject_cast<const QWidget *>(o);
  if (!w || !w->parentWidget()) return nullptr;
  // QTabWidget keeps its pages in an inner stacked widget, so the owner is the grandparent. The
  // indexOf test below rules out other widgets at the same depth, such as buttons inside the tab
  // bar.
  auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget());
  return tabs && tabs->indexOf(const_cast<QWidget *>(w)) >= 0 ? tabs : nullptr;
}

// An initializer_list does not own its elements. They stay valid here because kClasses has static
// storage; an entry built in a function and kept longer would dangle.
struct ClassEntry {
  const char *className;  // nullptr: a page of a tab widget
  std::initializer_list<Prop> props;
};

// The Qt counterparts of the controls the translator knows, in the order they
// are tried: the first entry a component's class is or derives from wins.
const ClassEntry kClasses[] = {
    {"QLabel", {Prop::Caption, Prop::Hint}},
    {"QLineEdit", {Prop::Hint, Prop::Text}},
    {"QPushButton", {Prop::Caption, Prop::Hint}},
    {"QToolButton", {Prop::Caption, Prop::Hint}},
    {"QCheckBox", {Prop::Caption, Prop::Hint}},
    {"QRadioButton", {Prop::Caption, Prop::Hint}},
    {"QAction", {Prop::Caption, Prop::Hint}},
    {"QTableWidget", {Prop::Hint}},
    {"QGroupBox", {Prop::Caption, Prop::Hint}},
    {"QComboBox", {Prop::Hint, Prop::Text, Prop::Items}},
    {"QListWidget", {Prop::Hint, Prop::Items}},
    {"QTabBar", {Prop::Hint, Prop::Tabs}},
    {nullptr, {Prop::Caption, Prop::Hint}},
    {"QTabWidget", {Prop::Hint}},
    {"QTreeView", {Prop::Hint}},
    {"QPlainTextEdit", {Prop::Hint, Prop::Lines}},
    {"TWrapCheckBox", {Prop::Caption, Prop::Hint}},
    {"QFrame", {Prop::Hint}},
};

// Table order matters because a control can fit several rows: QLabel derives from QFrame, so the
// QFrame row must come after it. A tab page that is a QGroupBox is likewise taken as a group box,
// and a plain QWidget page reaches the nullptr row.
const ClassEntry *EntryFor(const QObject *o) {
  for (const ClassEntry &e : kClasses) {
    // inherits() compares meta-object names, so a class is found by its own name only if it is
    // declared with Q_OBJECT.
    if (e.className ? o->inherits(e.className) : TabPageOwner(o) != nullptr) return &e;
  }
  return nullptr;
}

QString GetText(QObject *o, Prop p) {
  if (p == Prop::Hint) {
    if (auto *a = qobject_cast<QAction *>(o)) return a->toolTip();
    // The unchecked cast relies on every class in kClasses other than QAction being a widget; a
    // row for another kind of QObject would need its own branch here and in SetText.
    return static_cast<QWidget *>(o)->toolTip();
  }
  if (p == Prop::Caption) {
    // TWrapCheckBox is a plain QWidget and not a QAbstractButton, so the button branch would not
    // find it.
    if (auto *w = qobject_cast<TWrapCheckBox *>(o)) return w->Caption();
    if (auto *l = qobject_cast<QLabel *>(o)) return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(o)) return b->text();
    if (auto *a = qobject_cast<QAction *>(o)) return a->text();
    if (auto *g = qobject_cast<QGroupBox *>(o)) return g->title();
    if (QTabWidget *t = TabPageOwner(o)) return t->tabText(t->indexOf(static_cast<QWidget *>(o)));
  }
  if (p == Prop::Text) {
    if (auto *e = qobject_cast<QLineEdit *>(o)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(o)) return c->currentText();
  }
  return QString();
}

// Tests the classes in the same order as GetText, so a text is written to the place it was read
// from.
void SetText(QObject *o, Prop p, const QString &text) {
  if (p == Prop::Hint) {
    if (auto *a = qobject_cast<QAction *>(o))
      a->setToolTip(text);
    else
      static_cast<QWidget *>(o)->setToolTip(text);
    return;
  }
  if (p == Prop::Caption) {
    if (auto *w = qobject_cast<TWrapCheckBox *>(o)) return w->SetCaption(text);
    if (auto *l = qobject_cast<QLabel *>(o)) return l->setText(text);
    if (auto *b = qobject_cast<QAbstractButton *>(o)) return b->setText(text);
    if (auto *a = qobject_cast<QAction *>(o)) return a->setText(text);
    if (auto *g = qobject_cast<QGroupBox *>(o)) return g->setTitle(text);
    if (QTabWidget *t = TabPageOwner(o)) return t->setTabText(t->indexOf(static_cast<QWidget *>(o)), text);
  }
  if (p == Prop::Text) {
    if (auto *e = qobject_cast<QLineEdit *>(o)) return e->setText(text);
    if (auto *c = qobject_cast<QComboBox *>(o)) {
      // On a box that is not editable, setCurrentText can only select an existing item; a text
      // matching none leaves the selection alone.
      if (c->isEditable())
        c->setEditText(text);
      else
        c->setCurrentText(text);
    }
  }
}

// The widget's class decides how the lines are stored. Old entries are discarded first, along with
// any selection or data attached to them.
void SetLines(QObject *o, Prop p, const std::vector<std::string> &lines) {
  QStringList list;
  for (const std::string &line : lines) list << QString::fromStdString(line);
  if (auto *c = qobject_cast<QComboBox *>(o)) {
    c->clear();
    c->addItems(list);
  } else if (auto *l = qobject_cast<QListWidget *>(o)) {
    l->clear();
    l->addItems(list);
  } else if (auto *t = qobject_cast<QTabBar *>(o)) {
    while (t->count() > 0) t->removeTab(t->count() - 1);
    for (const QString &s : list) t->addTab(s);
  } else if (auto *m = qobject_cast<QPlainTextEdit *>(o)) {
    m->setPlainText(list.join('\n'));
  }
}

void TranslateComponent(TFormTranslation &tr, QObject *o, const ClassEntry &entry) {
  std::string name = o->objectName().toStdString();
  for (Prop p : entry.props) {
    if (p == Prop::Items || p == Prop::Tabs || p == Prop::Lines) {
      // An empty optional leaves the control's own list as it is.
      if (auto lines = tr.TranslateList(name, PropName(p))) SetLines(o, p, *lines);
    } else {
      std::string current = GetText(o, p).toStdString();
      std::string text = tr.TranslateProperty(name, PropName(p), current);
      // Skipping equal texts avoids needless change signals and relayouts.
      if (text != current) SetText(o, p, QString::fromStdString(text));
    }
  }
}

}  // namespace

void TranslateForm(std::string_view language, QWidget *form, std::string_view directory) {
  if (!form) return;
  std::string formName = form->objectName().toStdString();
  TFormTranslation tr(language, formName, directory);
  if (!tr.IsOpen()) return;
  std::string title = form->windowTitle().toStdString();
  std::string caption = tr.TranslateProperty(formName, "Caption", title);
  if (caption != title) form->setWindowTitle(QString::fromStdString(caption));
  // Only components the form's author named; Qt's own inner parts are named
  // "qt_..." or not at all.
  for (QObject *o : form->findChildren<QObject *>()) {
    QString name = o->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    // Named components of a class without a row are left untouched.
    if (const ClassEntry *entry = EntryFor(o)) TranslateComponent(tr, o, *entry);
  }
}
