// editor_session.cpp - edits handed to the host, pictures kept in step.
#include "editor_session.h"

#include "cad_world.h"
#include "scene_job.h"
#include "swatch.h"

namespace fogrender {

// The members build in declared order, so time_ publishes the clock at 0 before the preview and
// the scene exist; fields and document both start from the module's default list.
EditorSession::EditorSession(const TextureModule &module, const std::string &path)
    : module_(module),
      fields_(fieldsFromDefaults(module.defaultParameters())),
      document_(module.defaultParameters()),
      preview_(module),
      scene_(module, kEditorSceneWidth, kEditorSceneHeight, CameraPlacement{}) {
  if (!path.empty()) {
    MaterialFileError error;
    if (!document_.open(path, error)) openProblem_ = error.describe();
  }
  // Runs even without a file, so the host holds this document's material before any picture
  // samples it.
  handOver();
  // Off the lattice cache's start-up entry once, as every fogrender picture
  // starts, so the swatch here is the headless one to the byte.
  settleLatticeCache(module_, SampleKind::ViewPoint);
}

std::string EditorSession::valueOf(const ParameterField &field) const {
  // Searches the user's text, comments and all; the first non-comment line naming the field wins,
  // else the module's default value shows.
  return valueIn(document_.text(), field.name).value_or(field.defaultValue);
}

void EditorSession::handOver() {
  FogMaterial material;
  material.name = document_.name();
  material.parameterLines = document_.members();
  material.patternScale = kEditorPatternScale;
  // Install before cleanup, so the emptied cache makes the next sample build its instance from the
  // new lines.
  installFogMaterial(material);
  module_.cleanup();
  swatchWanted_ = true;
  preview_.request();
  scene_.restart();
}

void EditorSession::timeMoved() {
  swatchWanted_ = true;
  scene_.restart();
}

bool EditorSession::setText(const std::string &text, MaterialFileError &error) {
  const uint64_t before = document_.generation();
  if (!document_.setText(text, error)) return false;
  // A comment-only edit changes the text but not the members, so there is no handover and no
  // redraw.
  if (document_.generation() != before) handOver();
  return true;
}

bool EditorSession::setValue(const std::string &name, const std::string &value,
                             MaterialFileError &error) {
  const uint64_t before = document_.generation();
  if (!document_.setValue(name, value, error)) return false;
  if (document_.generation() != before) handOver();
  return true;
}

bool EditorSession::open(const std::string &path, std::string &error) {
  MaterialFileError refusal;
  const bool opened = document_.open(path, refusal);
  if (!opened) error = refusal.describe();
  // Handed over even on failure, since the document then holds the defaults again and the host
  // must get them.
  handOver();
  return opened;
}

bool EditorSession::save(std::string &error) {
  return document_.save(error);
}

bool EditorSession::saveAs(const std::string &path, std::string &error) {
  return document_.saveAs(path, error);
}

void EditorSession::advanceTime(double realSeconds) {
  // A paused clock, a zero speed or a non-positive step moves nothing and marks nothing stale.
  if (time_.advance(realSeconds)) timeMoved();
}

bool EditorSession::setSeconds(double seconds) {
  if (!time_.setSeconds(seconds)) return false;
  timeMoved();
  return true;
}

bool EditorSession::updateSwatch() {
  if (!swatchWanted_) return false;
  RgbImage image;
  // When stopped, the flag stays set and the partial image is dropped, so the last swatch stays
  // shown and the next call retries.
  if (!renderSwatch(module_, image)) return false;
  swatch_ = std::move(image);
  swatchWanted_ = false;
  return true;
}

} // namespace fogrender
