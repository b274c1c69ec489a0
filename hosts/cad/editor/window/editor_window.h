// editor_window.h - the material editor as a window: what the editor
// session holds (editor_session.h), shown in fixed panels (editor_layout.h)
// and changed through the session's own operations. One pass of the window
// loop advances the clock, redraws the swatch when it is out of date, draws
// the module's preview when it is wanted (stopped through its abort test as
// soon as input waits), renders a slice of the progressive scene, and
// builds the panels.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app_window.h"
#include "editor_session.h"
#include "picture_texture.h"

namespace fogrender {

class EditorWindow : public fogwindow::FrameClient {
 public:
  EditorWindow(EditorSession &session, fogwindow::AppWindow &window);

  void event(const SDL_Event &event, bool panelsWantIt) override;
  void frame(fogwindow::AppWindow &window, double seconds, int width, int height) override;

  // The editor has been closed (nothing left to save, or the user said so).
  bool finished() const { return finished_; }
  // Nothing moves until input comes: the loop may wait for it.
  bool idle() const;
  // Says a message in the status line and on standard error.
  void say(const std::string &message);

 private:
  using Clock = std::chrono::steady_clock;

  enum class FileQuestion { None, Open, SaveAs };

  void requestClose();
  void saveAndClose();
  void updatePictures();
  void menuBar();
  void swatchPanel();
  void previewPanel();
  void parametersPanel();
  void parameterRow(size_t index, const ParameterField &field);
  void textBox();
  void scenePanel();
  void timePanel();
  void fileQuestion();
  void closeQuestion();
  void statusLine(int height);

  void setValue(const std::string &name, const std::string &value);
  void applyText();
  void openFile(const std::string &path);
  bool saveFile();
  bool saveFileAs(const std::string &path);
  void copyParameterText();

  EditorSession &session_;
  fogwindow::AppWindow &window_;
  PictureTexture swatch_;
  PictureTexture preview_;
  PictureTexture scene_;
  Clock::time_point frameStart_;
  double previewSlice_; // seconds the preview may take in this frame
  std::string title_;

  // The typed entry of each parameter row.
  std::vector<std::string> entries_;
  std::string text_;        // the parameter text box
  bool textEdited_ = false; // typed in since the material last changed
  std::string refusal_;     // the reader's reason and line for the last refused edit

  FileQuestion fileQuestion_ = FileQuestion::None;
  bool fileQuestionOpened_ = false;
  std::string fileName_;
  bool closeAsked_ = false;
  bool closeQuestionOpened_ = false;
  bool closeAfterSave_ = false; // Save as was asked for by the close question
  bool finished_ = false;
  std::string status_;
};

// Runs the editor in `window` until it is closed or Ctrl-C arrives.
void runEditorLoop(EditorSession &session, fogwindow::AppWindow &window,
                   const std::string &openProblem);

} // namespace fogrender
