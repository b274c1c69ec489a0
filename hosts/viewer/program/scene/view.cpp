// view.cpp - checking views, the default view of a terrain and the viewing
// direction.
#include "view.h"

#include <algorithm>
#include <cmath>

namespace fogviewer {
namespace {

// Radians per degree: degrees times kDegree give radians, and radians divided by it give degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Rounds to the nearest multiple of `step`. For example, roundTo(-25.93, 0.1) is round(-259.3) *
// 0.1, which is -25.9.
double roundTo(double value, double step) {
  return std::round(value / step) * step;
}

} // namespace

std::optional<std::string> checkView(const View &view) {
  for (double value : {view.x, view.y, view.z, view.heading, view.pitch})
    if (!std::isfinite(value)) return "every number of a view must be finite";
  // The negated test also fails for a NaN pitch, although the finite check above already reports
  // that case first.
  if (!(view.pitch > -90.0 && view.pitch < 90.0))
    return "the pitch must lie between -90 and 90 degrees, both excluded";
  if (view.width < 1 || view.height < 1 || view.width > kMaxWindowSide ||
      view.height > kMaxWindowSide)
    return "the window must be 1 to " + std::to_string(kMaxWindowSide) + " pixels a side";
  return std::nullopt;
}

View defaultView(const Terrain &terrain) {
  View view;
  // The larger side sets how far above the highest ground the eye goes. Both sides together set
  // how far it stands back.
  const double span = std::max(terrain.xSize, terrain.ySize);
  // Worked example with west = south = 0 on a 4000 x 4000 terrain with ground from 100 to 900: the
  // eye is at (-1200, -1200, 2700), the heading is 45 and the pitch is -25.9.
  view.x = roundTo(terrain.west - 0.3 * terrain.xSize, 1.0);
  view.y = roundTo(terrain.south - 0.3 * terrain.ySize, 1.0);
  view.z = roundTo(terrain.upper + 0.45 * span, 1.0);
  const double toX = terrain.west + terrain.xSize / 2 - view.x;
  const double toY = terrain.south + terrain.ySize / 2 - view.y;
  const double toZ = (terrain.lower + terrain.upper) / 2 - view.z;
  // atan2 takes x first, so the angle is measured clockwise from +y, which matches the compass
  // heading.
  view.heading = roundTo(std::atan2(toX, toY) / kDegree, 0.1);
  view.pitch = roundTo(std::atan2(toZ, std::hypot(toX, toY)) / kDegree, 0.1);
  return view;
}

Direction viewDirection(const View &view) {
  const double heading = view.heading * kDegree;
  const double pitch = view.pitch * kDegree;
  // cos(pitch) scales the horizontal part, so the vector has unit length for any angles.
  return {std::sin(heading) * std::cos(pitch), std::cos(heading) * std::cos(pitch),
          std::sin(pitch)};
}

} // namespace fogviewer
