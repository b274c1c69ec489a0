// interrupt.cpp - the SIGINT flag.
#include "interrupt.h"

#include <unistd.h>

#include <csignal>

#include "replace_file.h"

namespace fogrender {
namespace {

constexpr int kExitStopped = 130;

volatile std::sig_atomic_t interruptFlag = 0;
volatile std::sig_atomic_t passingParent = 0; // 0: none

void onInterrupt(int, siginfo_t *info, void *) {
  const bool passedOn = passingParent != 0 && info != nullptr && info->si_code == SI_USER &&
                        info->si_pid == pid_t(passingParent);
  if (interruptFlag == 0 || passedOn) {
    interruptFlag = 1;
    return;
  }
  // A second Ctrl-C ends the program at once, without leaving the file
  // being written behind.
  fogio::removeTemporaryInProgress();
  static constexpr char kMessage[] = "fogrender: stopped by Ctrl-C\n";
  // Nothing more can be done about a message that cannot be written.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(kExitStopped);
}

} // namespace

void catchInterrupt() {
  struct sigaction action {};
  action.sa_sigaction = &onInterrupt;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool interrupted() {
  return interruptFlag != 0;
}

void takeInterruptsPassedOnBy(pid_t parent) {
  passingParent = std::sig_atomic_t(parent);
}

} // namespace fogrender
