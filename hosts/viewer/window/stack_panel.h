// stack_panel.h - the layer stack as the viewer shows it, top first: each
// row the icon the layer draws, its label, a check box that shows or hides
// it, buttons that raise it to the top or lower it to the bottom and save
// its file. A right click opens the row's popup with the plug-in's items;
// dragging a row onto one above it raises it to the top, onto one below
// lowers it to the bottom. Raising, lowering and the popup go through the
// plug-in's own popup items, visibility through the viewer's toggle, saving
// through the SAVE command.
#pragma once

#include "panel_actions.h"

namespace fogviewer {

// The panel's width in pixels; it sits at the left edge below the menu bar.
constexpr float kStackPanelWidth = 340.0f;

// Builds the panel between `top` and `bottom` (window pixels).
void stackPanel(PanelActions &actions, float top, float bottom);

} // namespace fogviewer
