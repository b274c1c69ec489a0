// frame_panels.cpp - the plug-in's frames as ImGui windows.
#include "frame_panels.h"

#include <imgui.h>

#include <cstdio>

#include "layer_label.h"
#include "text_input.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_session.h"

namespace fogviewer {
namespace {

// Each slot moves a new frame's window this many pixels right and down, so slot 2 opens 56 pixels
// right of and below (`left`, `top`).
constexpr float kCascadeStep = 28.0f;
constexpr float kLabelWidth = 150.0f;
constexpr float kFieldWidth = 170.0f;

// Returns the smallest slot number that no frame in `slots` holds, so slots left by closed frames
// are used again: with slots {0, 2} taken it returns 1. The loop always ends because the map holds
// finitely many slots.
int freeSlot(const std::map<UikPart *, int> &slots) {
  for (int slot = 0;; ++slot) {
    bool taken = false;
    for (const auto &[frame, used] : slots) taken |= used == slot;
    if (!taken) return slot;
  }
}

} // namespace

// Builds the slot map again every frame: a frame still on display keeps the slot it opened in, a
// new one takes a free slot, and a frame no longer displayed drops out when `open` replaces
// `slots_`.
void FramePanels::draw(PanelActions &actions, float left, float top) {
  std::map<UikPart *, int> open;
  for (const viewerhost::LayerStackEntry &entry : viewerhost::layerStack(actions.session.scene())) {
    for (UikPart *frame : viewerhost::displayedFramesFor(entry.layer)) {
      const auto known = slots_.find(frame);
      const int slot = known != slots_.end() ? known->second : freeSlot(open);
      open[frame] = slot;

      char id[64];
      // The "###" part makes ImGui know the window by the frame's address alone, so the visible
      // title and layer label can change without ImGui losing the window's place.
      std::snprintf(id, sizeof id, "###frame%p", static_cast<void *>(frame));
      const std::string title =
          viewerhost::frameTitle(frame) + " - " + layerLabel(entry.layer) + id;
      // ImGuiCond_Appearing places the window only when it appears, so the user can move it
      // afterwards.
      ImGui::SetNextWindowPos(ImVec2(left + kCascadeStep * static_cast<float>(slot),
                                     top + kCascadeStep * static_cast<float>(slot)),
                              ImGuiCond_Appearing);
      // ImGui clears `stays` when the window's close box is clicked.
      bool stays = true;
      if (ImGui::Begin(title.c_str(), &stays,
                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        for (const viewerhost::FieldView &field : viewerhost::frameFields(frame)) {
          // The field's name scopes the "##text" id, so fields of one frame do not share an
          // input's state.
          ImGui::PushID(field.name.c_str());
          ImGui::AlignTextToFramePadding();
          ImGui::TextUnformatted(field.label.c_str());
          ImGui::SameLine(kLabelWidth);
          ImGui::SetNextItemWidth(kFieldWidth);
          // A copy is edited, so the toolkit's field changes only through typeIntoField and only
          // when inputText reports a change.
          std::string text = field.text;
          if (inputText("##text", text, ImGuiInputTextFlags_AutoSelectAll))
            viewerhost::typeIntoField(frame, field.name, text);
          ImGui::PopID();
        }
        ImGui::Separator();
        bool first = true;
        for (const viewerhost::ButtonView &button : viewerhost::frameButtons(frame)) {
          if (!first) ImGui::SameLine();
          first = false;
          ImGui::PushID(button.name.c_str());
          if (ImGui::Button(button.label.c_str())) {
            // The name is copied because the button views are gone by the time the queue runs.
            const std::string name = button.name;
            actions.later([frame, name] { viewerhost::pressButton(frame, name); });
          }
          ImGui::PopID();
        }
      }
      // End is called whether Begin returned true or not, as ImGui requires.
      ImGui::End();
      if (!stays) {
        actions.later([frame] {
          // An earlier queued action, such as a button press, may already have removed the frame;
          // then nothing is done.
          if (!viewerhost::isDisplayed(frame)) return;
          ErrorReport report = nullptr;
          uik_FrameRemove(frame, &report);
          if (report != nullptr) hvis_ProcessErrorReport(&report);
        });
      }
    }
  }
  slots_ = std::move(open);
}

} // namespace fogviewer
