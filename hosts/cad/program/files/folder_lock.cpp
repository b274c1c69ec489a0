// folder_lock.cpp - the lock file of a frame folder, holding the process
// number of the run that writes there.
#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fogrender {
namespace {

constexpr char kLockName[] = ".fogrender-animate.lock";
constexpr int kMaxAttempts = 100; // files removed under a waiting run, in a row
// The word after the process number in the lock file of an assembling run.
constexpr char kAssemblyWord[] = "assemble";

// "another animation (process 12)": the run that holds the lock.
std::string holderOf(int fd) {
  char text[64] = {};
  const ssize_t length = pread(fd, text, sizeof text - 1, 0);
  if (length <= 0) return "another animation";
  text[length] = '\0';
  text[std::strcspn(text, "\n")] = '\0';
  char *word = std::strchr(text, ' ');
  const bool assembly = word != nullptr && std::strcmp(word + 1, kAssemblyWord) == 0;
  if (word != nullptr) *word = '\0';
  return std::string(assembly ? "fogrender assemble" : "another animation") + " (process " + text +
         ")";
}

std::string busy(int fd, const std::string &folder, FolderUse use) {
  const std::string holder = holderOf(fd);
  const bool holderReads = holder.starts_with("fogrender assemble");
  return holder + (holderReads ? " is reading " : " is writing into ") + folder +
         (use == FolderUse::Assembly ? "; assemble once it has ended"
                                     : "; wait until it ends or give another --frames-dir");
}

// The lock file, made when missing. For assembly in a folder that takes no
// new files, an existing one is opened to read; -2 when there is none.
int openLockFile(const std::string &path, FolderUse use) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0 || use != FolderUse::Assembly ||
      (errno != EACCES && errno != EPERM && errno != EROFS))
    return fd;
  const int reason = errno;
  const int existing = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (existing >= 0) return existing;
  if (errno == ENOENT) return -2;
  errno = reason;
  return -1;
}

} // namespace

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  // Removed only by the last holder, while still held alone, so that no run
  // ever holds a lock on a file that is no longer in the folder.
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) unlink(path_.c_str());
  close(fd_);
}

bool FolderLock::take(const std::string &folder, FolderUse use, std::string &error) {
  path_ = folder + "/" + kLockName;
  const bool shared = use == FolderUse::Range;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const int fd = openLockFile(path_, use);
    if (fd == -2) return true;
    if (fd < 0) {
      error = "cannot lock the frame folder " + folder + ": " + std::strerror(errno);
      return false;
    }
    if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
      const int reason = errno;
      error = reason == EWOULDBLOCK
                  ? busy(fd, folder, use)
                  : "cannot lock the frame folder " + folder + ": " + std::strerror(reason);
      close(fd);
      return false;
    }
    // The run that held it may have removed the file meanwhile: a lock on
    // it guards nothing, so the name is opened again.
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      const std::string holder =
          std::to_string(getpid()) +
          (use == FolderUse::Assembly ? std::string(" ") + kAssemblyWord : "") + "\n";
      if (ftruncate(fd, 0) == 0 && pwrite(fd, holder.data(), holder.size(), 0) < 0) {
        // The number only names the holder in a message; the lock holds anyway.
      }
      fd_ = fd;
      return true;
    }
    close(fd);
  }
  error = "cannot lock the frame folder " + folder + ": its lock file keeps changing";
  return false;
}

} // namespace fogrender
