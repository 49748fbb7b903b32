#pragma once
// The page loop of the wizard and the runs it starts. It knows the forms, the
// settings and the engines only through their interfaces, so it runs headless.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/command_line.h"
#include "ui/import_engine.h"
#include "ui/pages.h"
#include "ui/run_settings.h"

namespace ui {

// Waits about ms milliseconds in 50 ms slices, letting window messages through
// before each slice; anything under 100 ms is one slice.
void Delay(int32_t ms);

struct DriverParts {
  WizardPages *Wizard = nullptr;
  OrderPages *Order = nullptr;
  RunSettings *Settings = nullptr;
  EngineFactory Engines;
  // Called as each run starts, with its auto-print option.
  std::function<void(bool AutoPrint)> RunStarting = nullptr;
};

class TRunDriver {
public:
  TRunDriver(DriverParts parts, const CommandLine &cmd);
  // The page loop, until a page answers exit.
  void Run();

  uint8_t Kind() const { return kind_; }
  bool IsText() const { return isText_; }

private:
  uint8_t AskLevel();
  uint8_t AskDataSource();
  void LoadAutoStartFields();
  void RunMailList();
  void RunOrders();
  void ShowComplete();
  void WaitForModalResult();
  void LogRunEnded();
  void ShowError(const std::string &text, const std::string &caption);

  DriverParts parts_;
  uint8_t kind_ = 0;
  bool isText_ = true;
  bool autoStart_ = false;
  int page_ = 0;
};

}  // namespace ui
