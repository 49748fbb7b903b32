// The page loop on the real forms and the Qt user interface, with a scripted engine.
#include <gtest/gtest.h>

#include "qt_app.h"
#include "ui/frm_order.h"
#include "ui/frm_wizard.h"
#include "ui/qt_user_interface.h"
#include "ui/run_driver.h"

namespace {

// Closes the main window in the middle of its first pass.
class ClosingEngine : public ui::OrderEngine {
public:
  ClosingEngine(TfrmOrder &form, int &passes, int &ordersDone) : form_(form), passes_(passes), done_(ordersDone) {}
  bool Open(uint8_t, const std::string &, bool, const std::string &) override { return true; }
  void ProcessOrders() override {
    ++passes_;
    for (int i = 0; i < 3; ++i) {
      if (i == 1) form_.close();
      ++done_;
      platform::UI().ProcessEvents();
    }
  }

private:
  TfrmOrder &form_;
  int &passes_;
  int &done_;
};

TEST(ProgramLoop, ClosingTheWindowDuringAPassEndsTheProgramAfterIt) {
  uitest::App();
  ui::MemoryRunSettings settings;
  settings.strings[ui::StringSetting::ImportPath] = "/imports";
  ui::QtUserInterface qtUI;
  platform::UserInterface *previous = platform::SetUI(&qtUI);
  TfrmOrder order(settings, "/nowhere");
  TfrmWizard wizard;
  order.OnClosed = [&] { wizard.SetTerminating(); };
  int passes = 0, ordersDone = 0;
  ui::EngineFactory engines;
  engines.CreateOrder = [&](ui::RunCounters) { return std::make_unique<ClosingEngine>(order, passes, ordersDone); };
  ui::TRunDriver driver({&wizard, &order, &settings, engines}, ui::ParseCommandLine({"/a", "/s"}));
  driver.Run();  // returns without any page being answered
  platform::SetUI(previous);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(ordersDone, 3);  // the pass under way ran to its end
  EXPECT_EQ(order.StopRequested, 0);
  EXPECT_TRUE(order.Terminating());
  EXPECT_FALSE(order.isVisible());
}

}  // namespace
