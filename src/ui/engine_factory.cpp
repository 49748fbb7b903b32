#include "ui/engine_factory.h"

#include "platform/ui_seam.h"

namespace ui {
namespace {

// Stands in while the engine is not part of the build: it refuses to start, so
// nothing pretends that a run happened.
void ShowNotAvailable(const char *what) {
  platform::UI().MessageBox(std::string(what) + " is not available in this build; cannot process orders.",
                            "Error ...", platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}

class UnavailableOrderEngine final : public OrderEngine {
public:
  bool Open(uint8_t, const std::string &, bool, const std::string &) override {
    ShowNotAvailable("The order engine");
    return false;
  }
  void ProcessOrders() override {}
};

class UnavailableMailListEngine final : public MailListEngine {
public:
  void Run(bool, const std::string &, const std::string &) override { ShowNotAvailable("The mailing-list engine"); }
};

}  // namespace

std::unique_ptr<OrderEngine> CreateOrderEngine(RunCounters) { return std::make_unique<UnavailableOrderEngine>(); }

std::unique_ptr<MailListEngine> CreateMailListEngine(RunCounters) {
  return std::make_unique<UnavailableMailListEngine>();
}

EngineFactory ProgramEngines() { return EngineFactory{&CreateOrderEngine, &CreateMailListEngine}; }

}  // namespace ui
