// main.cpp - fogrender, the stand-in CAD application's renderer as a program.
//
// It loads the fog texture module (fog.so) from the textures folder as the
// renderer does, sets it up, and then lists the module's default parameters,
// draws its material-editor preview, or ray casts a small scene whose
// surfaces carry a fog material read from a parameter-text file, as one
// picture or as an animation over the host's clock. Without a subcommand and
// with --out it does all of that into one folder.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "editor_commands.h"
#include "interrupt.h"

namespace fogrender {
namespace {

int run(int argc, char **argv) {
  CLI::App app{
      "fogrender - renders with the fog texture module in the stand-in CAD application.\n"
      "Loads fog.so from the textures folder, sets it up, and lists its default parameters,\n"
      "draws its material-editor preview, or ray casts a small scene (a ground plane, spheres\n"
      "and boxes) whose surfaces carry a fog material, as one picture or as an animation.\n"
      "Without a subcommand, --out DIR writes all of it into DIR.",
      "fogrender"};
  GlobalOptions global;
  addProgramOptions(app, global);
  ParamsCli params;
  params.add(app);
  PreviewCli preview;
  preview.add(app);
  SceneCommandCli scene;
  scene.add(app);
  AnimateCli animate;
  animate.add(app);
  AssembleCli assemble;
  assemble.add(app);
  SwatchCli swatch;
  swatch.add(app);
  EditCli edit;
  edit.add(app);

  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    const int status = app.exit(e);
    return status == 0 ? kExitOk : kExitUsage;
  }

  const bool demo = app.get_subcommands().empty();
  if (demo && app.count("--out") == 0) {
    std::fputs(app.help().c_str(), stdout);
    std::fprintf(stderr,
                 "fogrender: nothing to do: give a subcommand, or --out DIR for the demo\n");
    return kExitUsage;
  }
  preview.finish();
  if (*scene.command && !scene.finish()) return kExitUsage;
  if (*animate.command && !animate.finish()) return kExitUsage;

  catchInterrupt();
  // Assembling reads frames and writes pictures: it needs no module.
  if (*assemble.command) return runAssemble(global, assemble.options);
  std::string error;
  const std::unique_ptr<TextureModule> module = TextureModule::load(global.texturesDir, error);
  if (!module) {
    std::fprintf(stderr, "fogrender: %s\n", error.c_str());
    return kExitFailed;
  }

  if (*params.command) return runParams(*module, global, params.options);
  if (*preview.command) return runPreview(*module, global, preview.options);
  if (*scene.command) return runScene(*module, global, scene.scene.options);
  if (*animate.command) return runAnimate(*module, global, animate.options);
  if (*swatch.command) return runSwatch(*module, global, swatch.options);
  if (*edit.command) return runEdit(*module, global, edit.options);
  return runDemo(*module, global);
}

} // namespace
} // namespace fogrender

int main(int argc, char **argv) {
  try {
    return fogrender::run(argc, argv);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "fogrender: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "fogrender: unexpected failure\n");
  }
  return fogrender::kExitFailed;
}
