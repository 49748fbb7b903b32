#pragma once
// The program's engines. Each creation step is one function, so the engines
// that arrive later are wired in at exactly one place.
#include "ui/import_engine.h"

namespace ui {

std::unique_ptr<OrderEngine> CreateOrderEngine(RunCounters counters);
std::unique_ptr<MailListEngine> CreateMailListEngine(RunCounters counters);

// The two functions above as the driver takes them.
EngineFactory ProgramEngines();

}  // namespace ui
