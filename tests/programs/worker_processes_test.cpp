// fogrender's worker processes: a task that throws fails its worker without
// unwinding into the caller's code in the child, and a worker whose end
// cannot be seen is a failure, never a success.
#include "worker_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "commands.h"

namespace {

TEST(WorkerProcesses, ATaskThatThrowsFailsItsWorkerInTheWorker) {
  int escaped[2];
  ASSERT_EQ(pipe(escaped), 0);
  const pid_t caller = getpid();
  int status = -1;
  try {
    status = fogrender::runInWorkers(2, 4, [](int32_t task) -> int {
      if (task == 1) throw std::runtime_error("no memory for the frame");
      return fogrender::kExitOk;
    });
  } catch (...) {
    // Only a worker whose exception escaped gets here in another process.
    if (getpid() != caller) {
      const char byte = 'x';
      [[maybe_unused]] const ssize_t written = write(escaped[1], &byte, 1);
      _exit(0);
    }
    ADD_FAILURE() << "the exception reached the caller";
  }
  close(escaped[1]);
  char byte = 0;
  EXPECT_EQ(read(escaped[0], &byte, 1), 0) << "the exception unwound the worker into the caller";
  close(escaped[0]);
  EXPECT_EQ(status, fogrender::kExitFailed);
}

TEST(WorkerProcesses, AWorkerWhoseEndCannotBeSeenHasFailed) {
  // With SIGCHLD ignored the system reaps the workers unseen: their work
  // cannot be vouched for.
  struct sigaction previous {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
  const int status = fogrender::runInWorkers(2, 2, [](int32_t) { return fogrender::kExitOk; });
  sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_EQ(status, fogrender::kExitFailed);
  // The same work with the ends seen succeeds.
  EXPECT_EQ(fogrender::runInWorkers(2, 2, [](int32_t) { return fogrender::kExitOk; }),
            fogrender::kExitOk);
}

} // namespace
