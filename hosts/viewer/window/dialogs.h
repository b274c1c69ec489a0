// dialogs.h - the window's modal dialogs, one at a time over everything
// else: a layer's yes/no question (hvis_QueryYesNo) with the layer's own
// text and button labels, the errors the viewer shows (hvis_ProcessErrorReport)
// each once, and the answers a menu or popup item asks for (such as the fog
// file of "New Mist Layer...").
//
// Keys: in a question, the first letter of a button's label chooses it and
// Escape chooses the no button; an error closes with Enter or Escape; the
// answers are taken with Enter and dropped with Escape.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fogviewer {

class Dialogs {
 public:
  using Answers = std::function<void(std::vector<std::string>)>;

  // Puts up a question; answer() holds the choice once it is made.
  void ask(const std::string &question, const std::string &noLabel, const std::string &yesLabel);
  // The question's answer once chosen, taken once (true: the yes button).
  std::optional<bool> takeAnswer();
  // Chooses the no button of an open question (the window is being closed).
  void refuseQuestion();
  bool asking() const { return question_.has_value(); }

  // Queues an error message; each is shown once, in order.
  void showError(const std::string &message);

  // Asks for the answers to `prompts` under `title`; `done` gets them when
  // the user takes them (not when the dialog is dropped).
  void askAnswers(const std::string &title, const std::vector<std::string> &prompts, Answers done);

  // Whether any dialog is up (the rest of the window then waits).
  bool open() const { return question_.has_value() || !errors_.empty() || prompt_.has_value(); }

  // A key pressed while a dialog is up; true when the dialog took it.
  bool key(SDL_Keycode key);

  // Draws the dialog that is up, centred in a window of the given size.
  // Call it once per frame inside the ImGui frame.
  void draw(float width, float height);

 private:
  struct Question {
    std::string text;
    std::string noLabel;
    std::string yesLabel;
    std::optional<bool> answer;
  };
  struct Prompt {
    std::string title;
    std::vector<std::string> prompts;
    std::vector<std::string> answers;
    Answers done;
    bool focused = false;
    // Enter was pressed: taken at the end of the next drawing, once the
    // characters typed before it have reached the fields.
    bool enterPressed = false;
  };

  void finishPrompt(bool take);

  std::optional<Question> question_;
  std::deque<std::string> errors_;
  std::optional<Prompt> prompt_;
  std::optional<bool> answered_;
};

} // namespace fogviewer
