// text_input.h - an ImGui text field over a std::string of any length, for
// the properties frames and the dialogs: whatever bytes the user types are
// kept as typed, however long.
#pragma once

#include <imgui.h>

#include <string>

namespace fogviewer {

// Edits `text` in a field; true when the user changed it this frame (or,
// with ImGuiInputTextFlags_EnterReturnsTrue, pressed Enter in it).
bool inputText(const char *id, std::string &text, ImGuiInputTextFlags flags = 0);

} // namespace fogviewer
