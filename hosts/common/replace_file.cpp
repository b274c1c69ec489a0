// replace_file.cpp - the temporary beside the target, its exclusive creation
// and the rename into place; the one temporary in progress is remembered for
// a SIGINT handler.
#include "replace_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "file_safety.h"
#include "shown_text.h"

namespace fogio {
namespace {

constexpr int kMaxAttempts = 100; // unique names tried before giving up
// How often the open of a FIFO looks again for a reader.
constexpr long kReaderPollNanoseconds = 10'000'000;

// The program's Ctrl-C flag (endBlockedWritesWhen); null: none.
bool (*stopRequested)() = nullptr;

// The temporary a SIGINT handler removes: set and cleared with SIGINT
// blocked, so the handler sees either no name or a whole one.
char pendingTemporary[PATH_MAX + 1];
volatile sig_atomic_t hasPendingTemporary = 0;

class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous_);
  }
  ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeld(const InterruptsHeld &) = delete;
  InterruptsHeld &operator=(const InterruptsHeld &) = delete;

  // The mask from before, for a wait that lets SIGINT through.
  const sigset_t &previous() const { return previous_; }

 private:
  sigset_t previous_;
};

// Waits until `fd` (or, without one, `timeout`) lets a write go on: 0, or
// why not, EINTR once the program was asked to stop, by a signal during the
// wait or by one whose flag is already up. SIGINT is held from the look at
// the flag until the wait lets it through, so that one landing between the
// two ends the wait instead of being missed by both.
int waitUnlessStopped(int fd, const timespec *timeout) {
  InterruptsHeld held;
  if (stopRequested != nullptr && stopRequested()) return EINTR;
  pollfd writable{fd, POLLOUT, 0};
  return ppoll(&writable, fd >= 0 ? 1 : 0, timeout, &held.previous()) >= 0 ? 0 : errno;
}

// A FIFO's open waits for a reader, where no signal can reach it between a
// look at the flag and the open: it is tried without waiting, again and
// again, until a reader comes or a stop.
int openFifo(const std::string &path, int flags) {
  const timespec pause{0, kReaderPollNanoseconds};
  for (;;) {
    const int fd = ::open(path.c_str(), flags);
    if (fd >= 0 || errno != ENXIO) return fd;
    if (const int reason = waitUnlessStopped(-1, &pause); reason != 0) {
      errno = reason;
      return -1;
    }
  }
}

void rememberTemporary(const std::string &path) {
  if (path.size() > PATH_MAX) return;
  std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
  hasPendingTemporary = 1;
}

void forgetTemporary() {
  hasPendingTemporary = 0;
}

std::string randomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without random bytes the names still differ by process and attempt.
    static unsigned counter = 0;
    const unsigned value = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
    std::memcpy(bytes, &value, sizeof value);
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

// A new file beside `target`, created exclusively: never an existing file,
// never through a link. -1 with `reason` set when none could be made.
int createTemporary(const std::string &target, std::string &temporary, int &reason) {
  const std::string stem = filesafety::temporaryStem(target);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    temporary = stem + randomSuffix() + ".tmp";
    InterruptsHeld held;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      rememberTemporary(temporary);
      return fd;
    }
    if (errno != EEXIST) {
      reason = errno;
      return -1;
    }
  }
  reason = EEXIST;
  return -1;
}

// Gives the temporary the owner and group of the file it replaces; false
// when that cannot be done (the caller then writes in place).
bool giveOwnerAndGroup(int fd, const struct stat &old) {
  struct stat made {};
  if (fstat(fd, &made) != 0) return false;
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
  return fchown(fd, old.st_uid, old.st_gid) == 0;
}

void syncFolderOf(const std::string &path) {
  const int folder = ::open(filesafety::folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  ::close(folder);
}

std::string failure(const std::string &path, int reason) {
  return "cannot write " + shownName(path) + ": " + std::strerror(reason);
}

} // namespace

FileReplacement::~FileReplacement() {
  discard();
}

bool FileReplacement::open(const std::string &path, std::string &error) {
  discard();
  inPlace_ = syncInPlace_ = keepMode_ = false;
  shown_ = path;
  if (path.empty()) {
    error = "cannot write a file without a name";
    return false;
  }
  const filesafety::Target target = filesafety::resolveTarget(path);
  target_ = target.path;
  if (target.error != 0) {
    error = failure(path, target.error);
    if (target.protectedLink)
      error += " (a link in a shared folder that belongs to another user is not followed)";
    return false;
  }
  filesafety::Way way = filesafety::chooseWay(target);
  if (way == filesafety::Way::Refuse) {
    error = "cannot write " + path + ": " +
            (S_ISDIR(target.status.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  int reason = 0;
  int fd = -1;
  if (way == filesafety::Way::Replace) {
    fd = createTemporary(target_, written_, reason);
    if (fd < 0 && filesafety::folderRefusesNewFiles(reason)) way = filesafety::Way::InPlace;
    if (fd >= 0 && target.exists && !giveOwnerAndGroup(fd, target.status)) {
      // Replacing would change the file's owner: write in place instead.
      ::close(fd);
      fd = -1;
      discard();
      way = filesafety::Way::InPlace;
    }
    keepMode_ = target.exists;
    mode_ = target.status.st_mode & 07777;
  }
  inPlace_ = way == filesafety::Way::InPlace;
  if (inPlace_) {
    keepMode_ = false;
    written_ = target_;
    syncInPlace_ = !target.exists || S_ISREG(target.status.st_mode);
    // As a shell redirection opens it: what the plain write refuses is
    // refused here with its reason. A pipe or a device is written without
    // blocking, so that its writes wait where a stop can end them.
    if (syncInPlace_) {
      fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else if (S_ISFIFO(target.status.st_mode)) {
      fd = openFifo(target_, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    } else {
      fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    }
    reason = fd < 0 ? errno : 0;
  }
  if (fd < 0) {
    written_.clear();
    error = failure(path, reason);
    if (!target.exists && filesafety::folderRefusesNewFiles(reason))
      error += " (the folder " + filesafety::folderOf(target_) + " takes no new files)";
    return false;
  }
  fd_ = fd;
  writeErrno_ = 0;
  stream_ =
      fopencookie(this, "wb", cookie_io_functions_t{nullptr, &writeCookie, nullptr, &closeCookie});
  if (stream_ == nullptr) {
    reason = errno;
    ::close(fd_);
    fd_ = -1;
    discard();
    error = failure(path, reason);
    return false;
  }
  return true;
}

ssize_t FileReplacement::writeCookie(void *self, const char *data, std::size_t size) {
  auto *file = static_cast<FileReplacement *>(self);
  std::size_t done = 0;
  // A pipe or a device (opened without blocking) that takes no more waits
  // for room; a stop ends the write as interrupted: Ctrl-C is to stop a
  // write that blocks.
  const bool pipeOrDevice = file->inPlace_ && !file->syncInPlace_;
  while (done < size) {
    const ssize_t n = ::write(file->fd_, data + done, size - done);
    int reason = n < 0 ? errno : 0;
    if (n < 0 && pipeOrDevice && (reason == EAGAIN || reason == EWOULDBLOCK)) {
      reason = waitUnlessStopped(file->fd_, nullptr);
      if (reason == 0) continue;
    }
    if (n < 0) {
      if (file->writeErrno_ == 0) file->writeErrno_ = reason;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int FileReplacement::closeCookie(void *self) {
  auto *file = static_cast<FileReplacement *>(self);
  const int result = ::close(file->fd_);
  file->fd_ = -1;
  return result;
}

bool FileReplacement::commit(std::string &error) {
  if (stream_ == nullptr) {
    error = "cannot write " + shown_ + ": it was not opened";
    return false;
  }
  int reason = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0)
    reason = writeErrno_ != 0 ? writeErrno_ : EIO;
  // A full disk may only show when the data reaches it; a device written in
  // place has nothing to sync. The mode is set after the owner (at open), so
  // that set-id bits come back only on a file of the old owner.
  if (reason == 0 && (!inPlace_ || syncInPlace_) && fsync(fd_) != 0) reason = errno;
  if (reason == 0 && keepMode_ && fchmod(fd_, mode_) != 0) reason = errno;
  if (std::fclose(stream_) != 0 && reason == 0) reason = errno;
  stream_ = nullptr;
  if (reason == 0 && !inPlace_) {
    InterruptsHeld held;
    if (std::rename(written_.c_str(), target_.c_str()) != 0) {
      reason = errno;
    } else {
      forgetTemporary();
      written_.clear();
    }
  }
  // The rename lasts through a power loss only once the folder is synced;
  // the new content is in place whatever that says.
  if (reason == 0 && !inPlace_) syncFolderOf(target_);
  if (reason != 0) {
    discard();
    error = failure(shown_, reason);
    return false;
  }
  written_.clear();
  return true;
}

void FileReplacement::discard() {
  if (stream_ != nullptr) {
    // What is still buffered is dropped, not written: a device or pipe
    // written in place may be what stopped the write.
    __fpurge(stream_);
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!inPlace_ && !written_.empty()) {
    InterruptsHeld held;
    ::unlink(written_.c_str());
    forgetTemporary();
  }
  written_.clear();
}

bool FileReplacement::abandon(std::string &error, const std::string &what) {
  // Nothing more is written here: what the stream holds is dropped.
  int reason = writeErrno_;
  if (reason == 0 && stream_ != nullptr && std::ferror(stream_) != 0) reason = EIO;
  error = reason != 0 ? failure(shown_, reason) : "cannot write " + shown_ + ": " + what;
  discard();
  return false;
}

bool replaceFileWith(const std::string &path, std::string_view text, std::string &error) {
  FileReplacement file;
  if (!file.open(path, error)) return false;
  std::fwrite(text.data(), 1, text.size(), file.stream());
  return file.commit(error);
}

void endBlockedWritesWhen(bool (*stopped)()) {
  stopRequested = stopped;
}

void removeTemporaryInProgress() noexcept {
  if (hasPendingTemporary != 0) ::unlink(pendingTemporary);
}

} // namespace fogio
