// A user's file written into a FIFO: Ctrl-C ends a write or an open that
// has to wait, whether it lands during the wait, part-way through one write,
// or just before the wait began, as a program whose Ctrl-C only raises a
// flag sees it; a write that need not wait goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "replace_file.h"
#include "temp_dir.h"

namespace {

volatile std::sig_atomic_t flagUp = 0;

void onInterrupt(int) {
  flagUp = 1;
}

bool stopped() {
  return flagUp != 0;
}

// Ctrl-C for the test's life as fogrender takes it: the handler only raises
// the flag the writes look at, and is installed without SA_RESTART.
class InterruptFlag {
 public:
  explicit InterruptFlag(bool up) {
    flagUp = up ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
    fogio::endBlockedWritesWhen(&stopped);
  }
  ~InterruptFlag() {
    fogio::endBlockedWritesWhen(nullptr);
    sigaction(SIGINT, &previous_, nullptr);
  }
  InterruptFlag(const InterruptFlag &) = delete;
  InterruptFlag &operator=(const InterruptFlag &) = delete;

 private:
  struct sigaction previous_ {};
};

// A FIFO that nobody reads until the test says so: with its reader end open
// but silent, or with none at all.
class SilentFifo {
 public:
  SilentFifo(const std::string &path, bool withReader) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    made_ = true;
    if (withReader) openReader();
  }
  ~SilentFifo() {
    if (reader_ >= 0) close(reader_);
  }
  SilentFifo(const SilentFifo &) = delete;
  SilentFifo &operator=(const SilentFifo &) = delete;

  bool ok() const { return made_; }
  bool hasReader() const { return reader_ >= 0; }
  int capacity() const { return capacity_; }
  int queued() const {
    int bytes = 0;
    return reader_ >= 0 && ioctl(reader_, FIONREAD, &bytes) == 0 ? bytes : -1;
  }
  // Opens the reader if there is none and reads whatever is there, so that
  // a writer still waiting can go on.
  void drain() {
    if (reader_ < 0) openReader();
    char buffer[65536];
    while (read(reader_, buffer, sizeof buffer) > 0) {
    }
  }

 private:
  void openReader() {
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ >= 0) capacity_ = fcntl(reader_, F_GETPIPE_SZ);
  }

  std::string path_;
  bool made_ = false;
  int reader_ = -1;
  int capacity_ = 0;
};

struct WriteOutcome {
  bool committed = false;
  std::string error;
};

// Writes `bytes` to `path` through a FileReplacement on a thread of its own,
// the whole of them handed to the file in one call.
class Writer {
 public:
  Writer(const std::string &path, size_t bytes)
      : bytes_(bytes, 'x'), thread_([this, path] {
          fogio::FileReplacement file;
          if (file.open(path, outcome_.error)) {
            std::fwrite(bytes_.data(), 1, bytes_.size(), file.stream());
            outcome_.committed = file.commit(outcome_.error);
          }
          done_ = true;
        }) {}
  ~Writer() {
    if (thread_.joinable()) thread_.join();
  }
  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;

  bool done() const { return done_; }
  void interrupt() { pthread_kill(thread_.native_handle(), SIGINT); }

  // Whether the writer ended by itself within a generous while; either way
  // the FIFO is then read until it ends, so that the test never hangs.
  bool endsBySelf(SilentFifo &fifo) {
    for (int tries = 0; tries < 10000 && !done_; ++tries) usleep(1000);
    const bool bySelf = done_;
    while (!done_) {
      fifo.drain();
      usleep(1000);
    }
    thread_.join();
    return bySelf;
  }

  const WriteOutcome &outcome() const { return outcome_; }

 private:
  std::vector<char> bytes_;
  WriteOutcome outcome_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Until the pipe is full, or a bounded while.
void waitUntilFull(const SilentFifo &fifo, const Writer &writer) {
  for (int tries = 0; tries < 20000 && fifo.queued() < fifo.capacity() && !writer.done(); ++tries)
    usleep(1000);
}

TEST(InterruptedWrite, CtrlCEndsAWaitWheneverItLands) {
  enum class Waits { ForRoom, ForAReader };
  enum class Lands { BeforeTheWait, PartWayThroughAWrite, DuringTheWait };
  struct Case {
    const char *name;
    Waits waits;
    Lands lands;
  };
  const Case cases[] = {
      {"the write, the flag already up", Waits::ForRoom, Lands::BeforeTheWait},
      {"the write, part-way", Waits::ForRoom, Lands::PartWayThroughAWrite},
      {"the open, the flag already up", Waits::ForAReader, Lands::BeforeTheWait},
      {"the open, during the wait", Waits::ForAReader, Lands::DuringTheWait},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("movie.webp");
    SilentFifo fifo(path, c.waits == Waits::ForRoom);
    ASSERT_TRUE(fifo.ok());
    const InterruptFlag flag(c.lands == Lands::BeforeTheWait);
    // Many times what a pipe holds, in one call: the first pipe-full goes
    // through, the rest has to wait.
    Writer writer(path, size_t(1) << 20);
    if (c.waits == Waits::ForRoom) {
      waitUntilFull(fifo, writer);
      ASSERT_EQ(fifo.queued(), fifo.capacity()) << "the write never filled the pipe";
    } else {
      usleep(20000);
    }
    if (c.lands != Lands::BeforeTheWait) writer.interrupt();
    EXPECT_TRUE(writer.endsBySelf(fifo)) << "the wait went on after Ctrl-C";
    EXPECT_FALSE(writer.outcome().committed);
    EXPECT_EQ(writer.outcome().error, "cannot write " + path + ": Interrupted system call");
  }
}

TEST(InterruptedWrite, AWriteThatNeedNotWaitGoesOnAfterCtrlC) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("movie.webp");
  SilentFifo fifo(path, true);
  ASSERT_TRUE(fifo.ok() && fifo.hasReader());
  const InterruptFlag flag(true);
  Writer writer(path, 1000);
  EXPECT_TRUE(writer.endsBySelf(fifo));
  EXPECT_TRUE(writer.outcome().committed) << writer.outcome().error;
  EXPECT_EQ(fifo.queued(), 1000);
}

} // namespace
