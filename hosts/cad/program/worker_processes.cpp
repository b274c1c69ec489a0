// worker_processes.cpp - forked workers, their shared memory, and the
// parent's wait that passes Ctrl-C on.
#include "worker_processes.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands.h"
#include "interrupt.h"

namespace fogrender {
namespace {

constexpr useconds_t kPollMicroseconds = 5000;

// The worker's whole life: its tasks, then _exit, so that nothing of the
// parent's (open files, static destructors) runs twice.
[[noreturn]] void workerMain(pid_t parent, int32_t worker, int32_t workers, int32_t taskCount,
                             const std::function<int(int32_t)> &task) {
  takeInterruptsPassedOnBy(parent);
  int status = 0;
  for (int32_t t = worker; t < taskCount && status == 0; t += workers) status = task(t);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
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
    int status = 0;
    const pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) {
      if (waiting) waiting();
      usleep(kPollMicroseconds);
      continue;
    }
    if (ended < 0) break;
    std::erase(running, ended);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOk) continue;
    // A second Ctrl-C ends a worker at once, by the signal.
    const bool interrupted = (WIFEXITED(status) && WEXITSTATUS(status) == kExitInterrupted) ||
                             (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT && passedOn);
    if (interrupted) {
      anyInterrupted = true;
    } else {
      if (WIFSIGNALED(status))
        std::fprintf(stderr, "fogrender: a worker process ended by signal %d\n", WTERMSIG(status));
      failed = true;
    }
  }
  if (failed) return kExitFailed;
  return anyInterrupted || interrupted() ? kExitInterrupted : kExitOk;
}

} // namespace fogrender
