// The progress bar: drawn on a terminal (a pseudo-terminal here) once work
// runs long, never into a pipe or for short work, with the count, the time
// spent and the time left, cleared for other lines and ended with one newline.
#include "progress_bar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// A stream and what was written to it, read from the other end.
class Screen {
 public:
  explicit Screen(bool terminal) {
    int ends[2] = {-1, -1};
    if (terminal) {
      struct termios raw {};
      cfmakeraw(&raw);
      if (openpty(&ends[0], &ends[1], nullptr, &raw, nullptr) != 0) return;
    } else if (pipe(ends) != 0) {
      return;
    }
    reader_ = ends[0];
    stream_ = fdopen(ends[1], "w");
  }
  ~Screen() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (reader_ >= 0) close(reader_);
  }
  Screen(const Screen &) = delete;
  Screen &operator=(const Screen &) = delete;

  bool ok() const { return stream_ != nullptr; }
  std::FILE *stream() const { return stream_; }

  // Everything written since the last call.
  std::string take() {
    std::fflush(stream_);
    std::string text;
    pollfd wait{reader_, POLLIN, 0};
    char buffer[4096];
    while (poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN) != 0) {
      const ssize_t n = read(reader_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
    return text;
  }

 private:
  int reader_ = -1;
  std::FILE *stream_ = nullptr;
};

struct FakeClock {
  double now = 100.0;
  fogio::ProgressBar::Clock clock() {
    return [this] { return now; };
  }
};

TEST(ProgressBar, DrawsOnATerminalWithCountElapsedAndLeft) {
  Screen screen(true);
  ASSERT_TRUE(screen.ok());
  FakeClock time;
  {
    fogio::ProgressBar bar("scene", 1000, "pixels", 1, screen.stream(), time.clock());
    bar.update(0);
    time.now += 2.0;
    bar.update(250);
    EXPECT_TRUE(bar.visible());
    EXPECT_EQ(screen.take(),
              "\rscene [######..................]  25%  250/1000 pixels  0:02 elapsed, 0:06 left");
    // Within a tenth of a second only a new percentage is drawn.
    time.now += 0.05;
    bar.update(251);
    EXPECT_EQ(screen.take(), "");
    time.now += 0.95;
    bar.update(999);
    EXPECT_EQ(screen.take(),
              "\rscene [#######################.]  99%  999/1000 pixels  0:03 elapsed, 0:00 left");
  }
  // Ending leaves the last state standing and ends its line.
  EXPECT_EQ(screen.take(), "\n");
}

TEST(ProgressBar, CountsInStepsOfItsUnitAndClearsForOtherLines) {
  Screen screen(true);
  ASSERT_TRUE(screen.ok());
  FakeClock time;
  fogio::ProgressBar bar("animate", 8 * 100, "frames", 100, screen.stream(), time.clock());
  time.now += 90.0;
  bar.update(300);
  const std::string drawn = screen.take();
  EXPECT_NE(drawn.find(" 3/8 frames  1:30 elapsed, 2:30 left"), std::string::npos) << drawn;
  bar.clear();
  // Blanks as long as the bar, back to the line's start.
  EXPECT_EQ(screen.take(), "\r" + std::string(drawn.size() - 1, ' ') + "\r");
  bar.update(301);
  EXPECT_NE(screen.take().find(" 3/8 frames"), std::string::npos);
  bar.update(800);
  bar.finish();
  const std::string last = screen.take();
  EXPECT_NE(last.find("100%  8/8 frames  1:30 elapsed "), std::string::npos) << last;
  EXPECT_EQ(last.back(), '\n');
  EXPECT_EQ(last.find("left"), std::string::npos) << last;
  bar.update(400); // after the end nothing more
  EXPECT_EQ(screen.take(), "");
}

TEST(ProgressBar, StaysQuietInAPipeAndForShortWork) {
  FakeClock time;
  {
    Screen pipe(false);
    ASSERT_TRUE(pipe.ok());
    fogio::ProgressBar bar("scene", 100, "pixels", 1, pipe.stream(), time.clock());
    time.now += 30.0;
    bar.update(10);
    bar.finish();
    EXPECT_FALSE(bar.visible());
    EXPECT_EQ(pipe.take(), "");
  }
  // On a terminal: before half a second; past it but nearly done (the
  // whole will take under a second); done at once.
  const struct {
    double at;
    int64_t done;
  } quiet[] = {{0.4, 1}, {0.6, 70}, {5.0, 100}};
  for (const auto &c : quiet) {
    Screen screen(true);
    ASSERT_TRUE(screen.ok());
    time.now = 100.0;
    fogio::ProgressBar bar("scene", 100, "pixels", 1, screen.stream(), time.clock());
    time.now += c.at;
    bar.update(c.done);
    bar.finish();
    EXPECT_FALSE(bar.visible()) << c.at;
    EXPECT_EQ(screen.take(), "") << c.at;
  }
  // Past half a second with a second or more to go, it appears.
  Screen screen(true);
  time.now = 100.0;
  fogio::ProgressBar bar("scene", 100, "pixels", 1, screen.stream(), time.clock());
  time.now += 0.6;
  bar.update(50);
  EXPECT_TRUE(bar.visible());
  EXPECT_NE(screen.take().find(" 50%"), std::string::npos);
}

TEST(ProgressBar, ReadsTheClockOnlyAFewThousandTimesWhateverTheSteps) {
  Screen screen(true);
  ASSERT_TRUE(screen.ok());
  int reads = 0;
  double now = 0.0;
  const int64_t total = 10'000'000;
  std::string shown;
  {
    fogio::ProgressBar bar("preview", total, "pixels", 1, screen.stream(), [&] {
      ++reads;
      now += 0.001;
      return now;
    });
    // The terminal is read as it goes, so that its buffer never fills.
    for (int64_t done = 1; done <= total; ++done) {
      bar.update(done);
      if (done % 100'000 == 0) shown += screen.take();
    }
  }
  shown += screen.take();
  EXPECT_NE(shown.find("100%  10000000/10000000 pixels"), std::string::npos);
  EXPECT_LE(reads, 2003);
  EXPECT_GE(reads, 1000);
  EXPECT_NE(shown.find(" 99%"), std::string::npos);
  EXPECT_EQ(shown.back(), '\n');
}

} // namespace
