#pragma once
// SIGTERM and SIGINT end the program cleanly at any moment from start-up on.
// The handler does only what is safe in a signal handler: it sets a flag and
// writes a byte to a pipe. The event loop (any loop: a message box's, a modal
// page's, the driver's waits) sees the pipe and closes what is open as the
// user would; code between loops asks StopSignalled() before it waits on the
// user. A signal that comes before the handlers are in ends the process by the
// default action, before it has touched anything.
namespace ui {

// Installs the handlers and the pipe; call once, first thing.
void InstallStopSignals();
// True once SIGTERM or SIGINT came.
bool StopSignalled();
// The pipe's read end, readable after a signal; -1 when no pipe could be made.
int StopSignalFd();
// Empties the pipe.
void DrainStopSignals();

}  // namespace ui
