// editor_commands.h - fogrender's subcommands for tuning a material: the
// headless swatch, and the editor window.
#pragma once

#include <string>

#include "commands.h"

namespace fogrender {

struct SwatchOptions {
  std::string materialFile; // empty: the module's default parameters
  std::string output;       // empty: swatch.png in the output folder
  double time = 0.0;        // seconds on the host's animation clock
};

struct EditOptions {
  std::string materialFile; // empty: the module's defaults, untitled
};

// "fogrender edit": the material editor's window, until it is closed.
// kExitFailed, after one line saying why, when no window can be opened.
int runEdit(const TextureModule &module, const GlobalOptions &global, const EditOptions &options);

// "fogrender swatch": the material editor's sample object, to PNG, the
// bytes the editor's window shows for the same material and time.
int runSwatch(const TextureModule &module, const GlobalOptions &global,
              const SwatchOptions &options);

} // namespace fogrender
