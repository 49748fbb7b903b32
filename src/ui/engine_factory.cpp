/*
 * Adapts the order and mailing-list engines to the interfaces the user interface drives. Each
 * adapter owns its engine, gives it the run counters at construction and copies the options over
 * when a run starts, so the driver must set them before that call.
 */
#include "ui/engine_factory.h"

#include "orders/maillist.h"
#include "orders/order.h"
#include "platform/ui_seam.h"

namespace ui {
namespace {

// The order engine of orders/, with the options the driver set before each pass.
class ProgramOrderEngine final : public OrderEngine {
public:
  explicit ProgramOrderEngine(RunCounters c) : order_(c.Processed, c.Errors, c.StopRequested) {}
  bool Open(uint8_t kind, const std::string &source, bool isText, const std::string &defaultShipment) override {
    return order_.Open(kind, source, isText, defaultShipment);
  }
  void ProcessOrders() override {
    // Copied at every pass, so options changed between two passes over the same open source take
    // effect in the next one.
    order_.AutoPrint = Options.AutoPrint;
    order_.DiscardErrors = Options.DiscardErrors;
    order_.PrintToSuspend = Options.PrintToSuspend;
    order_.UseTotalWeights = Options.UseTotalWeights;
    order_.ProcessOrders();
  }

private:
  TOrder order_;
};

// The mailing-list engine of orders/, with the options the driver set before the run.
class ProgramMailListEngine final : public MailListEngine {
public:
  explicit ProgramMailListEngine(RunCounters c) : list_(c.Processed, c.Errors, c.StopRequested) {}
  void Run(bool isListFile, const std::string &source, const std::string &defaultShipment) override {
    // UseTotalWeights is not handed on here; only the order engine receives it.
    list_.AutoPrint = Options.AutoPrint;
    list_.DiscardErrors = Options.DiscardErrors;
    list_.PrintToSuspend = Options.PrintToSuspend;
    list_.Run(isListFile, source, defaultShipment);
  }

private:
  TMailList list_;
};

}  // namespace

// The caller owns the engine and sees only the interface.
std::unique_ptr<OrderEngine> CreateOrderEngine(RunCounters counters) {
  return std::make_unique<ProgramOrderEngine>(counters);
}

std::unique_ptr<MailListEngine> CreateMailListEngine(RunCounters counters) {
  return std::make_unique<ProgramMailListEngine>(counters);
}

// Holds the two functions, not engines; nothing is built until one is called.
EngineFactory ProgramEngines() { return EngineFactory{&CreateOrderEngine, &CreateMailListEngine}; }

}  // namespace ui
