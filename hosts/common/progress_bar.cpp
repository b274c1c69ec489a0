// progress_bar.cpp - drawing the bar with carriage returns.
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <utility>

namespace fogio {
namespace {

constexpr int kBarWidth = 24;
// The clock is read about this many times over the whole work.
constexpr int64_t kChecks = 2000;
// Within this time the bar is redrawn only for a new percentage.
constexpr double kRedrawSeconds = 0.1;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounds to whole seconds before splitting, so 125.6 gives 126 and prints as 2:06; minutes are
// never carried into hours.
std::string minutesAndSeconds(double seconds) {
  const int64_t whole = std::llround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, whole / 60, whole % 60);
  return text;
}

} // namespace

// Clamping total and countStep to at least 1 keeps the divisions in update and draw from dividing
// by zero; off a terminal, terminal_ stays false and every update returns at once.
ProgressBar::ProgressBar(std::string label, int64_t total, std::string unit, int64_t countStep,
                         std::FILE *stream, Clock clock)
    : label_(std::move(label)),
      total_(std::max<int64_t>(total, 1)),
      unit_(std::move(unit)),
      countStep_(std::max<int64_t>(countStep, 1)),
      stream_(stream),
      clock_(clock ? std::move(clock) : Clock(&steadySeconds)) {
  terminal_ = stream_ != nullptr && isatty(fileno(stream_)) == 1;
  if (!terminal_) return;
  start_ = clock_();
  // With a total of 76800 this is 38, so the clock is read about every 38 steps.
  checkEvery_ = std::max<int64_t>(total_ / kChecks, 1);
}

ProgressBar::~ProgressBar() {
  finish();
}

void ProgressBar::update(int64_t done) {
  // The last step is always taken, so that the bar ends full.
  if (!terminal_ || finished_ || (done < nextCheck_ && done < total_)) return;
  nextCheck_ = done + checkEvery_;
  lastDone_ = std::clamp<int64_t>(done, 0, total_);
  const double elapsed = clock_() - start_;
  if (!drawn_) {
    // A bar not yet drawn stays hidden before kQuietStart or when the work is already done; it
    // also stays hidden when the projected length is short: 0.6 s at 80% done projects 0.75 s,
    // under kShortestWork.
    if (elapsed < kQuietStart || lastDone_ == total_) return;
    // Work that will soon be over is left quiet.
    if (lastDone_ > 0 &&
        elapsed * static_cast<double>(total_) / static_cast<double>(lastDone_) < kShortestWork)
      return;
  }
  if (drawn_ && elapsed - lastDrawn_ < kRedrawSeconds && lastDone_ * 100 / total_ == lastPercent_)
    return;
  draw(lastDone_, elapsed);
}

// Resetting lastPercent_ and nextCheck_ lets the next update read the clock and redraw, even
// within kRedrawSeconds.
void ProgressBar::clear() {
  if (!drawn_ || finished_ || lastText_.empty()) return;
  std::fprintf(stream_, "\r%s\r", std::string(lastText_.size(), ' ').c_str());
  std::fflush(stream_);
  lastText_.clear();
  lastPercent_ = -1;
  nextCheck_ = 0;
}

void ProgressBar::finish() {
  if (finished_) return;
  finished_ = true;
  if (!drawn_) return;
  // The last draw uses the elapsed time at finish, so the line ends showing the whole time taken.
  draw(lastDone_, clock_() - start_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

void ProgressBar::draw(int64_t done, double elapsed) {
  const int percent = static_cast<int>(done * 100 / total_);
  // With 32256 of 76800 done, percent is 42 and filled is 32256*24/76800, which truncates to 10
  // characters.
  const int filled = static_cast<int>(done * kBarWidth / total_);
  std::string text = label_ + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] ";
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%3d%%  %" PRId64 "/%" PRId64 " ", percent,
                done / countStep_, total_ / countStep_);
  text += numbers + unit_ + "  " + minutesAndSeconds(elapsed) + " elapsed";
  if (done > 0 && done < total_) {
    // A linear estimate: 3 s elapsed at 32256 of 76800 gives 3*44544/32256, about 4.14 s, shown as
    // 0:04.
    const double left = elapsed * static_cast<double>(total_ - done) / static_cast<double>(done);
    text += ", " + minutesAndSeconds(left) + " left";
  }
  // An unchanged line is not written again, and lastDrawn_ keeps its earlier time.
  if (text == lastText_) return;
  // Spaces cover what a longer earlier line left behind.
  const size_t cover = lastText_.size() > text.size() ? lastText_.size() - text.size() : 0;
  lastText_ = text;
  lastPercent_ = percent;
  lastDrawn_ = elapsed;
  std::fprintf(stream_, "\r%s%s", text.c_str(), std::string(cover, ' ').c_str());
  std::fflush(stream_);
  drawn_ = true;
}

} // namespace fogio
