// command_line.h - fogrender's command line, one part per subcommand: each
// adds its subcommand and options to the parser and, once the line is
// parsed, checks what was typed and fills in the options its command runs
// with. finish() is false, after a message on standard error, when the
// typed values cannot be run.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "editor_commands.h"

namespace fogrender {

// The program's description, its footer and the options before any
// subcommand.
void addProgramOptions(CLI::App &app, GlobalOptions &global);

// The options the scene and the animation share, as typed.
struct SceneCli {
  SceneOptions options;
  std::string size;
  std::vector<double> eye;
  std::vector<double> target;
  bool screenPoints = false;

  void add(CLI::App &command);
  // --jobs, for work split into `parts` among worker processes.
  void addJobs(CLI::App &command, const std::string &parts);
  bool finish();
};

struct ParamsCli {
  ParamsOptions options;
  CLI::App *command = nullptr;
  void add(CLI::App &app);
};

struct PreviewCli {
  PreviewOptions options;
  std::string size;
  CLI::App *command = nullptr;
  void add(CLI::App &app);
  void finish();
};

struct SceneCommandCli {
  SceneCli scene;
  CLI::App *command = nullptr;
  void add(CLI::App &app);
  bool finish();
};

struct AnimateCli {
  SceneCli scene;
  AnimateOptions options;
  int32_t firstFrame = 0;
  CLI::Option *firstFrameOption = nullptr;
  CLI::App *command = nullptr;
  void add(CLI::App &app);
  bool finish();
};

struct AssembleCli {
  AssembleOptions options;
  CLI::App *command = nullptr;
  void add(CLI::App &app);
};

struct SwatchCli {
  SwatchOptions options;
  CLI::App *command = nullptr;
  void add(CLI::App &app);
};

struct EditCli {
  EditOptions options;
  CLI::App *command = nullptr;
  void add(CLI::App &app);
};

} // namespace fogrender
