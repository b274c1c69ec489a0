// frame_panels.h - the frames the plug-in shows (its properties frame, one
// copy per layer), as the UI script defines them: the frame's title, each
// field with its label and the text it holds, each button. Typing replaces
// the field's text in the toolkit (as the FIELD command does); a button is
// pressed through the toolkit (as PRESS does), so "Apply" hands the fields'
// texts to the plug-in's script function. The frame's close box removes it
// as the toolkit's own close does. Several frames can be open at once.
#pragma once

#include <map>

#include "panel_actions.h"

namespace fogviewer {

class FramePanels {
 public:
  // Builds a window for every frame on display whose context is a layer of
  // the stack. New frames open in a cascade to the right of `left`.
  void draw(PanelActions &actions, float left, float top);

 private:
  std::map<UikPart *, int> slots_; // where each frame on display opened
};

} // namespace fogviewer
