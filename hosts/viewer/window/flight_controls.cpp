// flight_controls.cpp - the eye's moves and turns for the window.
#include "flight_controls.h"

#include <algorithm>
#include <cmath>

namespace fogviewer {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

} // namespace

// Half the diagonal divided by ten: a 4000 x 4000 terrain gives about 282.8 per second, so flying
// the full diagonal at 1x takes 20 seconds.
double baseFlightSpeed(const Terrain &terrain) {
  return std::hypot(terrain.xSize, terrain.ySize) / 20.0;
}

// Each notch multiplies the factor by kWheelStep, and negative notches divide by it.
double wheelFactorAfter(double factor, double notches) {
  return std::clamp(factor * std::pow(kWheelStep, notches), kSlowestWheelFactor,
                    kFastestWheelFactor);
}

View flyStep(const View &view, const FlightPush &push, double speed, double seconds) {
  View next = view;
  // With no push or no elapsed time, the view comes back unchanged.
  if (!push.any() || seconds <= 0.0) return next;
  const double distance = speed * (push.fast ? kFastFactor : 1.0) * seconds;
  // Compass heading: 0 looks along +y, 90 along +x.
  const double h = view.heading * kDegree;
  // At heading 0, ahead is (0, 1) and right is (1, 0).
  const double ahead[2] = {std::sin(h), std::cos(h)};
  const double right[2] = {std::cos(h), -std::sin(h)};
  double x = push.forward * ahead[0] + push.right * right[0];
  double y = push.forward * ahead[1] + push.right * right[1];
  double z = push.up;
  // Normalising makes a combined push move at the same rate as a single one: forward plus right
  // becomes (1, 1, 0)/√2 times the distance.
  const double length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
  next.x += x * distance;
  next.y += y * distance;
  next.z += z * distance;
  return next;
}

View turnView(const View &view, double dx, double dy) {
  View next = view;
  // fmod keeps the sign, so -10 becomes 350 after adding 360. Dragging downwards lowers the pitch.
  next.heading = std::fmod(view.heading + dx * kTurnDegreesPerPixel, 360.0);
  if (next.heading < 0.0) next.heading += 360.0;
  next.pitch = std::clamp(view.pitch - dy * kTurnDegreesPerPixel, -kSteepestPitch, kSteepestPitch);
  return next;
}

} // namespace fogviewer
