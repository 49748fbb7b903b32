#include "ui/engine_factory.h"

#include "orders/order.h"
#include "platform/ui_seam.h"

namespace ui {
namespace {

// Stands in while the engine is not part of the build: it refuses to start, so
// nothing pretends that a run happened.
void ShowNotAvailable(const char *what) {
  platform::UI().MessageBox(std::string(what) + " is not available in this build; cannot process orders.",
                            "Error ...", platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}

// The order engine of orders/, with the options the driver set before each pass.
class ProgramOrderEngine final : public OrderEngine {
public:
  explicit ProgramOrderEngine(RunCounters c) : order_(c.Processed, c.Errors, c.StopRequested) {}
  bool Open(uint8_t kind, const std::string &source, bool isText, const std::string &defaultShipment) override {
    return order_.Open(kind, source, isText, defaultShipment);
  }
  void ProcessOrders() override {
    order_.AutoPrint = Options.AutoPrint;
    order_.DiscardErrors = Options.DiscardErrors;
    order_.PrintToSuspend = Options.PrintToSuspend;
    order_.UseTotalWeights = Options.UseTotalWeights;
    order_.ProcessOrders();
  }

private:
  TOrder order_;
};

class UnavailableMailListEngine final : public MailListEngine {
public:
  void Run(bool, const std::string &, const std::string &) override { ShowNotAvailable("The mailing-list engine"); }
};

}  // namespace

std::unique_ptr<OrderEngine> CreateOrderEngine(RunCounters counters) {
  return std::make_unique<ProgramOrderEngine>(counters);
}

std::unique_ptr<MailListEngine> CreateMailListEngine(RunCounters) {
  return std::make_unique<UnavailableMailListEngine>();
}

EngineFactory ProgramEngines() { return EngineFactory{&CreateOrderEngine, &CreateMailListEngine}; }

}  // namespace ui
