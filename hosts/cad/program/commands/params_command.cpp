// params_command.cpp - "fogrender params": the module's default parameter
// list, one member per line, which is also a valid material file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace fogrender {

int runParams(const TextureModule &module, const GlobalOptions &, const ParamsOptions &options) {
  const std::vector<std::string> members = module.defaultParameters();
  if (members.empty()) {
    std::fprintf(stderr, "fogrender: %s published no default parameter list\n",
                 module.path().c_str());
    return kExitFailed;
  }
  std::string text;
  for (const std::string &member : members) text += member + "\n";

  if (options.output.empty()) {
    std::fputs(text.c_str(), stdout);
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitOk;
    std::fprintf(stderr, "fogrender: cannot write the standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return kExitFailed;
  }
  return writeTextFile(options.output, text) ? kExitOk : kExitFailed;
}

} // namespace fogrender
