// file_replacement.cpp - the fog file's new version beside the old one, then
// renamed over it, or the plain save in place where that is the safe way.
#include "file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "file_safety.h"

namespace {

constexpr int kMaxAttempts = 16; // unique names tried while each one exists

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
  const std::string stem = filesafety::temporaryStem(target);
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

// The plain save: the name opened with "w" through the viewer.
int32_t writeInPlace(const char *path, bool (*write)(HfioFile *file, void *context), void *context,
                     ErrorReport *error) {
  HfioFile *file = hfio_Open(path, "w", error);
  if (file == nullptr) return EOF;
  const bool written = write(file, context);
  const int32_t closed = hfio_Close(file, error);
  return written && closed == 0 ? 0 : EOF;
}

// Syncs what is at `path` (a file or a folder) to the disk; false when the
// system says the data may not be there.
bool syncPath(const std::string &path, int flags) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

enum class Placed { Done, Failed, TryInPlace };

// The new file beside the old one, moved into place. The steps after the
// viewer's close are the system's own: where one of them cannot be done on
// the file the viewer made (a host whose files are not the system's), the
// temporary is dropped and the caller writes in place.
Placed replaceBeside(const filesafety::Target &target, bool (*write)(HfioFile *file, void *context),
                     void *context, ErrorReport *error) {
  std::string temporary;
  HfioFile *file = openBeside(target.path, temporary, error);
  if (file == nullptr) return Placed::Failed;
  const bool written = write(file, context);
  if (hfio_Close(file, error) != 0 || !written) {
    std::remove(temporary.c_str());
    return Placed::Failed;
  }
  struct stat made {};
  if (lstat(temporary.c_str(), &made) != 0 || !S_ISREG(made.st_mode)) {
    std::remove(temporary.c_str());
    return Placed::TryInPlace;
  }
  if (!syncPath(temporary, 0)) {
    std::remove(temporary.c_str());
    return Placed::Failed;
  }
  // Owner and group first: the mode's set-id bits come back only on a file
  // of the old owner.
  const bool owned = !target.exists ||
                     (made.st_uid == target.status.st_uid && made.st_gid == target.status.st_gid) ||
                     chown(temporary.c_str(), target.status.st_uid, target.status.st_gid) == 0;
  const bool moded =
      owned && (!target.exists || chmod(temporary.c_str(), target.status.st_mode & 07777) == 0);
  if (!moded || std::rename(temporary.c_str(), target.path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Placed::TryInPlace;
  }
  // Without this the rename may not survive a power loss; the new file is in
  // place whatever it says.
  syncPath(filesafety::folderOf(target.path), O_DIRECTORY);
  return Placed::Done;
}

} // namespace

int32_t fogFile_replace(const char *path, bool (*write)(HfioFile *file, void *context),
                        void *context, ErrorReport *error) noexcept {
  try {
    if (path == nullptr || path[0] == '\0') return writeInPlace("", write, context, error);
    const filesafety::Target target = filesafety::resolveTarget(path);
    if (target.protectedLink) {
      // Never written through; an exclusive open of the name tells the user
      // in the viewer's words that it is taken, and writes nothing.
      HfioFile *file = hfio_Open(path, "wx", error);
      if (file != nullptr) hfio_Close(file, nullptr);
      return EOF;
    }
    struct stat folder {};
    const bool folderKnown =
        stat(filesafety::folderOf(target.path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    if (!folderKnown || target.error != 0) return writeInPlace(path, write, context, error);
    const filesafety::Way way = filesafety::chooseWay(target);
    if (way == filesafety::Way::Refuse) {
      // Opening it shows the viewer's own reason (a folder, a socket).
      HfioFile *file = hfio_Open(path, "r+", error);
      if (file != nullptr) hfio_Close(file, nullptr);
      return EOF;
    }
    if (way == filesafety::Way::InPlace || !filesafety::folderTakesNewFiles(target.path))
      return writeInPlace(path, write, context, error);
    const Placed placed = replaceBeside(target, write, context, error);
    if (placed == Placed::TryInPlace) return writeInPlace(path, write, context, error);
    return placed == Placed::Done ? 0 : EOF;
  } catch (...) {
    return EOF;
  }
}
