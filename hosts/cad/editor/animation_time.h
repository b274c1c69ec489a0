// animation_time.h - the editor's time: play and pause, a position on the
// clock and a speed. The time reaches the module only through the host's
// animation clock ("animatorSecondsP", which an animated material binds),
// as in "fogrender animate".
#pragma once

namespace fogrender {

class AnimationTime {
 public:
  // Publishes the clock at 0.
  AnimationTime();

  bool playing() const { return playing_; }
  void setPlaying(bool playing) { playing_ = playing; }
  double seconds() const { return seconds_; }
  double speed() const { return speed_; }

  // Moves the clock; a value that is not finite is refused (false).
  bool setSeconds(double seconds);
  // Clock seconds per second of real time; not finite is refused.
  bool setSpeed(double speed);
  // While playing, moves the clock on by `realSeconds` times the speed;
  // true when the clock moved.
  bool advance(double realSeconds);

 private:
  void publish() const;

  bool playing_ = false;
  double seconds_ = 0.0;
  double speed_ = 1.0;
};

} // namespace fogrender
