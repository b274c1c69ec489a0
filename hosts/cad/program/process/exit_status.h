// exit_status.h - what fogrender's exit status tells, shared by the commands
// and the worker processes that report back through theirs.
#pragma once

namespace fogrender {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,       // a file could not be read or written, the module failed
  kExitUsage = 2,        // the command line was wrong
  kExitInterrupted = 130 // Ctrl-C (or --abort-after) stopped a picture
};

} // namespace fogrender
