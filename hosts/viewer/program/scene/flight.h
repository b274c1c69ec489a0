// flight.h - a flight of the eye: the view moving in a straight line from one
// eye position and direction to another in a number of frames, the first
// frame at the start and the last at the end.
#pragma once

#include <cstdint>

#include "view.h"

namespace fogviewer {

// Frame `frame` (0 to frames - 1) of a flight from `from` to `to`, which
// share their window size. Position, heading and pitch move evenly, as
// written: a heading from 350 to 370 turns 20 degrees through north, one
// from 350 to 10 turns 340 degrees the other way. The first and last frames
// are exactly `from` and `to`; a flight of one frame is `from`.
View flightView(const View &from, const View &to, int32_t frame, int32_t frames);

// The most frames a flight may have.
constexpr int32_t kMaxFlightFrames = 10000;

// Each frame of an animated flight is shown this long unless the command
// says otherwise.
constexpr int kDefaultFlightFrameMs = 100;

} // namespace fogviewer
