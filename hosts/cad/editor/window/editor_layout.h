// editor_layout.h - where the editor window puts its panels and fields, in
// window pixels from the top left. The layout is fixed (the panels cannot be
// moved or resized), so that a user finds things where they were, and the
// window tests can point at a field with real mouse input.
#pragma once

namespace fogrender::layout {

inline constexpr int kWindowWidth = 1140;
inline constexpr int kWindowHeight = 660;

// Every panel: no title bar, its content from this inset.
inline constexpr float kInset = 8.0f;
inline constexpr float kPanelTop = 24.0f; // below the menu bar

// The swatch, 256 x 256 pixels, at (kInset, kInset) inside its panel.
inline constexpr float kSwatchPanelX = 4.0f;
inline constexpr float kSwatchPanelY = kPanelTop;
// The module's preview under it, with its caption above it.
inline constexpr float kPreviewPanelX = 4.0f;
inline constexpr float kPreviewPanelY = kPanelTop + 276.0f;
inline constexpr float kPreviewCaption = 20.0f;

// The parameters: one row per parameter from the panel's top.
inline constexpr float kParametersPanelX = 280.0f;
inline constexpr float kParametersPanelY = kPanelTop;
inline constexpr float kParametersWidth = 500.0f;
inline constexpr float kRowHeight = 24.0f;
inline constexpr float kNameWidth = 170.0f;
inline constexpr float kSliderWidth = 170.0f;
// The typed entry of each row, right of its slider.
inline constexpr float kEntryX = kNameWidth + kSliderWidth + 16.0f;
inline constexpr float kEntryWidth = 136.0f;
// The parameter text box under the twelve rows, and its Apply button.
inline constexpr float kTextBoxY = kInset + 12 * kRowHeight + 28.0f;
inline constexpr float kTextBoxHeight = 180.0f;

// The scene and the time, right of the parameters.
inline constexpr float kScenePanelX = 784.0f;
inline constexpr float kScenePanelY = kPanelTop;
inline constexpr float kTimePanelX = 784.0f;
inline constexpr float kTimePanelY = kPanelTop + 300.0f;

} // namespace fogrender::layout
