// panel_actions.h - how the window's panels act. A panel never calls into
// the plug-in while ImGui builds the frame: it queues what the user chose,
// and the window runs the queue after the frame is shown, where a layer may
// ask a question (a nested loop of frames) or change the stack freely.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "viewer_host.h"

namespace fogviewer {

class ViewerSession;
class IconTextures;

struct PanelActions {
  ViewerSession &session;
  IconTextures &icons;
  Dialogs &dialogs;
  std::vector<std::function<void()>> &queue;
  std::string &status; // the status line's message

  void later(std::function<void()> action) { queue.push_back(std::move(action)); }

  // Chooses the item `label` of a live menu or popup for `context`, asking
  // first for the answers its prompts want, as the command scripts' MENU
  // and POPUP do.
  void chooseItem(UikPart *menuOrPopup, const std::string &label, void *context);
};

} // namespace fogviewer
