// interrupt.cpp - the SIGINT flag, and the end that SIGTERM and SIGHUP
// bring, passed on to the workers.
#include "interrupt.h"

#include <unistd.h>

#include <csignal>

#include "replace_file.h"

namespace fogrender {
namespace {

constexpr int kExitStopped = 130;
constexpr int kExitBySignal = 128; // plus the signal's number, as a shell reports it
constexpr int kMaxListedWorkers = 1024;

volatile std::sig_atomic_t interruptFlag = 0;
volatile std::sig_atomic_t passingParent = 0; // 0: none
volatile std::sig_atomic_t isWorker = 0;

// The workers a signal to end is passed on to: a slot is written before the
// count that makes it visible, so the handler reads only whole entries.
volatile pid_t listedWorkers[kMaxListedWorkers];
volatile std::sig_atomic_t listedWorkerCount = 0;

void onEnd(int signal) {
  for (std::sig_atomic_t i = 0; i < listedWorkerCount; ++i) kill(listedWorkers[i], signal);
  fogio::removeTemporaryInProgress();
  static constexpr char kMessage[] = "fogrender: stopped by a signal to end\n";
  // A worker ends quietly: its parent tells the user.
  if (isWorker == 0) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  }
  _exit(kExitBySignal + signal);
}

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
  // A user's file written into a pipe stops at a Ctrl-C that came before
  // its write had to wait, not only at one that cut the wait short.
  fogio::endBlockedWritesWhen(&interrupted);
  struct sigaction end {};
  end.sa_handler = &onEnd;
  sigemptyset(&end.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&end.sa_mask, signal);
  sigaction(SIGTERM, &end, nullptr);
  sigaction(SIGHUP, &end, nullptr);
  // A file size limit or a reader that left is a failed write, told and
  // exited with 1, not a silent death.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // The workers' ends must be seen: a SIGCHLD ignored by whoever started
  // the program would make the system reap them unseen.
  std::signal(SIGCHLD, SIG_DFL);
}

bool interrupted() {
  return interruptFlag != 0;
}

void takeInterruptsPassedOnBy(pid_t parent) {
  passingParent = std::sig_atomic_t(parent);
  isWorker = 1;
  listedWorkerCount = 0;
}

void listWorker(pid_t worker) {
  if (listedWorkerCount >= kMaxListedWorkers) return;
  listedWorkers[listedWorkerCount] = worker;
  listedWorkerCount = listedWorkerCount + 1;
}

void unlistWorkers() {
  listedWorkerCount = 0;
}

} // namespace fogrender
