#pragma once
// What the run driver needs of the two import engines. The real engines live
// in orders/; the driver reaches them only through these interfaces, so tests
// can drive the page loop with scripted engines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// The order form's counters, handed to an engine by address.
struct RunCounters {
  int32_t *Processed = nullptr;
  int32_t *Errors = nullptr;
  int32_t *StopRequested = nullptr;
};

// Options the driver sets before a run.
struct EngineOptions {
  bool AutoPrint = false;
  bool DiscardErrors = false;
  bool PrintToSuspend = false;
  bool UseTotalWeights = false;  // order engine only
};

// The order engine of one intermediate or advanced run.
class OrderEngine {
public:
  virtual ~OrderEngine() = default;
  // True when the run may start; shows its own messages otherwise.
  virtual bool Open(uint8_t kind, const std::string &source, bool isText,
                    const std::string &defaultShipment) = 0;
  // One pass over the source.
  virtual void ProcessOrders() = 0;
  EngineOptions Options;
};

// The mailing-list engine of one basic run.
class MailListEngine {
public:
  virtual ~MailListEngine() = default;
  // Returns when the list is done or stopped.
  virtual void Run(bool isListFile, const std::string &source, const std::string &defaultShipment) = 0;
  EngineOptions Options;
};

struct EngineFactory {
  std::function<std::unique_ptr<OrderEngine>(RunCounters)> CreateOrder;
  std::function<std::unique_ptr<MailListEngine>(RunCounters)> CreateMailList;
};

}  // namespace ui
