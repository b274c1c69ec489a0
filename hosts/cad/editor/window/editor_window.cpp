// editor_window.cpp - the editor's panels and its loop.
#include "editor_window.h"

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor_layout.h"
#include "interrupt.h"
#include "swatch.h"

namespace fogrender {
namespace {

using namespace layout;

// Panels stay where the layout puts them.
constexpr ImGuiWindowFlags kFixedPanel = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings;

// The slice of a frame the scene may take, and the first time the module's
// preview may run before the frame must be shown; each time it is stopped
// for taking longer, it gets twice as long, so that on a slow machine it
// still ends.
constexpr double kSceneSliceSeconds = 0.012;
constexpr double kPreviewSliceSeconds = 0.040;
// The preview's abort test looks at the window's input this often (pixels).
constexpr int kInputCheckEvery = 256;

// The clock's slider runs over this many seconds; typed values may go
// beyond.
constexpr float kTimeSliderSeconds = 60.0f;

// Used for refused edits and for the warning that opening a file drops unsaved changes.
const ImVec4 kRefusalColour(1.0f, 0.45f, 0.4f, 1.0f);

// Measured on the steady clock, so changes to the wall-clock time cannot lengthen or shorten a
// frame's slices.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Position and size are set again every frame, which keeps the panel fixed. Every caller calls
// ImGui::End whatever Begin returns, as ImGui requires.
bool beginPanel(const char *name, float x, float y, float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  return ImGui::Begin(name, nullptr, kFixedPanel);
}

// An empty texture reserves a swatch-sized blank area, so the widgets after it stay where they
// would be once a picture arrives.
void image(const PictureTexture &texture) {
  if (texture.empty()) {
    ImGui::Dummy(ImVec2(float(kSwatchWidth), float(kSwatchHeight)));
    return;
  }
  ImGui::Image(texture.id(), ImVec2(float(texture.width()), float(texture.height())));
}

// The slider's range for a number whose default is `value`: from 0 (or as
// far below it) to four times it, at least 1.
void sliderRange(double value, float &low, float &high) {
  // Examples: a default of 2.5 gives 0..10, a default of 0.1 gives 0..1 because high is at least
  // 1, and a default of -3 gives -12..12.
  high = std::max(1.0f, 4.0f * static_cast<float>(std::fabs(value)));
  low = value < 0.0 ? -high : 0.0f;
}

} // namespace

// entries_ gets one string per field now, and parameterRow indexes it by field position, so the
// row code relies on the session's field count staying at this size. frameStart_ is set so
// secondsSince has a start before the first frame.
EditorWindow::EditorWindow(EditorSession &session, fogwindow::AppWindow &window)
    : session_(session),
      window_(window),
      previewSlice_(kPreviewSliceSeconds),
      entries_(session.fields().size()) {
  frameStart_ = Clock::now();
}

// True only when the clock is paused, no preview is wanted and the progressive scene is complete;
// the loop then waits for input instead of drawing.
bool EditorWindow::idle() const {
  return !session_.time().playing() && !session_.preview().wanted() && session_.scene().done();
}

// Also stores the message for statusLine, which shows it until the next message replaces it.
void EditorWindow::say(const std::string &message) {
  status_ = message;
  std::fprintf(stderr, "fogrender: %s\n", message.c_str());
}

// An unchanged document closes at once. Otherwise closeAsked_ makes closeQuestion open the "Save
// changes?" popup on the next frame, and it also routes keys to that question.
void EditorWindow::requestClose() {
  if (!session_.document().changed()) {
    finished_ = true;
    return;
  }
  closeAsked_ = true;
}

// Window-close and quit events both go through requestClose. While the close question is open,
// only S, D and Escape act, and every other shortcut is ignored.
void EditorWindow::event(const SDL_Event &event, bool panelsWantIt) {
  if (event.type == SDL_QUIT ||
      (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
    requestClose();
    return;
  }
  if (event.type != SDL_KEYDOWN) return;
  const SDL_Keycode key = event.key.keysym.sym;
  const bool control = (event.key.keysym.mod & KMOD_CTRL) != 0;
  if (closeAsked_) {
    // The question's answers by key: Save, Don't save, Escape to go on.
    if (key == SDLK_s) saveAndClose();
    if (key == SDLK_d) finished_ = true;
    if (key == SDLK_ESCAPE) closeAsked_ = false;
    return;
  }
  if (control && key == SDLK_q) requestClose();
  if (control && key == SDLK_s) saveFile();
  if (control && key == SDLK_o) fileQuestion_ = FileQuestion::Open;
  if (control && (event.key.keysym.mod & KMOD_SHIFT) != 0 && key == SDLK_c) copyParameterText();
  // Space toggles playback only when the panels do not want the keyboard, so a space typed into an
  // entry or the text box never starts the clock.
  if (!panelsWantIt && key == SDLK_SPACE) session_.time().setPlaying(!session_.time().playing());
}

// Order matters: the swatch first, then the preview, then the scene. All three budgets are
// measured from the same frameStart_, so time spent earlier counts against the later ones.
void EditorWindow::updatePictures() {
  if (session_.updateSwatch()) swatch_.upload(session_.swatch());
  // The preview gives way as soon as input waits or the frame has run
  // long: it is stopped at the next pixel and drawn again from the start
  // in a later frame.
  int sinceCheck = 0;
  bool mustRedraw = false;
  bool tookLong = false;
  // The preview's abort test, called for each pixel. It looks at input and the clock only on every
  // 256th call (kInputCheckEvery). Once it has answered true it keeps answering true at no cost,
  // so the draw stops quickly.
  const std::function<bool()> redraw = [&] {
    if (mustRedraw) return true;
    if (++sinceCheck < kInputCheckEvery) return false;
    sinceCheck = 0;
    SDL_PumpEvents();
    tookLong = secondsSince(frameStart_) > previewSlice_;
    // Any waiting event of any type counts as input that should be answered before the preview
    // goes on.
    mustRedraw = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || tookLong;
    return mustRedraw;
  };
  if (session_.preview().wanted()) {
    // draw returns true only for a finished picture, which alone is uploaded and resets the slice.
    // A stop caused by input leaves the slice unchanged; a stop for time doubles it.
    if (session_.preview().draw(redraw)) {
      preview_.upload(session_.preview().shown());
      previewSlice_ = kPreviewSliceSeconds;
    } else if (tookLong) {
      previewSlice_ *= 2.0;
    }
  }
  // The scene keeps working while under 12 ms have passed since frameStart_. A long swatch or
  // preview in the same frame leaves the scene little or no time.
  const bool sceneMoved =
      session_.scene().work([&] { return secondsSince(frameStart_) < kSceneSliceSeconds; });
  // Uploads on progress, and also when nothing has been uploaded yet, so the scene panel shows a
  // picture from the first frame.
  if (sceneMoved || scene_.empty()) scene_.upload(session_.scene().picture());
}

// frameStart_ is reset before anything else, because both picture slices are measured from it. The
// clock advances by `seconds` before the pictures are updated.
void EditorWindow::frame(fogwindow::AppWindow &window, double seconds, int width, int height) {
  frameStart_ = Clock::now();
  session_.advanceTime(seconds);
  updatePictures();

  glClearColor(0.16f, 0.17f, 0.19f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // The SDL title is only set when the text differs from the last one set, not on every frame.
  const std::string title = "fogrender edit - " + session_.document().title();
  if (title != title_) {
    SDL_SetWindowTitle(window.sdlWindow(), title.c_str());
    title_ = title;
  }
  menuBar();
  swatchPanel();
  previewPanel();
  parametersPanel();
  scenePanel();
  timePanel();
  // Takes the real window height so the status line sits at the bottom even if the window is not
  // at its layout size; width is not used.
  statusLine(height);
  fileQuestion();
  closeQuestion();
  (void)width;
}

void EditorWindow::menuBar() {
  // ImGui requires EndMainMenuBar only after BeginMainMenuBar returned true, hence the early
  // return.
  if (!ImGui::BeginMainMenuBar()) return;
  if (ImGui::BeginMenu("File")) {
    if (ImGui::MenuItem("Open...", "Ctrl+O")) fileQuestion_ = FileQuestion::Open;
    if (ImGui::MenuItem("Save", "Ctrl+S")) saveFile();
    if (ImGui::MenuItem("Save as...")) fileQuestion_ = FileQuestion::SaveAs;
    ImGui::Separator();
    if (ImGui::MenuItem("Copy parameter text", "Ctrl+Shift+C")) copyParameterText();
    ImGui::Separator();
    if (ImGui::MenuItem("Quit", "Ctrl+Q")) requestClose();
    ImGui::EndMenu();
  }
  ImGui::EndMainMenuBar();
}

void EditorWindow::swatchPanel() {
  // The panel is the swatch plus kInset on each side, e.g. a 256-pixel swatch gives 256 + 16 = 272
  // pixels.
  if (beginPanel("swatch", kSwatchPanelX, kSwatchPanelY, kSwatchWidth + 2 * kInset,
                 kSwatchHeight + 2 * kInset)) {
    ImGui::SetCursorPos(ImVec2(kInset, kInset));
    image(swatch_);
  }
  ImGui::End();
}

void EditorWindow::previewPanel() {
  if (beginPanel("preview", kPreviewPanelX, kPreviewPanelY, kSwatchWidth + 2 * kInset,
                 kSwatchHeight + kPreviewCaption + 2 * kInset)) {
    ImGui::SetCursorPos(ImVec2(kInset, kInset));
    ImGui::TextUnformatted("Texture picture (the module's own)");
    ImGui::SetCursorPos(ImVec2(kInset, kInset + kPreviewCaption));
    image(preview_);
  }
  ImGui::End();
}

// On success the shown refusal is cleared. On failure the reader's description stays under the
// text box and also goes to the status line and standard error.
void EditorWindow::setValue(const std::string &name, const std::string &value) {
  MaterialFileError refused;
  if (session_.setValue(name, value, refused)) {
    refusal_.clear();
  } else {
    refusal_ = refused.describe();
    say(refusal_);
  }
}

// PushID(index) gives each row its own ID scope, so the repeated labels "##slider", "##colour" and
// "##entry" do not clash between rows.
void EditorWindow::parameterRow(size_t index, const ParameterField &field) {
  // Rows are spaced kRowHeight apart, e.g. row 3 starts at 8 + 3 * 24 = 80 pixels from the panel's
  // top.
  const float top = kInset + float(index) * kRowHeight;
  ImGui::PushID(int(index));
  ImGui::SetCursorPos(ImVec2(kInset, top + 3.0f));
  ImGui::TextUnformatted(field.name.c_str());
  ImGui::SetCursorPos(ImVec2(kInset + kNameWidth, top));
  ImGui::SetNextItemWidth(kSliderWidth);
  const std::string value = session_.valueOf(field);
  switch (field.kind) {
    case FieldKind::WholeNumber: {
      // The whole-number range follows the current value, e.g. 5 gives 0..10, and dragging to 10
      // widens it to 0..20 on the next frame. A non-number reads as 0 and gives 0..1.
      int number = std::atoi(value.c_str());
      if (ImGui::SliderInt("##slider", &number, 0, std::max(1, 2 * number)))
        setValue(field.name, std::to_string(number));
      break;
    }
    case FieldKind::Number: {
      // Unlike whole numbers, the range comes from the field's default through sliderRange, so it
      // stays put while the value changes.
      float number = std::strtof(value.c_str(), nullptr);
      float low = 0.0f;
      float high = 1.0f;
      sliderRange(std::strtod(field.defaultValue.c_str(), nullptr), low, high);
      if (ImGui::SliderFloat("##slider", &number, low, high, "%.3f"))
        setValue(field.name, numberText(number));
      break;
    }
    case FieldKind::Colour: {
      float colour[3] = {0.0f, 0.0f, 0.0f};
      // Components that sscanf cannot read stay 0, e.g. "0.5 x" gives 0.5 0 0.
      std::sscanf(value.c_str(), "%f %f %f", &colour[0], &colour[1], &colour[2]);
      if (ImGui::ColorEdit3("##colour", colour, ImGuiColorEditFlags_Float)) {
        // Each component is clamped to 0..1 before the colour is written back as three numbers
        // separated by spaces.
        for (float &c : colour) c = std::clamp(c, 0.0f, 1.0f);
        setValue(field.name,
                 numberText(colour[0]) + " " + numberText(colour[1]) + " " + numberText(colour[2]));
      }
      break;
    }
    // Name fields get no slider; they are set through the typed entry alone.
    case FieldKind::Name:
      break;
  }
  // The typed entry: the text goes to the material reader as it was typed.
  ImGui::SetCursorPos(ImVec2(kInset + kEntryX, top));
  ImGui::SetNextItemWidth(kEntryWidth);
  std::string &entry = entries_[index];
  // Taken with Enter, or when the entry is left after typing.
  if (ImGui::InputText("##entry", &entry, ImGuiInputTextFlags_EnterReturnsTrue) ||
      ImGui::IsItemDeactivatedAfterEdit())
    setValue(field.name, entry);
  // While the entry is not being edited it is reloaded from the session every frame. A refused
  // entry therefore falls back to the current value, and slider changes show up here; while it is
  // active, the typing is kept.
  if (!ImGui::IsItemActive()) entry = session_.valueOf(field);
  ImGui::PopID();
}

// textEdited_ is cleared only on success, so the next textBox call reloads the document's text.
// After a refusal the typed text stays for correction.
void EditorWindow::applyText() {
  MaterialFileError refused;
  if (session_.setText(text_, refused)) {
    refusal_.clear();
    textEdited_ = false;
  } else {
    refusal_ = refused.describe();
    say(refusal_);
  }
}

void EditorWindow::textBox() {
  // Until the user types, the box mirrors the document every frame, so edits made in the rows show
  // up in the text.
  if (!textEdited_) text_ = session_.document().text();
  ImGui::SetCursorPos(ImVec2(kInset, kTextBoxY - 20.0f));
  ImGui::TextUnformatted("Parameter text");
  ImGui::SetCursorPos(ImVec2(kInset, kTextBoxY));
  if (ImGui::InputTextMultiline("##text", &text_,
                                ImVec2(kParametersWidth - 2 * kInset, kTextBoxHeight)))
    textEdited_ = true;
  ImGui::SetCursorPos(ImVec2(kInset, kTextBoxY + kTextBoxHeight + 6.0f));
  if (ImGui::Button("Apply text")) applyText();
  ImGui::SameLine();
  // Revert only drops the edited flag; the next frame reloads the document's text over what was
  // typed.
  if (ImGui::Button("Revert text")) {
    textEdited_ = false;
    refusal_.clear();
  }
  // The refusal shown here can come from a row's edit as well as from Apply text.
  if (!refusal_.empty()) {
    ImGui::PushTextWrapPos(kParametersWidth - kInset);
    ImGui::TextColored(kRefusalColour, "Refused: %s", refusal_.c_str());
    ImGui::PopTextWrapPos();
  }
}

void EditorWindow::parametersPanel() {
  // The panel ends 30 pixels above the window's bottom, which leaves room for the 26-pixel status
  // line.
  if (beginPanel("parameters", kParametersPanelX, kParametersPanelY, kParametersWidth,
                 float(kWindowHeight) - kParametersPanelY - 30.0f)) {
    const std::vector<ParameterField> &fields = session_.fields();
    for (size_t i = 0; i < fields.size(); ++i) parameterRow(i, fields[i]);
    textBox();
  }
  ImGui::End();
}

void EditorWindow::scenePanel() {
  if (beginPanel("scene", kScenePanelX, kScenePanelY, kEditorSceneWidth + 2 * kInset,
                 kEditorSceneHeight + 2 * kInset + 24.0f)) {
    ImGui::SetCursorPos(ImVec2(kInset, kInset));
    image(scene_);
    const ProgressiveScene &scene = session_.scene();
    if (scene.done()) {
      ImGui::TextUnformatted("Scene: complete");
    } else {
      // block() is shown as both sides of the block size, e.g. 8 reads "8 x 8 blocks".
      ImGui::Text("Scene: rendering, %d x %d blocks", scene.block(), scene.block());
    }
  }
  ImGui::End();
}

void EditorWindow::timePanel() {
  if (beginPanel("time", kTimePanelX, kTimePanelY, kEditorSceneWidth + 2 * kInset, 120.0f)) {
    AnimationTime &time = session_.time();
    if (ImGui::Button(time.playing() ? "Pause" : "Play", ImVec2(60, 0)))
      time.setPlaying(!time.playing());
    ImGui::SameLine();
    float seconds = static_cast<float>(time.seconds());
    ImGui::SetNextItemWidth(170.0f);
    // The slider only covers 0..60 s. The typed clock below accepts any finite number that
    // setSeconds takes.
    if (ImGui::SliderFloat("time (s)", &seconds, 0.0f, kTimeSliderSeconds, "%.2f"))
      session_.setSeconds(seconds);
    double typed = time.seconds();
    ImGui::SetNextItemWidth(120.0f);
    // Taken only on Enter. setSeconds refuses a value that is not finite, and the refusal is
    // reported in the status line.
    if (ImGui::InputDouble("clock (s)", &typed, 0.0, 0.0, "%.3f",
                           ImGuiInputTextFlags_EnterReturnsTrue) &&
        !session_.setSeconds(typed))
      say("the clock needs a finite number of seconds");
    float speed = static_cast<float>(time.speed());
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::SliderFloat("speed", &speed, -4.0f, 4.0f, "%.2f x")) time.setSpeed(speed);
  }
  ImGui::End();
}

void EditorWindow::statusLine(int height) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, float(height) - 26.0f));
  ImGui::SetNextWindowSize(ImVec2(float(kWindowWidth), 26.0f));
  if (ImGui::Begin("status", nullptr, kFixedPanel)) ImGui::TextUnformatted(status_.c_str());
  ImGui::End();
}

// Succeeded or not, the text box and the refusal are reset, so the text box reloads whatever
// document the session now holds.
void EditorWindow::openFile(const std::string &path) {
  std::string error;
  if (session_.open(path, error)) {
    say("opened " + path);
  } else {
    say(error + " (the editor holds the defaults, untitled)");
  }
  textEdited_ = false;
  refusal_.clear();
}

// closeAsked_ is cleared first, so the close popup goes away. An untitled material opens Save as
// with closeAfterSave_ set, and the window closes only once that save succeeds. A failed save
// leaves the editor open.
void EditorWindow::saveAndClose() {
  closeAsked_ = false;
  if (session_.document().path().empty()) {
    // A name first; the editor closes once the material is saved under it.
    closeAfterSave_ = true;
    fileQuestion_ = FileQuestion::SaveAs;
    return;
  }
  if (saveFile()) finished_ = true;
}

// An untitled material cannot be saved in place: this opens the Save as question and returns
// false, so saveAndClose does not finish.
bool EditorWindow::saveFile() {
  if (session_.document().path().empty()) {
    fileQuestion_ = FileQuestion::SaveAs;
    return false;
  }
  return saveFileAs(session_.document().path());
}

// The "wrote" line goes to standard output and is flushed at once. closeAfterSave_ ends the editor
// only after a successful write.
bool EditorWindow::saveFileAs(const std::string &path) {
  std::string error;
  if (!session_.saveAs(path, error)) {
    say(error);
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  std::fflush(stdout);
  status_ = "wrote " + path;
  if (closeAfterSave_) finished_ = true;
  return true;
}

// SDL_SetClipboardText returns 0 on success; any other value is reported with SDL's error text.
void EditorWindow::copyParameterText() {
  if (SDL_SetClipboardText(session_.document().mapParameterText().c_str()) != 0) {
    say(std::string("cannot copy the parameter text: ") + SDL_GetError());
    return;
  }
  status_ = "parameter text copied";
}

// The popup is opened once per question, and the name field starts with the document's current
// path. If the popup is not open, the question is dropped so a later request can open it again.
void EditorWindow::fileQuestion() {
  if (fileQuestion_ == FileQuestion::None) return;
  const char *name = fileQuestion_ == FileQuestion::Open ? "Open material" : "Save material as";
  if (!fileQuestionOpened_) {
    ImGui::OpenPopup(name);
    fileQuestionOpened_ = true;
    fileName_ = session_.document().path();
  }
  if (!ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    fileQuestion_ = FileQuestion::None;
    fileQuestionOpened_ = false;
    return;
  }
  ImGui::TextUnformatted("File:");
  ImGui::SetNextItemWidth(420.0f);
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  const bool entered = ImGui::InputText("##file", &fileName_, ImGuiInputTextFlags_EnterReturnsTrue);
  // Opening another file drops the changes: the user is told so before.
  const bool dropsChanges = fileQuestion_ == FileQuestion::Open && session_.document().changed();
  if (dropsChanges) {
    ImGui::TextColored(kRefusalColour, "The changes to %s are not saved; opening drops them.",
                       session_.document().name().c_str());
  }
  bool done = false;
  // An empty name does nothing and keeps the question open; Enter in the field counts the same as
  // the button.
  if ((ImGui::Button(dropsChanges ? "Open, drop changes" : "OK") || entered) &&
      !fileName_.empty()) {
    if (fileQuestion_ == FileQuestion::Open) {
      openFile(fileName_);
    } else {
      saveFileAs(fileName_);
    }
    // The question closes even when the open or save failed; the failure has already been said in
    // the status line.
    done = true;
  }
  ImGui::SameLine();
  // Cancel also drops closeAfterSave_, so a later Save as from the menu does not close the editor.
  if (ImGui::Button("Cancel", ImVec2(80, 0))) {
    closeAfterSave_ = false;
    done = true;
  }
  if (done) {
    ImGui::CloseCurrentPopup();
    fileQuestion_ = FileQuestion::None;
    fileQuestionOpened_ = false;
  }
  ImGui::EndPopup();
}

void EditorWindow::closeQuestion() {
  if (!closeAsked_) {
    closeQuestionOpened_ = false;
    return;
  }
  constexpr const char *kName = "Save changes?";
  if (!closeQuestionOpened_) {
    ImGui::OpenPopup(kName);
    closeQuestionOpened_ = true;
  }
  if (!ImGui::BeginPopupModal(kName, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("The material %s has changes. Save them before closing?",
              session_.document().name().c_str());
  if (ImGui::Button("Save (S)", ImVec2(120, 0))) saveAndClose();
  ImGui::SameLine();
  if (ImGui::Button("Don't save (D)", ImVec2(120, 0))) finished_ = true;
  ImGui::SameLine();
  if (ImGui::Button("Cancel (Esc)", ImVec2(120, 0))) closeAsked_ = false;
  // The popup closes when the question was answered with Cancel or closed the editor. Save also
  // closes it, because saveAndClose clears closeAsked_, possibly handing over to the Save as
  // question.
  if (!closeAsked_ || finished_) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void runEditorLoop(EditorSession &session, fogwindow::AppWindow &window,
                   const std::string &openProblem) {
  EditorWindow client(session, window);
  if (!openProblem.empty()) client.say(openProblem + " (the editor holds the defaults, untitled)");
  // No vertical sync under every display: when nothing moves, wait for
  // input instead of drawing the same frame again and again.
  constexpr int kIdleWaitMilliseconds = 100;
  while (!client.finished() && !interrupted()) {
    // The wait lasts at most 100 ms and a frame is drawn after it. Input therefore gets an answer
    // at once, and an idle window still redraws about ten times a second.
    if (client.idle()) SDL_WaitEventTimeout(nullptr, kIdleWaitMilliseconds);
    window.runFrame(client);
  }
}

} // namespace fogrender
