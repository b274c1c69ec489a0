// viewer_window.h - fogviewer --window: the session's scene in a window,
// flown through with the mouse and keys, with the layer stack, the
// plug-in's menu and popups, its properties frames and its questions as
// panels and dialogs of the window. The window draws each frame with the
// scene renderer that RENDER uses, and its panels act through the toolkit
// stand-in's own operations and the session's commands.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_window.h"
#include "dialogs.h"
#include "flight_controls.h"
#include "frame_panels.h"
#include "icon_textures.h"
#include "panel_actions.h"
#include "scene_renderer.h"
#include "viewer_session.h"

namespace fogviewer {

struct WindowChoices {
  bool vsync = true;
  // Questions are asked in the window; false when --yes or --no answer them.
  bool askInWindow = true;
};

// Opens the window, hidden until it is shown, before the scripts run:
// without a display the user learns it at once. Null after printing one
// line on standard error when there is no display or no suitable GL context.
std::unique_ptr<fogwindow::AppWindow> openViewerWindow(const WindowChoices &choices);

class ViewerWindow : public fogwindow::FrameClient {
 public:
  // Works on the session's scene from its present view. `failure`, when not
  // empty, is why the session failed before the window opened (a plug-in
  // that did not load): it is shown first, and close() then gives 1. The
  // off-screen context of RENDER goes: from now on the window's context is
  // current on this thread.
  ViewerWindow(fogwindow::AppWindow &window, ViewerSession &session, const WindowChoices &choices,
               const std::string &failure = {});
  ~ViewerWindow() override;
  ViewerWindow(const ViewerWindow &) = delete;
  ViewerWindow &operator=(const ViewerWindow &) = delete;

  // Shows the window at the view's size.
  void show();
  // One pass of the loop, then the actions the panels queued and the errors
  // the viewer showed meanwhile; false once the user asked to close.
  bool step();
  // Closes every layer (a changed one asks in the window whether to save
  // it) and keeps the reasons of failed saves up until they are seen. The
  // exit status: 0, or 1 when a save failed or the session failed before.
  int close();

  // The eye now, and the flight speed in scene units per second (Shift not
  // counted).
  const View &view() const { return view_; }
  double speed() const;
  // Puts the eye at `view`'s position and direction (the window keeps its
  // size), as a fixed flight path does.
  void moveEye(const View &view);

  void event(const SDL_Event &event, bool panelsWantIt) override;
  void frame(fogwindow::AppWindow &window, double seconds, int width, int height) override;
  void drawn(fogwindow::AppWindow &window) override;

 private:
  void key(const SDL_Keysym &key, bool panelsWantIt);
  void goHome();
  FlightPush heldKeys() const;
  float menuBar(PanelActions &actions);
  std::string fogAtEye() const;
  void statusLine(float width, float height);
  void runQueue();
  void showNewErrors(bool tell);
  bool ask(const std::string &question, const std::string &no, const std::string &yes);
  void takeScreenshot(fogwindow::AppWindow &window);
  bool idle() const;

  fogwindow::AppWindow &window_;
  ViewerSession &session_;
  View view_;
  TerrainMesh mesh_;
  IconTextures icons_;
  Dialogs dialogs_;
  FramePanels frames_;
  std::vector<std::function<void()>> queue_;
  std::string status_;
  UikPart *menu_ = nullptr;
  std::size_t errorsSeen_ = 0;
  bool failedBefore_ = false;
  double speedFactor_ = 1.0;
  double frameMs_ = 0.0;
  int quietFrames_ = 0;
  bool dragging_ = false;
  bool closeWanted_ = false;
  bool closing_ = false;
  bool giveUp_ = false;
  bool screenshotWanted_ = false;
  bool insideFrame_ = false;
};

// Shows the window on the session's scene and view and runs it until the
// user closes it, then closes the session in it (ViewerWindow::close). The
// exit status.
int runViewerWindow(fogwindow::AppWindow &window, ViewerSession &session,
                    const WindowChoices &choices, const std::string &pluginFailure = {});

} // namespace fogviewer
