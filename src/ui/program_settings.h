#pragma once
#include <memory>
#include <string>

#include "ui/run_settings.h"

namespace ui {

// The settings of the program over TOLVARIN.INI at iniPath (program folder + "\TOLVARIN.INI").
std::unique_ptr<RunSettings> CreateProgramSettings(const std::string &iniPath);

}  // namespace ui
