// cad_world.cpp - filling the stand-in host's world through its control API.
#include "cad_world.h"

#include "cad_control.h"

namespace fogrender {
namespace {

// Map mode 1: the pattern follows 3-D points, in master units.
constexpr int32_t kMapModeSolid = 1;

} // namespace

void installFogMaterial(const FogMaterial &material) {
  cadhost::MaterialSpec entry;
  entry.id = kFogMaterialId;
  entry.name = material.name;
  cadhost::MapSpec map;
  map.name = material.name;
  // Mode 1 makes the pattern follow 3-D points in master units rather than screen positions.
  map.mode = kMapModeSolid;
  // Both pattern axes get the same scale: with the default 12.0, one pattern unit spans 12 master
  // units in x and in y.
  map.patternScale[0] = material.patternScale;
  map.patternScale[1] = material.patternScale;
  std::string text;
  // Every line, the last included, ends in a newline; an empty list leaves the parameter text
  // empty.
  for (const std::string &line : material.parameterLines) text += line + "\n";
  map.parameterText = text;
  entry.map1 = map;
  cadhost::addMaterial(entry);
}

void installView(const PixelCamera &camera) {
  cadhost::ViewInfo view;
  const Vec3 eye = camera.eye();
  // The eye is in master units and the view origin is in resolution units: an eye at (0, -24, 7)
  // becomes (0, -24000, 7000).
  view.origin = {eye.x * kUorPerMaster, eye.y * kUorPerMaster, eye.z * kUorPerMaster};
  view.rotation = camera.rotation();
  view.viewNumber = kSceneViewNumber;
  cadhost::setView(kSceneWindow, view);
  cadhost::setUorPerMaster(kUorPerMaster);
  cadhost::setActivePoint({0.0, 0.0, 0.0});

  cadhost::setScreenRect({0, camera.width(), camera.height(), 0});
  cadhost::setDepthRange(0.0f, 1.0f);
  cadhost::setScreenToView(camera.screenToView());
  // Published only after the screen rectangle, depth range and screen-to-view matrix have been
  // set.
  cadhost::publish(cadhost::Symbol::SpotFunctions);
}

void setAnimationTime(double seconds) {
  cadhost::setAnimationSeconds(seconds);
  // Published after the clock is set, as installView does for the spot functions.
  cadhost::publish(cadhost::Symbol::AnimatorSeconds);
}

} // namespace fogrender
