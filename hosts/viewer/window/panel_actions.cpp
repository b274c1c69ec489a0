// panel_actions.cpp - choosing a menu or popup item from a panel.
#include "panel_actions.h"

#include "ui_control.h"

namespace fogviewer {

// The choice always runs from the queue, after the frame; prompts are answered first when the item
// has any. Pointers to the status and queue are captured rather than `this`, because the window
// builds a new PanelActions each frame.
void PanelActions::chooseItem(UikPart *menuOrPopup, const std::string &label, void *context) {
  std::string *message = &status;
  const auto choose = [menuOrPopup, label, context, message](std::vector<std::string> answers) {
    if (!viewerhost::chooseItem(menuOrPopup, label, context, answers))
      *message = "the item \"" + label + "\" is no longer there";
  };
  const std::vector<std::string> prompts = viewerhost::itemPrompts(menuOrPopup, label);
  if (prompts.empty()) {
    later([choose] { choose({}); });
    return;
  }
  std::vector<std::function<void()>> *queue = &this->queue;
  // The dialog's answer also only queues the choice, so the plug-in is still called between
  // frames.
  dialogs.askAnswers(label, prompts, [queue, choose](std::vector<std::string> answers) {
    queue->push_back([choose, answers] { choose(answers); });
  });
}

} // namespace fogviewer
