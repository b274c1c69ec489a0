// interrupt.cpp - the SIGINT handler of fogviewer and holding it back.
#include "interrupt.h"

#include <unistd.h>

#include "replace_file.h"

namespace fogviewer {
namespace {

constexpr int kExitInterrupted = 130;

void onInterrupt(int) {
  fogio::removeTemporaryInProgress();
  static constexpr char kMessage[] = "fogviewer: stopped by Ctrl-C\n";
  // Nothing more can be done about a message that cannot be written.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(kExitInterrupted);
}

} // namespace

void stopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = &onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

InterruptsDeferred::InterruptsDeferred() {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &previous_);
}

InterruptsDeferred::~InterruptsDeferred() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace fogviewer
