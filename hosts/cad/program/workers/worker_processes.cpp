// worker_processes.cpp - forked workers, their shared memory, and the
// parent's wait that passes Ctrl-C on.
#include "worker_processes.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "exit_status.h"
#include "interrupt.h"

namespace fogrender {
namespace {

constexpr useconds_t kPollMicroseconds = 5000;

// The worker's whole life: its tasks, then _exit, so that nothing of the
// parent's (open files, static destructors) runs twice; an exception never
// unwinds into the parent's code in the child.
[[noreturn]] void workerMain(pid_t parent, int32_t worker, int32_t workers, int32_t taskCount,
                             const std::function<int(int32_t)> &task) {
  takeInterruptsPassedOnBy(parent);
  // A parent killed outright takes its workers with it; one that ended
  // before this line ran is seen by the check after it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(kExitFailed);
  int status = 0;
  try {
    for (int32_t t = worker; t < taskCount && status == 0; t += workers) status = task(t);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "fogrender: worker process %d failed: %s\n", int(getpid()), e.what());
    status = kExitFailed;
  } catch (...) {
    std::fprintf(stderr, "fogrender: worker process %d failed\n", int(getpid()));
    status = kExitFailed;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

// Whether `pid` (one of this process's workers) has ended, with its status.
// A worker whose end cannot be seen (ECHILD: reaped by the system behind
// this process's back) has failed: its work cannot be vouched for.
bool workerEnded(pid_t pid, int &status, bool &lost) {
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return true;
    if (ended == 0) return false;
    if (errno == EINTR) continue;
    lost = true;
    std::fprintf(stderr, "fogrender: worker process %d was lost: %s\n", int(pid),
                 std::strerror(errno));
    return true;
  }
}

} // namespace

int32_t availableCores() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? int32_t(cores) : 1;
}

SharedBytes::SharedBytes(size_t size) {
  void *mapped =
      mmap(nullptr, size ? size : 1, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  data_ = static_cast<uint8_t *>(mapped);
  size_ = size;
}

SharedBytes::~SharedBytes() {
  if (data_) munmap(data_, size_ ? size_ : 1);
}

int runInWorkers(int32_t workers, int32_t taskCount, const std::function<int(int32_t)> &task,
                 const std::function<void()> &waiting) {
  if (workers > taskCount) workers = taskCount;
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<pid_t> running;
  bool failed = false;
  const pid_t parent = getpid();
  for (int32_t w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) workerMain(parent, w, workers, taskCount, task);
    if (pid < 0) {
      std::fprintf(stderr, "fogrender: cannot start a worker process: %s\n", std::strerror(errno));
      failed = true;
      break;
    }
    running.push_back(pid);
    listWorker(pid);
  }
  bool anyInterrupted = false;
  bool passedOn = false;
  while (!running.empty()) {
    if ((interrupted() || failed) && !passedOn) {
      // Ctrl-C may have reached this process alone; a failure makes the
      // others' work useless.
      for (pid_t pid : running) kill(pid, SIGINT);
      passedOn = true;
    }
    // Only this process's own workers are waited for: a wait for any child
    // would take those of other parts of the program.
    bool anyEnded = false;
    for (size_t i = 0; i < running.size();) {
      int status = 0;
      bool lost = false;
      if (!workerEnded(running[i], status, lost)) {
        ++i;
        continue;
      }
      anyEnded = true;
      const pid_t ended = running[i];
      running.erase(running.begin() + std::ptrdiff_t(i));
      if (lost) {
        failed = true;
        continue;
      }
      if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOk) continue;
      // A second Ctrl-C ends a worker at once, by the signal.
      const bool stopped = (WIFEXITED(status) && WEXITSTATUS(status) == kExitInterrupted) ||
                           (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT && passedOn);
      if (stopped) {
        anyInterrupted = true;
      } else {
        if (WIFSIGNALED(status)) {
          std::fprintf(stderr, "fogrender: worker process %d ended by signal %d (%s)\n", int(ended),
                       WTERMSIG(status), strsignal(WTERMSIG(status)));
        }
        failed = true;
      }
    }
    if (!anyEnded && !running.empty()) {
      if (waiting) waiting();
      usleep(kPollMicroseconds);
    }
  }
  unlistWorkers();
  if (failed) return kExitFailed;
  return anyInterrupted || interrupted() ? kExitInterrupted : kExitOk;
}

} // namespace fogrender
