// flight.cpp - the views along a flight.
#include "flight.h"

#include <cmath>

namespace fogviewer {

// Frames before the first or past the last are clamped to the ends, and a flight of fewer than two
// frames always yields `from`.
View flightView(const View &from, const View &to, int32_t frame, int32_t frames) {
  if (frames < 2 || frame <= 0) return from;
  if (frame >= frames - 1) return to;
  // t runs from 0 at frame 0 to 1 at frame frames - 1; frame 2 of 5 gives t = 2 / 4 = 0.5.
  const double t = static_cast<double>(frame) / static_cast<double>(frames - 1);
  View view = from;
  view.x = std::lerp(from.x, to.x, t);
  view.y = std::lerp(from.y, to.y, t);
  view.z = std::lerp(from.z, to.z, t);
  view.heading = std::lerp(from.heading, to.heading, t);
  view.pitch = std::lerp(from.pitch, to.pitch, t);
  return view;
}

} // namespace fogviewer
