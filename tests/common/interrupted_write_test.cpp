// A user's file written into a pipe that nobody reads: the signal that
// stops the program ends the blocked write, even when it lands after part
// of one write went through.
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

constexpr int kStop = SIGUSR1;

void onStop(int) {}

// The stop signal's handler for the test's life, installed as the programs
// install theirs: without SA_RESTART, so that it cuts a blocked write short.
class StopSignal {
 public:
  StopSignal() {
    struct sigaction action {};
    action.sa_handler = &onStop;
    sigemptyset(&action.sa_mask);
    sigaction(kStop, &action, &previous_);
  }
  ~StopSignal() { sigaction(kStop, &previous_, nullptr); }
  StopSignal(const StopSignal &) = delete;
  StopSignal &operator=(const StopSignal &) = delete;

 private:
  struct sigaction previous_ {};
};

// A FIFO whose reader end is open but never read until the test says so.
class SilentReader {
 public:
  explicit SilentReader(const std::string &path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) capacity_ = fcntl(fd_, F_GETPIPE_SZ);
  }
  ~SilentReader() {
    if (fd_ >= 0) close(fd_);
  }
  SilentReader(const SilentReader &) = delete;
  SilentReader &operator=(const SilentReader &) = delete;

  bool ok() const { return fd_ >= 0 && capacity_ > 0; }
  int capacity() const { return capacity_; }
  int queued() const {
    int bytes = 0;
    return ioctl(fd_, FIONREAD, &bytes) == 0 ? bytes : -1;
  }
  // Reads whatever is there, so that a writer still blocked can go on.
  void drain() const {
    char buffer[65536];
    while (read(fd_, buffer, sizeof buffer) > 0) {
    }
  }

 private:
  int fd_ = -1;
  int capacity_ = 0;
};

struct WriteOutcome {
  bool committed = true;
  std::string error;
};

TEST(InterruptedWrite, AStopThatLandsPartWayThroughOneWriteEndsIt) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string fifo = dir.file("movie.webp");
  SilentReader reader(fifo);
  ASSERT_TRUE(reader.ok());
  const StopSignal stop;

  // One write of many times what the pipe holds, handed to the file in a
  // single call: the first pipe-full goes through, then the write blocks in
  // the same system call.
  const std::vector<char> bytes(size_t(reader.capacity()) * 16, 'x');
  WriteOutcome outcome;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    fogio::FileReplacement file;
    if (!file.open(fifo, outcome.error)) {
      outcome.committed = false;
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
      outcome.committed = file.commit(outcome.error);
    }
    done = true;
  });

  // The pipe full means the writer is inside that one write: whatever it
  // wrote so far, the signal now cuts the rest short.
  for (int tries = 0; tries < 20000 && reader.queued() < reader.capacity() && !done; ++tries)
    usleep(1000);
  const bool filled = reader.queued() == reader.capacity();
  pthread_kill(writer.native_handle(), kStop);

  // A writer that went on writing blocks again; it gets a while to end by
  // itself, then the pipe is read so that the test ends either way.
  for (int tries = 0; tries < 10000 && !done; ++tries) usleep(1000);
  const bool endedByTheSignal = done;
  while (!done) {
    reader.drain();
    usleep(1000);
  }
  writer.join();

  ASSERT_TRUE(filled) << "the write never filled the pipe";
  EXPECT_TRUE(endedByTheSignal) << "the write blocked again after the signal";
  EXPECT_FALSE(outcome.committed);
  EXPECT_EQ(outcome.error, "cannot write " + fifo + ": Interrupted system call");
}

} // namespace
