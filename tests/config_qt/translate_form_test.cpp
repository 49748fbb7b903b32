/*
 * Runs the form translator over a small widget form and compares the result with records in a
 * fixture message table. Each test builds a fresh form with known English texts, calls
 * TranslateForm with a language and a folder, then reads the widgets back. Object names matter
 * throughout, because records are found by a key made of language, form name, component name and
 * property. The key layout has its own test, which needs no widgets and so no application object.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include "config/messages_test_host.h"
#include "config/qt/hilite_string_grid.h"
#include "config/qt/translate_form_qt.h"
#include "config/qt/wrap_check_box.h"
#include "config/translate_form.h"
#include "config_qt/qt_app.h"

namespace {

// The object name is what ties a widget to its records, so each component gets one here. The
// parent owns the new widget.
template <class W>
W *Named(QWidget *parent, const char *name) {
  auto *w = new W(parent);
  w->setObjectName(name);
  return w;
}

// A date-dialog-like form with one component of each kind the fixture names.
struct Form {
  // Held by value: its destructor deletes the widgets parented to it, so the pointers below own
  // nothing.
  QWidget form;
  QLabel *lblTitle, *lblSpare;
  QPushButton *btnOk, *btnCancel;
  QComboBox *cboKind;
  QListWidget *lbxDays;
  QLineEdit *txtNote;
  TWrapCheckBox *chkWrap;
  THiLiteStringGrid *grdDays;
  QCalendarWidget *calDate;
  QTabWidget *tabs;
  QWidget *tabPickup;

  Form() {
    form.setObjectName("frmDate");
    form.setWindowTitle("Pickup Date");
    lblTitle = Named<QLabel>(&form, "lblTitle");
    lblTitle->setText("Choose a date");
    lblSpare = Named<QLabel>(&form, "lblSpare");
    lblSpare->setText("Untouched");
    btnOk = Named<QPushButton>(&form, "btnOk");
    btnOk->setText("&OK");
    btnCancel = Named<QPushButton>(&form, "btnCancel");
    btnCancel->setText("&Cancel");
    cboKind = Named<QComboBox>(&form, "cboKind");
    cboKind->addItems({"One pickup", "Three pickups", "Other"});
    lbxDays = Named<QListWidget>(&form, "lbxDays");
    lbxDays->addItems({"Monday"});
    txtNote = Named<QLineEdit>(&form, "txtNote");
    chkWrap = Named<TWrapCheckBox>(&form, "chkWrap");
    chkWrap->SetCaption("A caption");
    grdDays = Named<THiLiteStringGrid>(&form, "grdDays");
    calDate = Named<QCalendarWidget>(&form, "calDate");
    tabs = Named<QTabWidget>(&form, "tabs");
    // Created without a parent because addTab hands the page to the tab widget, which then owns
    // it.
    tabPickup = Named<QWidget>(nullptr, "tabPickup");
    tabs->addTab(tabPickup, "Pickup");
  }
};

QStringList Items(QComboBox *c) {
  QStringList l;
  for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
  return l;
}

class TranslateFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget, and each test creates its Form
    // after this point.
    EnsureQtApp();
    UseTestDatabase();
  }
  const std::string &Dir() { return FixtureHost("config_messages"); }
};

TEST(FormKeyTest, TrimsAndPadsEachPartWithoutCutting) {
  std::string key = FormKey("FR", " frmDate ", "lblTitle ", "Caption");
  // The parts start at columns 0, 2, 22 and 65 and the key ends at 73, so the widths are 2, 20, 43
  // and 8. "Caption" has 7 letters and gets one trailing blank.
  EXPECT_EQ(key.size(), 73u);
  EXPECT_EQ(key.substr(0, 9), "FRfrmDate");
  EXPECT_EQ(key.substr(22, 8), "lblTitle");
  EXPECT_EQ(key.substr(65), "Caption ");
  std::string longForm(25, 'f');
  // A 25-letter form name overruns its 20 columns and is still kept whole.
  EXPECT_EQ(FormKey("FR", longForm, "c", "p").substr(2, 25), longForm);
}

TEST_F(TranslateFormTest, TranslatesCaptionsHintsTextsAndLists) {
  Form f;
  TranslateForm("FR", &f.form, Dir());
  EXPECT_EQ(f.form.windowTitle(), "Date de ramassage");
  EXPECT_EQ(f.lblTitle->text(), "Choisissez une date");
  EXPECT_EQ(f.lblTitle->toolTip(), "Jour ouvrable seulement");
  // No record: the form's own text stays.
  EXPECT_EQ(f.lblSpare->text(), "Untouched");
  EXPECT_EQ(f.btnOk->text(), "&OK");
  EXPECT_EQ(f.btnCancel->text(), "&Annuler");
  // List properties: exactly the records of the key, in the tag's order.
  EXPECT_EQ(Items(f.cboKind), QStringList({"Ramassage unique", "Trois ramassages"}));
  ASSERT_EQ(f.lbxDays->count(), 2);
  EXPECT_EQ(f.lbxDays->item(0)->text(), "Lundi");
  EXPECT_EQ(f.lbxDays->item(1)->text(), "Mardi");
  EXPECT_EQ(f.txtNote->text(), "Aucune note");
  // The wrapping check box gets its caption through its own setter.
  EXPECT_EQ(f.chkWrap->Caption(), "Une légende assez longue pour passer à la ligne");
  EXPECT_EQ(f.chkWrap->SubLabel->text(), f.chkWrap->Caption());
  EXPECT_EQ(f.grdDays->toolTip(), "Jours proposés");
  EXPECT_EQ(f.tabs->tabText(0), "Ramassage");
  // A class the translator does not know is left alone.
  EXPECT_EQ(f.calDate->toolTip(), "");
}

TEST_F(TranslateFormTest, KeysCarryLanguageAndForm) {
  Form us;
  TranslateForm("US", &us.form, Dir());
  EXPECT_EQ(us.lblTitle->text(), "Pick a date (US)");
  EXPECT_EQ(us.form.windowTitle(), "Pickup Date");
  // A list without records for the language keeps its items; it is not emptied.
  EXPECT_EQ(Items(us.cboKind), QStringList({"One pickup", "Three pickups", "Other"}));

  Form other;
  // The form part of the key comes from the object name, so renaming the same form selects other
  // records. The cancel button has a French text under frmDate but none here, and keeps its own.
  other.form.setObjectName("frmOther");
  TranslateForm("FR", &other.form, Dir());
  EXPECT_EQ(other.lblTitle->text(), "Autre fiche");
  EXPECT_EQ(other.btnCancel->text(), "&Cancel");
}

TEST_F(TranslateFormTest, WithoutTheTableNothingChanges) {
  Form f;
  TranslateForm("FR", &f.form, Dir() + "/missing");
  EXPECT_EQ(f.form.windowTitle(), "Pickup Date");
  EXPECT_EQ(f.lblTitle->text(), "Choose a date");
  // The list must survive too: a table that cannot be found must not be taken for a list with no
  // records.
  EXPECT_EQ(f.cboKind->count(), 3);
}

}  // namespace
