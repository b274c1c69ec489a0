// stack_panel.cpp - the layer stack panel.
#include "stack_panel.h"

#include <imgui.h>

#include <cstdint>

#include "icon_textures.h"
#include "layer_label.h"
#include "stack_picture.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_session.h"

namespace fogviewer {
namespace {

// These must equal the plug-in's popup item labels: the arrow buttons and the drag choose the
// items by these texts.
constexpr char kRaise[] = "Raise to Top";
constexpr char kLower[] = "Lower to Bottom";
// The payload type: only rows of this panel accept a dragged row.
constexpr char kRowPayload[] = "fogviewer-row";

// The row's popup, as the layer names it in its UI script; null when none.
UikPart *popupOf(FeatureLayer *layer) {
  const char *name = nullptr;
  UikScript *script = nullptr;
  if (layer->methods != nullptr && layer->methods->popupGet != nullptr)
    layer->methods->popupGet(layer, &name, &script);
  // Null when the layer has no popupGet slot or the slot leaves either the name or the script
  // unset.
  if (name == nullptr || script == nullptr) return nullptr;
  ErrorReport report = nullptr;
  UikPart *popup = uik_PartFind(script, name, &report);
  if (report != nullptr) hvis_ProcessErrorReport(&report);
  return popup;
}

bool hasItem(UikPart *popup, const char *label) {
  for (const std::string &item : viewerhost::itemLabels(popup))
    if (item == label) return true;
  return false;
}

// `index` is the row's place in this frame's stack, 0 at the top. Pushing the layer as the id
// scope keeps the same widget names of different rows apart.
void row(PanelActions &actions, const viewerhost::LayerStackEntry &entry, std::size_t index) {
  FeatureLayer *layer = entry.layer;
  UikPart *popup = popupOf(layer);
  void *context = viewerhost::layerRowContext(layer);
  const std::string label = layerLabel(layer);
  ImGui::PushID(layer);

  // A copy, so the check box's flip is not written into the entry; the toggle runs later and
  // fetches the row's context again, skipping it when the layer has none then.
  bool shown = entry.shown;
  if (ImGui::Checkbox("##shown", &shown)) {
    actions.later([layer] {
      if (LayerContext *row = viewerhost::layerRowContext(layer))
        scape_ArrangeLayersToggleLayerVisibility(row);
    });
  }
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip(shown ? "Shown: click to hide" : "Hidden: click to show");
  ImGui::SameLine();

  // Called every frame; iconOf only makes a new texture when the layer hands back a different
  // canvas.
  const IconTexture icon = actions.icons.iconOf(layer, actions.session.stackWindow(), kStackWidth);
  const ImVec2 size(static_cast<float>(kStackWidth), static_cast<float>(kStackRowHeight));
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  // The invisible button gives the row an item to drag from, drop onto and right-click; the icon
  // is drawn over its rectangle.
  ImGui::InvisibleButton("row", size, ImGuiButtonFlags_MouseButtonLeft);
  ImDrawList *draw = ImGui::GetWindowDrawList();
  if (icon.texture != 0) {
    const ImVec2 end(corner.x + static_cast<float>(icon.width),
                     corner.y + static_cast<float>(icon.height));
    // A hidden layer's icon is drawn at alpha 110 of 255.
    draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(icon.texture)), corner, end,
                   ImVec2(0, 0), ImVec2(1, 1),
                   entry.shown ? IM_COL32_WHITE : IM_COL32(255, 255, 255, 110));
  } else {
    draw->AddRect(corner, ImVec2(corner.x + size.x, corner.y + size.y),
                  IM_COL32(160, 160, 160, 255));
    draw->AddText(ImVec2(corner.x + 8, corner.y + 16), IM_COL32_WHITE, label.c_str());
  }
  if (ImGui::BeginDragDropSource()) {
    // ImGui copies the row index into its payload.
    ImGui::SetDragDropPayload(kRowPayload, &index, sizeof index);
    ImGui::TextUnformatted(label.c_str());
    ImGui::EndDragDropSource();
  }
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload *payload = ImGui::AcceptDragDropPayload(kRowPayload)) {
      const std::size_t from = *static_cast<const std::size_t *>(payload->Data);
      if (from != index && popup != nullptr) {
        // The dragged row is not this one: find its layer when it drops.
        const std::vector<viewerhost::LayerStackEntry> stack =
            viewerhost::layerStack(actions.session.scene());
        if (from < stack.size()) {
          FeatureLayer *dragged = stack[from].layer;
          UikPart *draggedPopup = popupOf(dragged);
          if (draggedPopup != nullptr) {
            // The dragged layer is found by its index in the stack as read now. Dragging row 5
            // onto row 2 gives from > index and raises it to the top; dragging row 1 onto row 3
            // lowers it to the bottom.
            actions.chooseItem(draggedPopup, from > index ? kRaise : kLower,
                               viewerhost::layerRowContext(dragged));
          }
        }
      }
    }
    ImGui::EndDragDropTarget();
  }
  // Items that ask for answers show "..." beside them.
  if (popup != nullptr && ImGui::BeginPopupContextItem("popup")) {
    ImGui::TextDisabled("%s", label.c_str());
    ImGui::Separator();
    for (const std::string &item : viewerhost::itemLabels(popup)) {
      const bool prompts = !viewerhost::itemPrompts(popup, item).empty();
      if (ImGui::MenuItem(item.c_str(), prompts ? "..." : nullptr))
        actions.chooseItem(popup, item, context);
    }
    ImGui::EndPopup();
  }

  // The row's own buttons, at its right end.
  ImGui::SameLine();
  ImGui::BeginGroup();
  // The top row (index 0) cannot be raised; there is no such check for lowering the bottom row.
  ImGui::BeginDisabled(popup == nullptr || !hasItem(popup, kRaise) || index == 0);
  if (ImGui::ArrowButton("raise", ImGuiDir_Up)) actions.chooseItem(popup, kRaise, context);
  ImGui::EndDisabled();
  ImGui::BeginDisabled(popup == nullptr || !hasItem(popup, kLower));
  if (ImGui::ArrowButton("lower", ImGuiDir_Down)) actions.chooseItem(popup, kLower, context);
  ImGui::EndDisabled();
  ImGui::EndGroup();

  ImGui::TextUnformatted(label.c_str());
  if (!entry.shown) {
    ImGui::SameLine();
    ImGui::TextDisabled("(hidden)");
  }
  // The Save button sits 40 pixels from the right edge of the content region.
  ImGui::SameLine(ImGui::GetContentRegionMax().x - 40);
  if (ImGui::SmallButton("Save")) {
    ViewerSession *session = &actions.session;
    std::string *status = &actions.status;
    actions.later([session, status, layer] {
      // The layer's position now: the stack may have changed since.
      const std::vector<viewerhost::LayerStackEntry> stack =
          viewerhost::layerStack(session->scene());
      for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].layer != layer) continue;
        // SAVE takes the layer's 1-based position: the third row from the top saves with "SAVE 3".
        Command save{0, "SAVE", {Token{std::to_string(i + 1), false}}};
        std::string error;
        *status = session->runCommand(save, error) ? "saved " + layerLabel(layer) : error;
      }
    });
  }
  ImGui::Separator();
  ImGui::PopID();
}

} // namespace

// A fixed window at the left edge; rows run top first and null layers are skipped. keepOnly runs
// after the rows, so only icons of layers gone from the stack are deleted.
void stackPanel(PanelActions &actions, float top, float bottom) {
  ImGui::SetNextWindowPos(ImVec2(0, top));
  ImGui::SetNextWindowSize(ImVec2(kStackPanelWidth, bottom - top));
  ImGui::Begin("Layers", nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  const std::vector<viewerhost::LayerStackEntry> stack =
      viewerhost::layerStack(actions.session.scene());
  std::vector<FeatureLayer *> layers;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (stack[i].layer == nullptr) continue;
    layers.push_back(stack[i].layer);
    row(actions, stack[i], i);
  }
  if (stack.empty()) ImGui::TextDisabled("No layers: the Mist menu makes one.");
  actions.icons.keepOnly(layers);
  ImGui::End();
}

} // namespace fogviewer
