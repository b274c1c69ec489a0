// viewer_window.h - fogviewer --window: the session's scene in a window,
// flown through with the mouse and keys, with the layer stack, the
// plug-in's menu and popups, its properties frames and its questions as
// panels and dialogs of the window. The window draws each frame with the
// scene renderer that RENDER uses.
#pragma once

#include <memory>

#include "app_window.h"
#include "viewer_session.h"

namespace fogviewer {

struct WindowChoices {
  bool vsync = true;
  // Questions are asked in the window; false when --yes or --no answer them.
  bool askInWindow = true;
};

// Opens the window, hidden until runViewerWindow shows it, before the
// scripts run: without a display the user learns it at once. Null after
// printing one line on standard error when there is no display or no
// suitable GL context.
std::unique_ptr<fogwindow::AppWindow> openViewerWindow(const WindowChoices &choices);

// Shows the window on the session's scene and view and runs it until the
// user closes it; then closes every layer (a changed one asks in the window
// whether to save it). The exit status: 0, or 1 when a save at close failed.
int runViewerWindow(fogwindow::AppWindow &window, ViewerSession &session,
                    const WindowChoices &choices);

} // namespace fogviewer
