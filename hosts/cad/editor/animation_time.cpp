// animation_time.cpp - the clock the host publishes to the module.
#include "animation_time.h"

#include <cmath>

#include "cad_world.h"

namespace fogrender {

AnimationTime::AnimationTime() {
  publish();
}

void AnimationTime::publish() const {
  setAnimationTime(seconds_);
}

bool AnimationTime::setSeconds(double seconds) {
  if (!std::isfinite(seconds)) return false;
  seconds_ = seconds;
  publish();
  return true;
}

bool AnimationTime::setSpeed(double speed) {
  if (!std::isfinite(speed)) return false;
  speed_ = speed;
  return true;
}

bool AnimationTime::advance(double realSeconds) {
  if (!playing_ || !(realSeconds > 0.0) || speed_ == 0.0) return false;
  const double next = seconds_ + realSeconds * speed_;
  // A clock run to the end of the doubles stops there rather than turning
  // into infinity.
  if (!std::isfinite(next)) return false;
  seconds_ = next;
  publish();
  return true;
}

} // namespace fogrender
