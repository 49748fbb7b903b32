#pragma once
#include <memory>
#include <string>

#include "ui/run_settings.h"

class TSystemSettings;

namespace ui {

// The settings the forms and the driver use, read and written through the one
// settings object (not owned).
std::unique_ptr<RunSettings> SettingsOf(TSystemSettings &settings);

}  // namespace ui
