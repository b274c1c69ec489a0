// app_window.h - the window layer both stand-in programs share: one SDL2
// window with an OpenGL compatibility context (double buffered, 24-bit depth,
// 8-bit stencil, as the plug-ins' fixed-function drawing needs), Dear ImGui
// on it through its SDL2 and OpenGL2 back ends, and the one shape of event
// loop every window of the project runs.
//
// Usage:
//   fogwindow::WindowSettings settings{"fogviewer", 1280, 720};
//   fogwindow::OpenFailure failure;
//   auto window = fogwindow::AppWindow::open(settings, failure);
//   if (!window) { say failure.reason; exit 1 }
//   while (!client.finished()) window->runFrame(client);
//
// runFrame is one pass of the loop: the pending events go to ImGui and then
// to the client (a press that follows a move, or another press, waits for
// the next pass, so that ImGui sees every click where it was made); the client draws its picture
// with GL and builds its panels (FrameClient::frame); the panels are drawn over the picture with
// every GL attribute, client attribute and both matrices saved before and
// restored after, so the client's drawing never meets state the panels left;
// the client may read the finished picture back (FrameClient::drawn); then
// the buffers are swapped. A modal question is a nested loop of runFrame
// calls until it is answered.
//
// One window at a time; everything runs on the thread that opened it. The
// connection to the display stays open until the process ends, so a later
// window opens on the same display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace fogwindow {

struct WindowSettings {
  std::string title;
  int width = 1280;
  int height = 720;
  // Swaps wait for the display's refresh where it offers that.
  bool vsync = true;
  // Opened hidden (and without its context current), for a program with
  // work to do before it shows it with show().
  bool hidden = false;
};

struct OpenFailure {
  enum class Kind {
    None,
    NoDisplay, // no X or Wayland display to open a window on
    NoContext, // a window, but no OpenGL context as the drawing needs
  };
  Kind kind = Kind::None;
  std::string reason; // one line, no program name
};

// A picture read back from the window: rows from the top, 3 bytes (red,
// green, blue) per pixel, no padding.
struct RgbPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

class AppWindow;

// What a program does in each pass of the loop.
class FrameClient {
 public:
  virtual ~FrameClient() = default;
  // An event, after ImGui has seen it. `panelsWantIt` is true when the event
  // is keyboard input while a panel has the keyboard focus, or mouse input
  // over a panel: the program then leaves it to the panels.
  virtual void event(const SDL_Event &event, bool panelsWantIt) = 0;
  // Draws the picture into the drawable (width x height pixels) with GL and
  // builds the panels with ImGui calls. `seconds` is the time since the
  // previous frame began (0 for the first).
  virtual void frame(AppWindow &window, double seconds, int width, int height) = 0;
  // The frame is complete in the back buffer, panels included, and not yet
  // shown: the moment to read it back.
  virtual void drawn(AppWindow &window) { (void)window; }
};

class AppWindow {
 public:
  // Opens the window, shown, with its context current and ImGui set up
  // (ImGui keeps no settings file: nothing is written into the folder the
  // program runs in). Null with `failure` filled when it cannot.
  static std::unique_ptr<AppWindow> open(const WindowSettings &settings, OpenFailure &failure);
  ~AppWindow();
  AppWindow(const AppWindow &) = delete;
  AppWindow &operator=(const AppWindow &) = delete;

  // Shows a hidden window at `width` x `height` (changed only when both are
  // 1 or more) and makes its context current.
  void show(int width, int height);

  // One pass of the loop (see the top of this file). With `waitForEvent`
  // the pass first sleeps until an event comes (at most half a second), for
  // a program with nothing moving; the time slept does not count in the
  // next frame's seconds, so nothing jumps when the user starts to move.
  void runFrame(FrameClient &client, bool waitForEvent = false);

  // The whole back buffer as it is now: call it from FrameClient::drawn.
  RgbPicture readBack() const;

  // The drawable's size in pixels.
  int width() const;
  int height() const;

  SDL_Window *sdlWindow() const { return window_; }

 private:
  AppWindow() = default;

  SDL_Window *window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool imguiSdl_ = false;
  bool imguiGl_ = false;
  uint64_t lastFrame_ = 0;
  std::deque<SDL_Event> pending_; // polled, not yet handed on
};

// Writes a picture as a PNG file through the safe replacement of a user's
// file. False with "cannot write <path>: <reason>" in `error`.
bool writePicturePng(const std::string &path, const RgbPicture &picture, std::string &error);

// The first "<stem>_NNN<extension>" (NNN from 001) with no file of that name
// in `folder`; empty when all 999 are taken.
std::string freeNumberedName(const std::string &folder, const std::string &stem,
                             const std::string &extension);

} // namespace fogwindow
