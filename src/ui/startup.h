#pragma once
// The top of the program: single instance, then the run driver with the
// program-wide objects created and freed in their fixed order.

namespace ui {

// The program's entry; returns the process exit code.
int KelvadraMain(int argc, char **argv);

}  // namespace ui
