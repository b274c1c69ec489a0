// interrupt.h - Ctrl-C for fogviewer: the session stops at once, the file
// being written is dropped (its temporary removed, the old file kept) and the
// program exits with 130. While a layer writes its own fog file, Ctrl-C waits
// until the layer is done, so that file is never left half made.
#pragma once

#include <signal.h>

namespace fogviewer {

// Installs the handler. Call once, before any work.
void stopOnInterrupt();

// Holds Ctrl-C back for as long as it lives; a Ctrl-C that came meanwhile
// takes effect when it ends.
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
