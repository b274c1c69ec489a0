// replace_file.h - how the stand-in hosts' programs write a user's file.
// Which way a name takes is decided in shared/file_safety.h (its table):
// mostly the new content goes to a temporary file beside the target, made
// with a unique name and created exclusively (never through a planted link),
// is synced to the disk, given the old file's mode, owner and group, and
// only then renamed over the target, after which the folder is synced. A
// failure at any step removes the temporary and leaves the old file whole.
// Where that would do what the plain write would not (a read-only file, a
// file with other hard links, a file whose owner cannot be kept, a folder
// that takes no new files) the file is written in place, as a shell
// redirection writes it, and refused where that refuses it. A symlink at
// the name is followed, except one planted in a shared sticky folder.
//
// Every failure is told in one line naming the target and the reason.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace fogio {

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement &) = delete;
  FileReplacement &operator=(const FileReplacement &) = delete;

  // Opens the stream the new content is written to. False, with the reason
  // in `error`, when the target cannot be written.
  bool open(const std::string &path, std::string &error);

  // The stream to write to; null unless open succeeded.
  std::FILE *stream() const { return stream_; }

  // The name the content is written under: the temporary, or the target
  // itself when it is written in place.
  const std::string &writtenPath() const { return written_; }

  // Flushes and closes the stream, moves the new file into place and keeps
  // the old permission bits. False, with "cannot write <path>: <reason>" in
  // `error`, when any of it failed (a write error the stream met before
  // included); the old file is then untouched and the temporary gone.
  bool commit(std::string &error);

  // Drops what was written: the temporary is removed. Also done by the
  // destructor when commit never ran.
  void discard();

  // For a writer that gave up part way: drops what was written and puts
  // "cannot write <path>: <reason>" in `error`, the reason being the stream's
  // own failure when it had one (a full disk), else `what`. Always false.
  bool abandon(std::string &error, const std::string &what);

 private:
  // The stream writes through these, so that a failed write's reason is
  // kept whatever the writer on top does with it.
  static ssize_t writeCookie(void *self, const char *data, std::size_t size);
  static int closeCookie(void *self);

  std::string target_;  // the file that is replaced (the symlink followed)
  std::string shown_;   // the target as the caller named it, for messages
  std::string written_; // where the stream writes
  std::FILE *stream_ = nullptr;
  int fd_ = -1;
  int writeErrno_ = 0; // the first failed write's reason
  bool inPlace_ = false;
  bool syncInPlace_ = false; // a regular file written in place
  bool keepMode_ = false;
  unsigned mode_ = 0;
};

// Writes `text` as the whole content of `path` through a FileReplacement.
bool replaceFileWith(const std::string &path, std::string_view text, std::string &error);

// For a program whose Ctrl-C only raises a flag that its long loops look
// at: `stopped` says whether it is up (null: no such flag). A write into a
// pipe or a device that has to wait, or the open of a FIFO waiting for its
// reader, then ends as interrupted (EINTR) when the flag is up as well as
// when a signal comes while it waits, however close before the wait the
// Ctrl-C landed. A write that does not wait goes on.
void endBlockedWritesWhen(bool (*stopped)());

// For a SIGINT handler: removes the temporary of the replacement in progress,
// if any (async-signal-safe). The old file is never touched.
void removeTemporaryInProgress() noexcept;

} // namespace fogio
