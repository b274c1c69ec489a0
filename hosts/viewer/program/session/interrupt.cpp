// interrupt.cpp - the stop signals' handler of fogviewer and holding them
// back.
#include "interrupt.h"

#include <unistd.h>

#include <csignal>

#include "replace_file.h"

namespace fogviewer {
namespace {

constexpr int kExitBySignal = 128; // plus the signal's number, as a shell reports it

void onStop(int signal) {
  fogio::removeTemporaryInProgress();
  static constexpr char kInterrupted[] = "fogviewer: stopped by Ctrl-C\n";
  static constexpr char kEnded[] = "fogviewer: stopped by a signal to end\n";
  const bool interrupt = signal == SIGINT;
  // Nothing more can be done about a message that cannot be written.
  [[maybe_unused]] const ssize_t written =
      write(STDERR_FILENO, interrupt ? kInterrupted : kEnded,
            (interrupt ? sizeof kInterrupted : sizeof kEnded) - 1);
  _exit(kExitBySignal + signal);
}

void stopSignals(sigset_t &set) {
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
}

} // namespace

void stopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = &onStop;
  // One stop at a time: the handler never runs inside another.
  stopSignals(action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A file size limit or a reader that left is a failed write, told and
  // exited with 1, not a silent death.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

InterruptsDeferred::InterruptsDeferred() {
  sigset_t stops;
  stopSignals(stops);
  pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

InterruptsDeferred::~InterruptsDeferred() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace fogviewer
