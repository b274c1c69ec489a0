// app_window.cpp - SDL2's window and OpenGL context, Dear ImGui's set-up and
// the loop pass behind fogwindow::AppWindow.
#include "app_window.h"

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdlib>

namespace fogwindow {
namespace {

// Not in every gl.h: the profile query of OpenGL 3.2 and later.
constexpr GLenum kContextProfileMask = 0x9126;
constexpr GLint kCoreProfileBit = 0x1;
constexpr int kStencilBits = 8;

std::string sdlError() {
  const char *text = SDL_GetError();
  return text != nullptr && *text != '\0' ? text : "no reason given";
}

// What is wrong with the current context for fixed-function drawing with a
// stencil buffer, or nothing.
std::string contextProblem() {
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (stencil < kStencilBits) {
    return "the OpenGL context has " + std::to_string(stencil) +
           " stencil bits; the fog drawing needs " + std::to_string(kStencilBits);
  }
  GLint major = 0;
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  if (version != nullptr) major = std::atoi(version);
  if (major >= 3) {
    GLint profile = 0;
    glGetIntegerv(kContextProfileMask, &profile);
    while (glGetError() != GL_NO_ERROR) {
    }
    if ((profile & kCoreProfileBit) != 0) {
      return "the OpenGL context is a core profile; the fixed-function drawing needs a "
             "compatibility profile";
    }
  }
  return {};
}

bool isSet(const char *variable) {
  const char *value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL's video on a real display: X11 where DISPLAY names one, else Wayland.
// Left to itself SDL would fall back to its invisible off-screen driver,
// and the user would get a window nobody can see; a driver chosen in
// SDL_VIDEODRIVER is taken as the user's wish.
bool initVideo(OpenFailure &failure) {
  if (isSet("SDL_VIDEODRIVER")) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0) return true;
    failure = {OpenFailure::Kind::NoDisplay, sdlError()};
    return false;
  }
  std::vector<const char *> drivers;
  if (isSet("DISPLAY")) drivers.push_back("x11");
  if (isSet("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (drivers.empty()) {
    failure = {OpenFailure::Kind::NoDisplay, "neither DISPLAY nor WAYLAND_DISPLAY is set"};
    return false;
  }
  for (const char *driver : drivers) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0) return true;
    failure = {OpenFailure::Kind::NoDisplay, sdlError()};
  }
  return false;
}

} // namespace

std::unique_ptr<AppWindow> AppWindow::open(const WindowSettings &settings, OpenFailure &failure) {
  failure = {};
  // Signals belong to the program: SDL would turn SIGINT and SIGTERM into a
  // request to close the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!initVideo(failure)) return nullptr;
  std::unique_ptr<AppWindow> window(new AppWindow);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kStencilBits);
  window->window_ =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       std::max(settings.width, 1), std::max(settings.height, 1),
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                           (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
  if (window->window_ == nullptr) {
    failure = {OpenFailure::Kind::NoContext,
               "no OpenGL window with a compatibility profile, depth and an 8-bit stencil "
               "buffer: " +
                   sdlError()};
    return nullptr;
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (window->context_ == nullptr) {
    failure = {OpenFailure::Kind::NoContext,
               "no OpenGL compatibility profile context: " + sdlError()};
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  if (const std::string problem = contextProblem(); !problem.empty()) {
    failure = {OpenFailure::Kind::NoContext, problem};
    return nullptr;
  }
  // A display without vsync simply swaps at once.
  SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO &io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  window->imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window->window_, window->context_);
  window->imguiGl_ = ImGui_ImplOpenGL2_Init();
  if (!window->imguiSdl_ || !window->imguiGl_) {
    failure = {OpenFailure::Kind::NoContext, "the panels could not be set up on the context"};
    return nullptr;
  }
  // Another GL context (an off-screen one of another API) may be made
  // current on the thread before the window is shown.
  if (settings.hidden) SDL_GL_MakeCurrent(window->window_, nullptr);
  return window;
}

AppWindow::~AppWindow() {
  if (imguiGl_) ImGui_ImplOpenGL2_Shutdown();
  if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
  if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  // SDL's video stays up, and with it the connection to the display: closing
  // that connection makes Mesa unload its driver, which loses track of
  // memory it still holds (the same reason the off-screen EGL display stays
  // open). The process's end closes it.
}

int AppWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int AppWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void AppWindow::show(int width, int height) {
  if (width >= 1 && height >= 1) SDL_SetWindowSize(window_, width, height);
  SDL_ShowWindow(window_);
  SDL_GL_MakeCurrent(window_, context_);
}

void AppWindow::runFrame(FrameClient &client, bool waitForEvent) {
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  constexpr int kLongestWaitMs = 500;
  if (waitForEvent && pending_.empty()) {
    SDL_WaitEventTimeout(nullptr, kLongestWaitMs);
    if (lastFrame_ != 0) lastFrame_ = SDL_GetPerformanceCounter();
  }
  SDL_Event polled;
  while (SDL_PollEvent(&polled) != 0) pending_.push_back(polled);
  // Events are handed on a few at a time, as a person makes them: a press
  // after a move, or a second press or release, waits for the next frame.
  // ImGui sees the state once a frame, and would otherwise miss a click
  // that arrives together with the move to its button, or a key pressed and
  // released between two frames.
  bool moved = false;
  bool pressed = false;
  while (!pending_.empty()) {
    const SDL_Event event = pending_.front();
    const bool press = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                       event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
    const bool move = event.type == SDL_MOUSEMOTION;
    if ((press && (moved || pressed)) || (move && pressed)) break;
    pending_.pop_front();
    moved |= move;
    pressed |= press;
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO &io = ImGui::GetIO();
    bool panels = false;
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        panels = io.WantCaptureKeyboard;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
        panels = io.WantCaptureMouse;
        break;
      default:
        break;
    }
    client.event(event, panels);
  }

  const uint64_t now = SDL_GetPerformanceCounter();
  const double seconds = lastFrame_ == 0 ? 0.0
                                         : static_cast<double>(now - lastFrame_) /
                                               static_cast<double>(SDL_GetPerformanceFrequency());
  lastFrame_ = now;

  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const int w = width();
  const int h = height();
  client.frame(*this, seconds, w, h);
  ImGui::Render();

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glViewport(0, 0, w, h);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();

  client.drawn(*this);
  SDL_GL_SwapWindow(window_);
}

RgbPicture AppWindow::readBack() const {
  RgbPicture picture;
  picture.width = width();
  picture.height = height();
  const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
  std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(picture.height));
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glPopClientAttrib();
  // GL counts rows from the bottom; pictures start at the top.
  picture.pixels.resize(bottomUp.size());
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t *source =
        bottomUp.data() + static_cast<size_t>(picture.height - 1 - y) * rowBytes;
    std::copy(source, source + rowBytes, picture.pixels.data() + static_cast<size_t>(y) * rowBytes);
  }
  return picture;
}

} // namespace fogwindow
