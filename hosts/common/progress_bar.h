// progress_bar.h - the one progress bar of the stand-in hosts' programs: a
// line on standard error redrawn in place, with the work done, the time
// spent and an estimate of the time left:
//
//   scene [##########..............]  42%  32256/76800 pixels  0:03 elapsed, 0:04 left
//
// It appears only on a terminal, so logs and pipes stay clean, and only for
// work that runs past half a second and will take a second or more in all.
// It reads the clock only a few thousand times over the work, so updating it
// for every pixel costs next to nothing, and redraws at most ten times a
// second unless the percentage moves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace fogio {

class ProgressBar {
 public:
  // Seconds since any fixed moment, never going back.
  using Clock = std::function<double()>;

  // The bar counts `total` steps of work. It shows `done / countStep` of
  // `total / countStep` `unit` (count frames of many pixels each, say),
  // written to `stream`, which must be a terminal for anything to appear.
  ProgressBar(std::string label, int64_t total, std::string unit, int64_t countStep = 1,
              std::FILE *stream = stderr, Clock clock = {});
  ~ProgressBar();
  ProgressBar(const ProgressBar &) = delete;
  ProgressBar &operator=(const ProgressBar &) = delete;

  // `done` steps of the total are finished.
  void update(int64_t done);

  // Clears a bar on the screen so that a line can be printed in its place;
  // the next update draws it again.
  void clear();

  // Ends the bar: a bar on the screen is drawn once more as it stands and
  // its line ended. Called by the destructor too.
  void finish();

  // Whether the bar has been drawn.
  bool visible() const { return drawn_; }

  // The bar appears once the work has run this long and promises to take
  // at least kShortestWork in all.
  static constexpr double kQuietStart = 0.5;
  static constexpr double kShortestWork = 1.0;

 private:
  void draw(int64_t done, double elapsed);

  std::string label_;
  int64_t total_;
  std::string unit_;
  int64_t countStep_;
  std::FILE *stream_;
  Clock clock_;
  double start_ = 0.0;
  bool terminal_ = false;
  bool drawn_ = false;
  bool finished_ = false;
  int64_t nextCheck_ = 0; // the clock is read again at this step
  int64_t checkEvery_ = 1;
  int64_t lastDone_ = 0;
  int lastPercent_ = -1;
  double lastDrawn_ = 0.0; // elapsed seconds at the last draw
  std::string lastText_;
};

} // namespace fogio
