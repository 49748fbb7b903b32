#include "ui/program_steps.h"

namespace ui {

// The rating engines are not part of this build yet.
void StartRatingEngines(const std::string &) {}
void CloseRatingEngines() {}

// The print dispatcher is not part of this build yet.
void CreatePrintDispatch() {}
void FreePrintDispatch() {}

}  // namespace ui
