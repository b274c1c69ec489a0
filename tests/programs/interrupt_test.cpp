// fogrender's Ctrl-C in a worker process: the Ctrl-C its parent passes on
// only stops the work, even when the terminal's own Ctrl-C reached the
// worker first; a further one from anywhere else ends the worker at once.
#include "interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kExitInterrupted = 130;

enum class Then { Finish, RaiseAnother };

// A child that takes Ctrl-C passed on by this process. It waits for two
// SIGINTs, answering on `ack` after each has been handled, then either
// exits 0 if the flag is up or raises one more SIGINT itself.
[[noreturn]] void worker(pid_t parent, Then then, int ack) {
  fogrender::catchInterrupt();
  fogrender::takeInterruptsPassedOnBy(parent);
  // Held back except while waiting, so that none arrives unawaited.
  sigset_t interrupt;
  sigset_t open;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &open);
  char byte = 'a';
  if (write(ack, &byte, 1) != 1) _exit(2);
  for (int i = 0; i < 2; ++i) {
    sigsuspend(&open);
    if (write(ack, &byte, 1) != 1) _exit(2);
  }
  if (then == Then::Finish) _exit(fogrender::interrupted() ? 0 : 3);
  sigprocmask(SIG_SETMASK, &open, nullptr);
  raise(SIGINT);
  _exit(1);
}

int runWorker(Then then) {
  int ack[2];
  if (pipe(ack) != 0) return -1;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) worker(parent, then, ack[1]);
  // Only the child writes, so a child that ended early ends the reads.
  close(ack[1]);
  char byte = 0;
  EXPECT_EQ(read(ack[0], &byte, 1), 1); // ready
  // Two in a row, each handled before the next is sent, as a worker gets
  // the terminal's Ctrl-C and then its parent's.
  for (int i = 0; i < 2; ++i) {
    kill(child, SIGINT);
    EXPECT_EQ(read(ack[0], &byte, 1), 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(ack[0]);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WorkerInterrupt, CtrlCPassedOnByTheParentStopsTheWorkButDoesNotEndIt) {
  EXPECT_EQ(runWorker(Then::Finish), 0);
}

TEST(WorkerInterrupt, ASecondCtrlCFromElsewhereEndsTheWorkerAtOnce) {
  EXPECT_EQ(runWorker(Then::RaiseAnother), kExitInterrupted);
}

} // namespace
