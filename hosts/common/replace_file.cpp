// replace_file.cpp - the temporary beside the target, its exclusive creation
// and the rename into place; the one temporary in progress is remembered for
// a SIGINT handler.
#include "replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace fogio {
namespace {

constexpr int kMaxLinks = 40;               // as the kernel's own limit on a path's links
constexpr int kMaxAttempts = 100;           // unique names tried before giving up
constexpr std::size_t kMaxBaseInName = 200; // keeps the temporary's name within NAME_MAX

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

 private:
  sigset_t previous_;
};

void rememberTemporary(const std::string &path) {
  if (path.size() > PATH_MAX) return;
  std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
  hasPendingTemporary = 1;
}

void forgetTemporary() {
  hasPendingTemporary = 0;
}

std::string folderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symlinks at the name until a file that is not one, or a name that
// does not exist yet. `status` is filled when the file exists.
bool resolveTarget(const std::string &path, std::string &target, bool &exists, struct stat &status,
                   int &reason) {
  target = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    if (lstat(target.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        reason = errno;
        return false;
      }
      exists = false;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      return true;
    }
    char next[PATH_MAX + 1];
    const ssize_t length = readlink(target.c_str(), next, PATH_MAX);
    if (length < 0) {
      reason = errno;
      return false;
    }
    next[length] = '\0';
    target = next[0] == '/' ? std::string(next) : folderOf(target) + "/" + next;
  }
  reason = ELOOP;
  return false;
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
  const std::string stem = folderOf(target) + "/." + baseOf(target).substr(0, kMaxBaseInName) + ".";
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

std::string failure(const std::string &path, int reason) {
  return "cannot write " + path + ": " + std::strerror(reason);
}

} // namespace

FileReplacement::~FileReplacement() {
  discard();
}

bool FileReplacement::open(const std::string &path, std::string &error) {
  discard();
  shown_ = path;
  bool exists = false;
  struct stat status {};
  int reason = 0;
  if (path.empty()) {
    error = "cannot write a file without a name";
    return false;
  }
  if (!resolveTarget(path, target_, exists, status, reason)) {
    error = failure(path, reason);
    return false;
  }
  int fd = -1;
  inPlace_ = exists && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
  if (exists && !inPlace_ && !S_ISREG(status.st_mode)) {
    error = "cannot write " + path + ": " +
            (S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  if (inPlace_) {
    written_ = target_;
    fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) reason = errno;
  } else {
    fd = createTemporary(target_, written_, reason);
    keepMode_ = exists;
    mode_ = status.st_mode & 07777;
  }
  if (fd < 0) {
    written_.clear();
    error = failure(path, reason);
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
  while (done < size) {
    // An interrupted write fails: Ctrl-C is to stop a write that blocks.
    const ssize_t n = ::write(file->fd_, data + done, size - done);
    if (n < 0) {
      if (file->writeErrno_ == 0) file->writeErrno_ = errno;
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
  // place has nothing to sync.
  if (reason == 0 && !inPlace_ && fsync(fd_) != 0) reason = errno;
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

void removeTemporaryInProgress() noexcept {
  if (hasPendingTemporary != 0) ::unlink(pendingTemporary);
}

} // namespace fogio
