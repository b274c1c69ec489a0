// dialogs.cpp - the dialogs as ImGui modal popups.
#include "dialogs.h"

#include <imgui.h>

#include <cctype>

#include "text_input.h"

namespace fogviewer {
namespace {

// The text after "##" is hidden from the popup's title but is part of its ImGui id, so the three
// popups show as "Question", "Error" and "Answers" and keep ids of their own.
constexpr char kQuestionId[] = "Question##fogviewer";
constexpr char kErrorId[] = "Error##fogviewer";
constexpr char kPromptId[] = "Answers##fogviewer";

// The key a button's label is chosen with: its first letter, lower case.
SDL_Keycode keyOf(const std::string &label) {
  // Characters that are not letters are skipped, so "(D)on't save" is chosen with 'd'; lower-case
  // letters are the SDL keycodes of letter keys.
  for (char c : label) {
    if (std::isalpha(static_cast<unsigned char>(c)) != 0)
      return static_cast<SDL_Keycode>(std::tolower(static_cast<unsigned char>(c)));
  }
  // A label without any letter gets no key of its own.
  return SDLK_UNKNOWN;
}

// Opens the popup `id` (if it is not open yet) centred, and begins it.
bool beginModal(const char *id, float width, float height) {
  // draw calls this every frame, so the popup is opened only once. The position is set on every
  // frame with a 0.5 pivot, which keeps it centred when the window is resized.
  if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
  ImGui::SetNextWindowPos(ImVec2(width / 2, height / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  return ImGui::BeginPopupModal(id, nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
}

} // namespace

void Dialogs::ask(const std::string &question, const std::string &noLabel,
                  const std::string &yesLabel) {
  // An empty label falls back to "No" or "Yes". Any answer left from an earlier question is
  // dropped so that it cannot be taken for this one.
  question_ = Question{question, noLabel.empty() ? "No" : noLabel,
                       yesLabel.empty() ? "Yes" : yesLabel, std::nullopt};
  answered_.reset();
}

std::optional<bool> Dialogs::takeAnswer() {
  std::optional<bool> answer = answered_;
  answered_.reset();
  return answer;
}

void Dialogs::refuseQuestion() {
  // With no question open this does nothing, and takeAnswer then gives nothing.
  if (question_) {
    answered_ = false;
    question_.reset();
  }
}

void Dialogs::showError(const std::string &message) {
  errors_.push_back(message);
}

void Dialogs::askAnswers(const std::string &title, const std::vector<std::string> &prompts,
                         Answers done) {
  // Each prompt's answer starts as an empty string. A prompt that is already up is replaced
  // without calling its `done`.
  prompt_ = Prompt{title, prompts, std::vector<std::string>(prompts.size()), std::move(done)};
}

void Dialogs::finishPrompt(bool take) {
  if (!prompt_) return;
  // The prompt is moved out and cleared before `done` runs, so a new prompt that `done` opens is
  // not wiped afterwards.
  Prompt prompt = std::move(*prompt_);
  prompt_.reset();
  if (take && prompt.done) prompt.done(std::move(prompt.answers));
}

// Dialogs are checked in the order draw shows them. Any key is swallowed while one is up. When
// both labels start with the same letter, the yes button wins.
bool Dialogs::key(SDL_Keycode key) {
  if (question_) {
    if (key == keyOf(question_->yesLabel)) {
      answered_ = true;
    } else if (key == keyOf(question_->noLabel) || key == SDLK_ESCAPE) {
      answered_ = false;
    } else {
      return true;
    }
    question_.reset();
    return true;
  }
  if (!errors_.empty()) {
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) errors_.pop_front();
    return true;
  }
  if (prompt_) {
    // Enter is only flagged here; draw takes the answers.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) prompt_->enterPressed = true;
    if (key == SDLK_ESCAPE) finishPrompt(false);
    return true;
  }
  return false;
}

void Dialogs::draw(float width, float height) {
  // Only one dialog is drawn per frame: a question first, then the oldest error, then a prompt.
  if (question_) {
    if (beginModal(kQuestionId, width, height)) {
      ImGui::TextUnformatted(question_->text.c_str());
      ImGui::Separator();
      bool yes = ImGui::Button(question_->yesLabel.c_str());
      ImGui::SameLine();
      const bool no = ImGui::Button(question_->noLabel.c_str());
      if (yes || no) {
        // If both buttons report a click in one frame, yes wins.
        answered_ = yes;
        question_.reset();
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
    return;
  }
  if (!errors_.empty()) {
    if (beginModal(kErrorId, width, height)) {
      // Wrapping at 60% of the window width keeps a long message from stretching the auto-resizing
      // popup.
      ImGui::PushTextWrapPos(width * 0.6f);
      ImGui::TextUnformatted(errors_.front().c_str());
      ImGui::PopTextWrapPos();
      ImGui::Separator();
      if (ImGui::Button("OK")) {
        errors_.pop_front();
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
    return;
  }
  if (prompt_) {
    if (beginModal(kPromptId, width, height)) {
      ImGui::TextUnformatted(prompt_->title.c_str());
      bool take = false;
      for (std::size_t i = 0; i < prompt_->prompts.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        ImGui::TextUnformatted(prompt_->prompts[i].c_str());
        ImGui::SameLine();
        // Focus is set only once, because setting it every frame would pin it to the first field.
        if (i == 0 && !prompt_->focused) {
          ImGui::SetKeyboardFocusHere();
          prompt_->focused = true;
        }
        ImGui::SetNextItemWidth(320);
        inputText("##answer", prompt_->answers[i]);
        ImGui::PopID();
      }
      ImGui::Separator();
      take |= ImGui::Button("OK") || prompt_->enterPressed;
      ImGui::SameLine();
      const bool drop = ImGui::Button("Cancel");
      // EndPopup comes before finishPrompt, since `done` may open another dialog. The early return
      // skips the second EndPopup.
      if (take || drop) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        finishPrompt(take);
        return;
      }
      ImGui::EndPopup();
    }
  }
}

} // namespace fogviewer
