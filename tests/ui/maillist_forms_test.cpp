// A basic run on the program's own wizard and order form, offscreen: the
// pages answered by clicking their buttons, the run driver and the program's
// engines over an installation, the date dialog scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <vector>

#include "orders/maillist_test_host.h"
#include "qt_app.h"
#include "support/scripted_dialogs.h"
#include "ui/command_line.h"
#include "ui/engine_factory.h"
#include "ui/frm_order.h"
#include "ui/frm_wizard.h"
#include "ui/program_settings.h"
#include "ui/qt_user_interface.h"
#include "ui/run_driver.h"

namespace {

// Clicks through the pages: each step waits until its page is up.
struct PageStep {
  std::function<bool()> shown;
  std::function<void()> act;
};

class FormsRun : public mailtest::MailListHost {
 protected:
  // Runs the wizard with the steps; answers the order form's counters.
  std::pair<int32_t, int32_t> Run(TfrmOrder &order, TfrmWizard &wizard, std::vector<PageStep> steps) {
    size_t next = 0;
    QTimer script;
    script.setInterval(10);
    QObject::connect(&script, &QTimer::timeout, [&] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "message box: " << box->text().toStdString();
        box->reject();
        return;
      }
      if (next < steps.size() && steps[next].shown()) steps[next++].act();
    });
    script.start();
    ui::TRunDriver driver({&wizard, &order, runSettings_.get(), ui::ProgramEngines()}, ui::ParseCommandLine({"/b"}));
    driver.Run();
    EXPECT_EQ(next, steps.size()) << "pages left unanswered";
    return {order.Processed, order.Errors};
  }
  std::unique_ptr<ui::RunSettings> runSettings_;
};

TEST_F(FormsRun, AnMLSFileOfReturnsThroughTheWizardsPages) {
  uitest::App();
  LayZoneCharts();
  SaveDefault(ReturnToShipper);
  // Returns from customers the carrier reaches, with the contact and phone the ship-from needs.
  const std::string list =
      WriteList("returns.MLS",
                "M,2,C1,,First,Ann First,4165550100,,1 Main St,,,M5V 2T6,Toronto,ON,,,,,,,,,,,,,,,,CA,\r\n"
                "M,2,C2,,Second,Bo Second,6135550100,,2 Main St,,,K1P 5K7,Ottawa,ON,,,,,,,,,,,,,,,,CA,\r\n");
  runSettings_ = ui::SettingsOf(**settings_);
  ui::QtUserInterface qtUI;
  platform::UserInterface *previous = platform::SetUI(&qtUI);
  ScriptedDialogs dates({46400});
  {
    TfrmOrder order(*runSettings_, host_);
    TfrmWizard wizard;
    qtUI.SetOwner(&order);
    auto page = [&order](QWidget *enabled) { return [&order, enabled] { return order.isVisible() && enabled->isEnabled(); }; };
    const auto counts = Run(order, wizard,
                            {{[&] { return wizard.isVisible(); },
                              [&] {
                                wizard.radChoice[0]->click();  // list files
                                wizard.cmdNext->click();
                              }},
                             {page(order.txtSource),
                              [&] {
                                order.txtSource->setText(QString::fromStdString(list));
                                order.txtDefaultShipment->setText(QString::fromStdString(Path("DEFAULT.SHP")));
                                order.cmdNext->click();
                              }},
                             {page(order.chkTrackOut), [&] { order.cmdNext->click(); }},
                             {page(order.chkAutoPrint),
                              [&] {
                                order.chkAutoPrint->setChecked(false);
                                order.chkSaveErrors->setChecked(true);
                                order.cmdNext->click();
                              }},
                             {[&] { return order.cmdPrevious->text() == "<< &Previous" && order.panStatus->isVisible(); },
                              [&] { order.cmdPrevious->click(); }},
                             {page(order.chkAutoPrint), [&] { order.cmdExit->click(); }}});
    EXPECT_EQ(counts, std::make_pair(2, 0));
    EXPECT_EQ(order.lblProcessed->text().toStdString(), "2");
  }
  platform::SetUI(previous);
  EXPECT_EQ(dates.modes, std::vector<int>{1});  // asked once for the run's one group of return kinds
  // The two returns, saved as imported with the date the dialog gave.
  DATA4 t = mOpen(CodeBaseHandle, Path("SHIPMENT"), "SHIPMENTID");
  ASSERT_EQ(d4seek(t, "42"), r4success);
  EXPECT_EQ(fetch(t, "err_stat") + fetch(t, "sh_name"), "IFIRST");
  EXPECT_EQ(dtfetch(t, "rele_date"), 46400);
  ASSERT_EQ(d4seek(t, "43"), r4success);
  EXPECT_EQ(fetch(t, "err_stat") + fetch(t, "sh_name"), "ISECOND");
  d4close(t);
}

}  // namespace
