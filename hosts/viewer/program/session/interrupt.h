// interrupt.h - Ctrl-C for fogviewer: the session stops at once, the file
// being written is dropped (its temporary removed, the old file kept) and the
// program exits with 130; SIGTERM and SIGHUP do the same with 143 and 129.
// While a layer writes its own fog file, they wait until the layer is done,
// so that file is never left half made (an open that waits for a FIFO's
// reader can still be stopped). A file size limit (SIGXFSZ) and a pipe
// whose reader left (SIGPIPE) are write errors, not deaths.
#pragma once

#include <signal.h>

namespace fogviewer {

// Installs the handler. Call once, before any work.
void stopOnInterrupt();

// Holds Ctrl-C, SIGTERM and SIGHUP back for as long as it lives; one that
// came meanwhile takes effect when it ends.
class InterruptsDeferred {
 public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(const InterruptsDeferred &) = delete;
  InterruptsDeferred &operator=(const InterruptsDeferred &) = delete;

 private:
  sigset_t previous_;
};

} // namespace fogviewer
