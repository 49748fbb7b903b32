/*
 * Turns SIGTERM and SIGINT into a flag for code between waits and a byte in a pipe for loops that
 * poll.
 */
#include "ui/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace ui {
namespace {

int gPipe[2] = {-1, -1};
volatile sig_atomic_t gSignalled = 0;

void OnStopSignal(int) {
  // The write can change errno, which the interrupted code may be about to read.
  const int saved = errno;
  gSignalled = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(gPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void InstallStopSignals() {
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool StopSignalled() { return gSignalled != 0; }

int StopSignalFd() { return gPipe[0]; }

void DrainStopSignals() {
  char buffer[16];
  // The pipe is non-blocking, so reading it when empty fails and ends the loop.
  while (gPipe[0] >= 0 && read(gPipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace ui
