// edit_command.cpp - "fogrender edit": the material editor's window.
#include <cstdio>

#include "app_window.h"
#include "editor_commands.h"
#include "editor_layout.h"
#include "editor_session.h"
#include "editor_window.h"
#include "interrupt.h"

namespace fogrender {

// Opens the window at the layout's fixed size and runs the editor until it ends. A Ctrl-C during
// the loop turns the exit code into kExitInterrupted instead of kExitOk.
int runEdit(const TextureModule &module, const GlobalOptions &global, const EditOptions &options) {
  (void)global;
  fogwindow::OpenFailure failure;
  const std::unique_ptr<fogwindow::AppWindow> window = fogwindow::AppWindow::open(
      {"fogrender edit", layout::kWindowWidth, layout::kWindowHeight, true}, failure);
  if (!window) {
    std::fprintf(stderr, "fogrender: cannot open the editor window: %s\n", failure.reason.c_str());
    return kExitFailed;
  }
  // A material file that cannot be read does not stop the editor; runEditorLoop reports
  // openProblem in the status line and the session keeps its defaults.
  EditorSession session(module, options.materialFile);
  runEditorLoop(session, *window, session.openProblem());
  return interrupted() ? kExitInterrupted : kExitOk;
}

} // namespace fogrender
