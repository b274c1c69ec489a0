// flight_controls.h - how the window's keys and mouse move the eye: pure
// steps from the view before to the view after, so that every distance is
// the speed times the time and nothing depends on the frame rate.
//
//   W / Up, S / Down      forward, back (along the heading, level)
//   A / Left, D / Right   left, right
//   E / Page Up, Q / Page Down   up, down
//   Shift                 ten times as fast
//   wheel                 the speed up or down by a quarter a notch
//   mouse drag            heading and pitch, 0.2 degrees a pixel
#pragma once

#include "terrain.h"
#include "view.h"

namespace fogviewer {

// Which way the held keys push the eye: each -1, 0 or 1.
struct FlightPush {
  int forward = 0; // + forward, - back
  int right = 0;   // + right, - left
  int up = 0;      // + up, - down
  bool fast = false;
  bool any() const { return forward != 0 || right != 0 || up != 0; }
};

// Degrees of heading or pitch per pixel the mouse is dragged.
constexpr double kTurnDegreesPerPixel = 0.2;
// The pitch a drag stops at, short of straight up or down.
constexpr double kSteepestPitch = 89.0;
// What Shift multiplies the speed by.
constexpr double kFastFactor = 10.0;
// What one notch of the wheel multiplies the speed by, and the range of the
// wheel's factor.
constexpr double kWheelStep = 1.25;
constexpr double kSlowestWheelFactor = 1.0 / 64.0;
constexpr double kFastestWheelFactor = 64.0;

// The speed at wheel factor 1, in scene units per second: a twentieth of
// the ground's diagonal, so that any terrain is crossed in about half a
// minute.
double baseFlightSpeed(const Terrain &terrain);

// The wheel factor after `notches` (+ faster, - slower), kept in range.
double wheelFactorAfter(double factor, double notches);

// The view after `seconds` of `push` at `speed` units per second (Shift's
// factor applied here). Horizontal moves follow the heading and are level;
// a diagonal push moves at the same speed as a straight one.
View flyStep(const View &view, const FlightPush &push, double speed, double seconds);

// The view after a mouse drag of (dx, dy) pixels: right turns right, up
// looks up. The heading stays in [0, 360); the pitch within +-kSteepestPitch.
View turnView(const View &view, double dx, double dy);

} // namespace fogviewer
