// interrupt.h - Ctrl-C for fogrender: the first SIGINT only raises a flag
// that the long loops (the preview's abort test, the scene's rows, the PNG
// writer's rows) look at, so a picture stops cleanly and nothing half-made is
// written; a second SIGINT ends the program at once with status 130, after
// removing the temporary of the file being written. SIGTERM and SIGHUP end
// it at once the same way (status 128 + the signal), after passing the
// signal on to its worker processes. A file size limit (SIGXFSZ) and a pipe
// whose reader left (SIGPIPE) are write errors, not deaths.
#pragma once

#include <sys/types.h>

namespace fogrender {

// Installs the handlers. Call once, before any long work.
void catchInterrupt();

// True once SIGINT has arrived.
bool interrupted();

// For a worker process: a SIGINT that `parent` sends only raises the flag,
// however many came before. The parent passes Ctrl-C on, and a Ctrl-C at
// the terminal reaches the worker as well; that one press must stop the
// worker cleanly, not end it at once as a second press would.
void takeInterruptsPassedOnBy(pid_t parent);

// The worker processes a SIGTERM or SIGHUP to this process is passed on to,
// until unlistWorkers.
void listWorker(pid_t worker);
void unlistWorkers();

} // namespace fogrender
