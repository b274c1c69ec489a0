// worker_processes.h - fogrender's way of using every core. The texture
// module keeps module-wide state and shades on one thread, so a renderer
// that wants more cores runs more processes: each worker is a fork of the
// prepared program (its own copy of the loaded module), renders its share
// of the work and hands the bytes back through shared memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace fogrender {

// The number of cores the program may use; at least 1.
int32_t availableCores();

// Bytes that forked workers write and the parent reads, mapped shared.
class SharedBytes {
 public:
  explicit SharedBytes(size_t size);
  ~SharedBytes();
  SharedBytes(const SharedBytes &) = delete;
  SharedBytes &operator=(const SharedBytes &) = delete;
  uint8_t *data() const { return data_; } // null when the mapping failed
  size_t size() const { return size_; }

 private:
  uint8_t *data_ = nullptr;
  size_t size_ = 0;
};

// Runs tasks 0 .. taskCount-1 on `workers` forked processes, worker w taking
// tasks w, w + workers, ... in order; `task` returns 0 when its task is done,
// kExitInterrupted when Ctrl-C stopped it, and any other status after saying
// why it failed; a task that throws fails its worker after saying why. The
// caller waits for every worker (its own, by pid), passes a Ctrl-C on to
// them (a SIGTERM or SIGHUP too, and a worker ends when its parent dies),
// and gets 0 when all tasks were done, kExitFailed when any worker failed
// (or could not start, or died, or its end could not be seen), else
// kExitInterrupted. `waiting`,
// when given, is called in the caller every few milliseconds while it waits
// (to show the workers' progress).
int runInWorkers(int32_t workers, int32_t taskCount, const std::function<int(int32_t)> &task,
                 const std::function<void()> &waiting = {});

} // namespace fogrender
