// file_replacement.cpp - the fog file's new version beside the old one, then
// renamed over it.
#include "file_replacement.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace {

constexpr int kMaxLinks = 40;               // as the kernel's own limit on a path's links
constexpr int kMaxAttempts = 16;            // unique names tried while each one exists
constexpr std::size_t kMaxBaseInName = 200; // keeps the new file's name within NAME_MAX

std::string folderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Target { Missing, Regular, Stream, Refused };

// Follows symlinks at the name to the file that is to be replaced.
Target resolve(std::string &path, struct stat &status) {
  for (int link = 0; link <= kMaxLinks; ++link) {
    if (lstat(path.c_str(), &status) != 0)
      return errno == ENOENT ? Target::Missing : Target::Refused;
    if (S_ISREG(status.st_mode)) return Target::Regular;
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) return Target::Stream;
    if (!S_ISLNK(status.st_mode)) return Target::Refused;
    char next[PATH_MAX + 1];
    const ssize_t length = readlink(path.c_str(), next, PATH_MAX);
    if (length < 0) return Target::Refused;
    next[length] = '\0';
    path = next[0] == '/' ? std::string(next) : folderOf(path) + "/" + next;
  }
  return Target::Refused;
}

std::string uniqueSuffix(int attempt) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Without random bytes the names still differ by process and attempt.
    const unsigned value = static_cast<unsigned>(getpid()) * 2654435761u + unsigned(attempt);
    for (std::size_t i = 0; i < sizeof value; ++i) bytes[i] = (value >> (8 * i)) & 0xFF;
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

// Opens a new file beside `target` that did not exist before; null when
// none can be made.
HfioFile *openBeside(const std::string &target, std::string &temporary, ErrorReport *error) {
  const std::string stem = folderOf(target) + "/." + baseOf(target).substr(0, kMaxBaseInName) + ".";
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    temporary = stem + uniqueSuffix(attempt) + ".tmp";
    ErrorReport attemptError = nullptr;
    // "x": created exclusively, never an existing file or a planted link.
    HfioFile *file = hfio_Open(temporary.c_str(), "wx", &attemptError);
    if (file != nullptr) return file;
    struct stat status {};
    const bool taken = lstat(temporary.c_str(), &status) == 0;
    if (!taken || attempt + 1 == kMaxAttempts) {
      // The viewer's reason for the last attempt is the one told.
      if (error != nullptr && *error == nullptr) {
        *error = attemptError;
      } else if (attemptError != nullptr) {
        hvis_ProcessErrorReport(&attemptError);
      }
      return nullptr;
    }
    if (attemptError != nullptr) hvis_ProcessErrorReport(&attemptError);
  }
  return nullptr;
}

} // namespace

int32_t fogFile_replace(const char *path, bool (*write)(HfioFile *file, void *context),
                        void *context, ErrorReport *error) noexcept {
  try {
    std::string target = path != nullptr ? path : "";
    struct stat status {};
    const Target kind = target.empty() ? Target::Missing : resolve(target, status);
    if (kind == Target::Refused) {
      // Opening it shows the viewer's own reason (a folder, a loop of links).
      HfioFile *file = hfio_Open(path, "r+", error);
      if (file != nullptr) hfio_Close(file, nullptr);
      return EOF;
    }
    if (kind == Target::Stream || target.empty()) {
      HfioFile *file = hfio_Open(target.c_str(), "w", error);
      if (file == nullptr) return EOF;
      const bool written = write(file, context);
      const int32_t closed = hfio_Close(file, error);
      return written && closed == 0 ? 0 : EOF;
    }
    std::string temporary;
    HfioFile *file = openBeside(target, temporary, error);
    if (file == nullptr) return EOF;
    const bool written = write(file, context);
    bool placed = hfio_Close(file, error) == 0 && written;
    if (placed && kind == Target::Regular)
      placed = chmod(temporary.c_str(), status.st_mode & 07777) == 0;
    if (placed) placed = std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!placed) std::remove(temporary.c_str());
    return placed ? 0 : EOF;
  } catch (...) {
    return EOF;
  }
}
