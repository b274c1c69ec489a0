// viewer_window.cpp - the window's loop: input to flight, the scene drawn by
// the scene renderer, the panels over it, the queued panel actions run
// between frames, questions as nested loops, and the session closed in the
// window.
#include "viewer_window.h"

#include <imgui.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flight_controls.h"
#include "layer_label.h"
#include "stack_panel.h"
#include "ui_control.h"
#include "viewer_control.h"

namespace fogviewer {
namespace {

// Height of the status line, which also sets where the stack panel ends.
constexpr float kStatusHeight = 26.0f;
constexpr float kFrameMargin = 16.0f;
// Frames after the last input before the loop sleeps until the next event:
// ImGui needs a few to settle what the input changed.
constexpr int kSettleFrames = 3;
// The Mist layer's attribute tags for its bottom and top elevations.
constexpr int32_t kBottomElevationTag = 3;
// fogAtEye reads these two tags to tell whether the eye's elevation lies inside a Mist layer.
constexpr int32_t kTopElevationTag = 4;

// A layer counts as Mist when its type name is exactly "Mist".
bool isMist(FeatureLayer *layer) {
  if (layer->methods == nullptr || layer->methods->typeNameGet == nullptr) return false;
  const char *type = layer->methods->typeNameGet();
  return type != nullptr && std::string(type) == "Mist";
}

} // namespace

// The eye starts at the session's view, which Home returns to. errorsSeen_ starts at the log's
// current size, so errors logged earlier do not open dialogs; a non-empty `failure` is shown and
// makes close return 1.
ViewerWindow::ViewerWindow(fogwindow::AppWindow &window, ViewerSession &session,
                           const WindowChoices &choices, const std::string &failure)
    : window_(window),
      session_(session),
      view_(session.view()),
      mesh_(makeTerrainMesh(session.terrain(), session.scene(), session.renderer().maxVertices())),
      errorsSeen_(viewerhost::errorLog().size()),
      failedBefore_(!failure.empty()) {
  session.renderer().releaseContext();
  if (!failure.empty()) dialogs_.showError(failure);
  const LayerPlugin &plugin = session.plugin();
  if (plugin.script != nullptr) {
    ErrorReport report = nullptr;
    // The plug-in's menu is found by name in its UI script and extracted for the scene; when it is
    // not found menu_ stays null and the menu bar shows only File.
    UikPart *menu = uik_FindMenu(plugin.script, plugin.menuName().c_str(), &report);
    if (menu != nullptr)
      menu_ = uik_MenuExtract(menu, viewerhost::scenePart(session.scene()), &report);
    if (report != nullptr) hvis_ProcessErrorReport(&report);
  }
  // With askInWindow, the viewer's questions go to ask, which runs frames until answered; the
  // destructor clears the callback so it never reaches a destroyed window.
  if (choices.askInWindow) {
    viewerhost::setAnswerCallback(
        [this](const std::string &question, const std::string &no, const std::string &yes) {
          return ask(question, no, yes);
        });
  }
}

ViewerWindow::~ViewerWindow() {
  viewerhost::setAnswerCallback({});
}

void ViewerWindow::show() {
  window_.show(view_.width, view_.height);
}

// After kSettleFrames quiet frames runFrame is told it may wait for the next event.
bool ViewerWindow::idle() const {
  return quietFrames_ >= kSettleFrames;
}

// Order: the frame is built and shown, then the queued panel actions run, then errors they logged
// appear as dialogs and on standard error. False once closing is wanted.
bool ViewerWindow::step() {
  window_.runFrame(*this, idle());
  runQueue();
  showNewErrors(true);
  return !closeWanted_;
}

double ViewerWindow::speed() const {
  return baseFlightSpeed(session_.terrain()) * speedFactor_;
}

// Any event resets the quiet count, so the loop wakes for a few settling frames.
void ViewerWindow::event(const SDL_Event &e, bool panelsWantIt) {
  quietFrames_ = 0;
  switch (e.type) {
    case SDL_QUIT:
      // While a question is open, closing the window refuses the question instead of quitting.
      // During close, a second quit sets giveUp_ so close stops waiting on its dialogs.
      if (dialogs_.asking()) {
        dialogs_.refuseQuestion();
      } else {
        closeWanted_ = true;
        giveUp_ = closing_;
      }
      return;
    case SDL_KEYDOWN:
      key(e.key.keysym, panelsWantIt);
      return;
    case SDL_MOUSEBUTTONDOWN:
      // A drag starts only over the scene, never over a panel or an open dialog; releasing the
      // button ends it anywhere.
      if (e.button.button == SDL_BUTTON_LEFT && !panelsWantIt && !dialogs_.open()) dragging_ = true;
      return;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) dragging_ = false;
      return;
    case SDL_MOUSEMOTION:
      if (dragging_) view_ = turnView(view_, e.motion.xrel, e.motion.yrel);
      return;
    case SDL_MOUSEWHEEL:
      if (!panelsWantIt && !dialogs_.open())
        speedFactor_ = wheelFactorAfter(speedFactor_, e.wheel.y);
      return;
    default:
      return;
  }
}

// A new window size is passed to the scene; the flight step uses the frame's own seconds, so
// distance is speed times time.
void ViewerWindow::frame(fogwindow::AppWindow &, double seconds, int width, int height) {
  insideFrame_ = true;
  if (width >= 1 && height >= 1 && (width != view_.width || height != view_.height)) {
    view_.width = width;
    view_.height = height;
    viewerhost::setWindowSize(session_.scene(), width, height);
  }
  const FlightPush push = heldKeys();
  view_ = flyStep(view_, push, speed(), seconds);
  // A running average: the first frame is taken as is, then each adds a tenth; a 16 ms average and
  // a 26 ms frame give 17 ms.
  frameMs_ = frameMs_ == 0.0 ? seconds * 1000.0 : 0.9 * frameMs_ + 0.1 * seconds * 1000.0;
  // Flying, dragging, pending actions or a pending screenshot keep the loop awake.
  if (push.any() || dragging_ || !queue_.empty() || screenshotWanted_) {
    quietFrames_ = 0;
  } else {
    ++quietFrames_;
  }

  // The scene is drawn before the ImGui panels so they lie over it.
  drawScene(session_.terrain(), mesh_, view_, session_.scene());

  // A PanelActions is made each frame with references to this window's members.
  PanelActions actions{session_, icons_, dialogs_, queue_, status_};
  const float menuHeight = menuBar(actions);
  const float bottom = static_cast<float>(height) - kStatusHeight;
  stackPanel(actions, menuHeight, bottom);
  frames_.draw(actions, kStackPanelWidth + kFrameMargin, menuHeight + kFrameMargin);
  statusLine(static_cast<float>(width), static_cast<float>(height));
  dialogs_.draw(static_cast<float>(width), static_cast<float>(height));
  insideFrame_ = false;
}

// Called once the frame is drawn, so a screenshot asked for by F12 or the menu is read back here
// and taken only once.
void ViewerWindow::drawn(fogwindow::AppWindow &window) {
  if (!screenshotWanted_) return;
  screenshotWanted_ = false;
  takeScreenshot(window);
}

void ViewerWindow::takeScreenshot(fogwindow::AppWindow &window) {
  const std::string name = fogwindow::freeNumberedName("", "fogviewer", ".png");
  // An empty name means every numbered name from 001 to 999 already exists.
  if (name.empty()) {
    status_ = "no free screenshot name: fogviewer_001.png to fogviewer_999.png all exist";
    std::fprintf(stderr, "fogviewer: %s\n", status_.c_str());
    return;
  }
  std::string error;
  if (!fogwindow::writePicturePng(name, window.readBack(), error)) {
    status_ = error;
    std::fprintf(stderr, "fogviewer: %s\n", error.c_str());
    return;
  }
  session_.reportWritten(name);
  // The view it shows, as a script line that renders it again.
  std::printf("fogviewer: %s shows VIEW %.10g %.10g %.10g %.10g %.10g %d %d ;\n", name.c_str(),
              view_.x, view_.y, view_.z, view_.heading, view_.pitch, view_.width, view_.height);
  std::fflush(stdout);
  status_ = "wrote " + name;
}

// An open dialog takes every key. Ctrl+Q quits even when a panel holds the keyboard; F12 and Home
// act only when it does not.
void ViewerWindow::key(const SDL_Keysym &key, bool panelsWantIt) {
  if (dialogs_.open()) {
    dialogs_.key(key.sym);
    return;
  }
  if (key.sym == SDLK_q && (key.mod & KMOD_CTRL) != 0) {
    closeWanted_ = true;
    return;
  }
  if (panelsWantIt) return;
  if (key.sym == SDLK_F12) screenshotWanted_ = true;
  if (key.sym == SDLK_HOME) goHome();
}

void ViewerWindow::goHome() {
  moveEye(session_.view());
}

// Only the eye's place and direction are copied; width and height keep following the window.
void ViewerWindow::moveEye(const View &view) {
  quietFrames_ = 0;
  view_.x = view.x;
  view_.y = view.y;
  view_.z = view.z;
  view_.heading = view.heading;
  view_.pitch = view.pitch;
}

// Reads the keyboard's state rather than events, so a held key moves the eye every frame. Either
// key of a pair counts once and opposite keys cancel: W with S gives forward 0.
FlightPush ViewerWindow::heldKeys() const {
  FlightPush push;
  const ImGuiIO &io = ImGui::GetIO();
  if (dialogs_.open() || io.WantCaptureKeyboard || io.WantTextInput) return push;
  const Uint8 *down = SDL_GetKeyboardState(nullptr);
  const auto held = [down](SDL_Scancode a, SDL_Scancode b) {
    return down[a] != 0 || down[b] != 0 ? 1 : 0;
  };
  // Ctrl+Q ends the session; it does not fly down on the way.
  if ((SDL_GetModState() & KMOD_CTRL) != 0) return push;
  push.forward = held(SDL_SCANCODE_W, SDL_SCANCODE_UP) - held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN);
  push.right = held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT);
  push.up = held(SDL_SCANCODE_E, SDL_SCANCODE_PAGEUP) - held(SDL_SCANCODE_Q, SDL_SCANCODE_PAGEDOWN);
  push.fast = (SDL_GetModState() & KMOD_SHIFT) != 0;
  return push;
}

// Returns the bar's height so the stack panel starts below it; 0 when the bar is not shown.
float ViewerWindow::menuBar(PanelActions &actions) {
  float height = 0.0f;
  if (!ImGui::BeginMainMenuBar()) return height;
  if (ImGui::BeginMenu("File")) {
    if (ImGui::MenuItem("Screenshot", "F12")) screenshotWanted_ = true;
    if (ImGui::MenuItem("Back to the script's view", "Home")) goHome();
    ImGui::Separator();
    if (ImGui::MenuItem("Quit", "Ctrl+Q")) closeWanted_ = true;
    ImGui::EndMenu();
  }
  if (menu_ != nullptr) {
    const std::string title = viewerhost::partTitle(menu_);
    if (ImGui::BeginMenu(title.empty() ? "Layers" : title.c_str())) {
      for (const std::string &item : viewerhost::itemLabels(menu_)) {
        const bool prompts = !viewerhost::itemPrompts(menu_, item).empty();
        if (ImGui::MenuItem(item.c_str(), prompts ? "..." : nullptr))
          actions.chooseItem(menu_, item, viewerhost::sceneLayerContext(session_.scene()));
      }
      ImGui::EndMenu();
    }
  }
  height = ImGui::GetWindowSize().y;
  ImGui::EndMainMenuBar();
  return height;
}

// Reports the first shown Mist layer whose range of elevations holds the eye, bounds included:
// bottom 100 and top 300 with the eye at 300 is inside. attributesGet takes tag and pointer pairs
// ended by 0; its errors are not reported.
std::string ViewerWindow::fogAtEye() const {
  for (const viewerhost::LayerStackEntry &entry : viewerhost::layerStack(session_.scene())) {
    if (!entry.shown || !isMist(entry.layer) || entry.layer->methods->attributesGet == nullptr)
      continue;
    double bottom = 0.0, top = 0.0;
    ErrorReport ignored = nullptr;
    entry.layer->methods->attributesGet(entry.layer, &ignored, kBottomElevationTag, &bottom,
                                        kTopElevationTag, &top, 0);
    if (bottom <= view_.z && view_.z <= top)
      return "inside Mist \"" + layerLabel(entry.layer) + "\"";
  }
  return "outside the fog";
}

void ViewerWindow::statusLine(float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(0, height - kStatusHeight));
  ImGui::SetNextWindowSize(ImVec2(width, kStatusHeight));
  ImGui::Begin("##status", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::Text(
      "eye %.0f, %.0f  elevation %.0f  heading %.0f  pitch %.0f  |  %s  |  speed %.0f/s"
      "  |  %.1f ms  %s%s",
      view_.x, view_.y, view_.z, view_.heading, view_.pitch, fogAtEye().c_str(), speed(), frameMs_,
      status_.empty() ? "" : "|  ", status_.c_str());
  ImGui::End();
}

// Each action is moved out before it runs because an action that queues more can grow the vector
// and move its elements.
void ViewerWindow::runQueue() {
  // An action may queue more; they run in the order chosen.
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    std::function<void()> action = std::move(queue_[i]);
    action();
  }
  queue_.clear();
}

// `errorsSeen_` advances past each shown entry, so every logged error is shown once.
void ViewerWindow::showNewErrors(bool tell) {
  const std::vector<std::string> log = viewerhost::errorLog();
  for (; errorsSeen_ < log.size(); ++errorsSeen_) {
    dialogs_.showError(log[errorsSeen_]);
    if (tell) std::fprintf(stderr, "fogviewer: %s\n", log[errorsSeen_].c_str());
  }
}

// The nested loop only runs frames: actions the panels queue meanwhile wait for the next step or
// for close.
bool ViewerWindow::ask(const std::string &question, const std::string &no, const std::string &yes) {
  if (insideFrame_) {
    // Nothing asks while a frame is drawn; if something did, the answer
    // that changes nothing is the safe one.
    std::fprintf(stderr, "fogviewer: \"%s\" answered %s while the window was drawing\n",
                 question.c_str(), no.c_str());
    return false;
  }
  std::printf("fogviewer: asking \"%s\"\n", question.c_str());
  std::fflush(stdout);
  dialogs_.ask(question, no, yes);
  std::optional<bool> answer;
  while (!(answer = dialogs_.takeAnswer())) window_.runFrame(*this, idle());
  std::printf("fogviewer: \"%s\" answered %s\n", question.c_str(), (*answer ? yes : no).c_str());
  std::fflush(stdout);
  return *answer;
}

// Runs what is still queued, closes the layers, shows their errors as dialogs and draws frames
// until the dialogs are closed or the user quits again. Returns 0 only when the layers saved and
// the plug-in loaded without failure.
int ViewerWindow::close() {
  closing_ = true;
  closeWanted_ = false;
  runQueue();
  const bool saved = session_.closeLayers();
  // closeLayers told each failure on standard error already.
  showNewErrors(false);
  while (dialogs_.open() && !giveUp_) window_.runFrame(*this, idle());
  return saved && !failedBefore_ ? 0 : 1;
}

std::unique_ptr<fogwindow::AppWindow> openViewerWindow(const WindowChoices &choices) {
  fogwindow::WindowSettings settings;
  settings.title = "fogviewer";
  settings.vsync = choices.vsync;
  // The window opens hidden; show later reveals it at the view's size.
  settings.hidden = true;
  fogwindow::OpenFailure failure;
  std::unique_ptr<fogwindow::AppWindow> window = fogwindow::AppWindow::open(settings, failure);
  if (window) return window;
  if (failure.kind == fogwindow::OpenFailure::Kind::NoDisplay) {
    std::fprintf(stderr,
                 "fogviewer: no display: fogviewer --window needs an X or Wayland display; "
                 "without --window it renders to files\n");
  } else {
    std::fprintf(stderr, "fogviewer: no OpenGL context for the window: %s\n",
                 failure.reason.c_str());
  }
  return nullptr;
}

// Steps until closing is wanted, then returns close's exit status.
int runViewerWindow(fogwindow::AppWindow &window, ViewerSession &session,
                    const WindowChoices &choices, const std::string &pluginFailure) {
  ViewerWindow viewer(window, session, choices, pluginFailure);
  viewer.show();
  while (viewer.step()) {
  }
  return viewer.close();
}

} // namespace fogviewer
