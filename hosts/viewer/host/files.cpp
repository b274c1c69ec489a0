// files.cpp - the stand-in viewer's text files (hfio_): buffered stdio
// streams behind an opaque handle. A null handle is refused with a failure
// result, never dereferenced. The close fails, and says which file and why,
// when any read or write on the stream failed.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "error_report.h"
#include "viewer_control.h"

struct HfioFile {
  std::FILE *stream;
  std::string path;
  // A text buffer's memory (openTextBuffer), owned by the stream until closed.
  char *memory = nullptr;
  std::size_t memorySize = 0;
  // The first read or write that failed, for the report of the close.
  const char *failedAction = nullptr;
  int failedErrno = 0;
};

namespace {

std::string fileRoot; // setFileRoot

// The open of a FIFO waits for a reader: Ctrl-C (and a request to end)
// must be able to stop it, even where the program holds them back while a
// layer saves.
class StoppableWhileWaiting {
 public:
  explicit StoppableWhileWaiting(const std::string &path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    changed_ = pthread_sigmask(SIG_UNBLOCK, &stops, &previous_) == 0;
  }
  ~StoppableWhileWaiting() {
    if (changed_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  StoppableWhileWaiting(const StoppableWhileWaiting &) = delete;
  StoppableWhileWaiting &operator=(const StoppableWhileWaiting &) = delete;

 private:
  sigset_t previous_{};
  bool changed_ = false;
};

// Why an open failed, and when it is the folder that refused a new file,
// say so: the name alone does not show it.
std::string openFailure(const std::string &path, const std::string &shown, const char *mode,
                        int reason) {
  std::string message = "cannot open " + shown + ": " + std::strerror(reason);
  struct stat status {};
  if ((reason == EACCES || reason == EPERM) && mode[0] != 'r' &&
      lstat(path.c_str(), &status) != 0) {
    const std::size_t slash = shown.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : shown.substr(0, slash));
    message += " (the folder " + folder + " takes no new files)";
  }
  return message;
}

// `reason` is the errno of the failure; 0 when it is not known.
void noteFailure(HfioFile *file, const char *action, int reason) {
  if (file->failedAction != nullptr) return;
  file->failedAction = action;
  file->failedErrno = reason;
}

} // namespace

HfioFile *hfio_Open(const char *path, const char *mode, ErrorReport *error) {
  if (path == nullptr || mode == nullptr) {
    viewerhost::setError(error, "hfio_Open: no file name or mode");
    return nullptr;
  }
  const std::string real = fileRoot + path;
  std::FILE *stream = nullptr;
  int reason = 0;
  {
    const StoppableWhileWaiting stoppable(real);
    stream = std::fopen(real.c_str(), mode);
    reason = errno;
  }
  if (stream == nullptr) {
    viewerhost::setError(error, openFailure(real, path, mode, reason));
    return nullptr;
  }
  HfioFile *file = nullptr;
  try {
    file = new HfioFile{stream, path};
  } catch (...) {
    std::fclose(stream);
    viewerhost::setError(error, std::string("cannot open ") + path + ": out of memory");
  }
  return file;
}

int32_t hfio_Close(HfioFile *file, ErrorReport *error) {
  if (file == nullptr) {
    viewerhost::setError(error, "hfio_Close: no file");
    return EOF;
  }
  // A failed read or write may only show as the stream's error flag, and a
  // failed write also when the buffer is flushed by the close: either makes
  // the close fail.
  if (std::ferror(file->stream) != 0) noteFailure(file, "read or write", 0);
  if (std::fclose(file->stream) != 0) noteFailure(file, "write", errno);
  const bool failed = file->failedAction != nullptr;
  if (failed) {
    std::string message = std::string("cannot ") + file->failedAction + " " + file->path;
    if (file->failedErrno != 0) message += std::string(": ") + std::strerror(file->failedErrno);
    viewerhost::setError(error, message);
  }
  delete file;
  return failed ? EOF : 0;
}

int32_t hfio_Fprintf(HfioFile *file, const char *format, ...) {
  if (file == nullptr || format == nullptr) return -1;
  va_list arguments;
  va_start(arguments, format);
  int written = std::vfprintf(file->stream, format, arguments);
  va_end(arguments);
  if (written < 0) noteFailure(file, "write", errno);
  return written;
}

int32_t hfio_Fscanf(HfioFile *file, const char *format, ...) {
  if (file == nullptr || format == nullptr) return EOF;
  va_list arguments;
  va_start(arguments, format);
  int assigned = std::vfscanf(file->stream, format, arguments);
  va_end(arguments);
  if (assigned == EOF && std::ferror(file->stream) != 0) noteFailure(file, "read", errno);
  return assigned;
}

int32_t hfio_Sprintf(char *buffer, const char *format, ...) {
  if (buffer == nullptr || format == nullptr) return -1;
  va_list arguments;
  va_start(arguments, format);
  // The interface carries no buffer size: the caller bounds what it
  // formats, as with sprintf.
  int written = std::vsprintf(buffer, format, arguments);
  va_end(arguments);
  return written;
}

namespace viewerhost {

void setFileRoot(const std::string &root) {
  fileRoot = root;
}

HfioFile *openTextBuffer() {
  HfioFile *file = nullptr;
  try {
    file = new HfioFile{nullptr, "the text buffer"};
  } catch (...) {
    return nullptr;
  }
  file->stream = open_memstream(&file->memory, &file->memorySize);
  if (file->stream == nullptr) {
    delete file;
    return nullptr;
  }
  return file;
}

bool closeTextBuffer(HfioFile *file, std::string &text) {
  if (file == nullptr) return false;
  const bool written = file->failedAction == nullptr && std::ferror(file->stream) == 0;
  const bool closed = std::fclose(file->stream) == 0;
  if (written && closed) text.assign(file->memory, file->memorySize);
  std::free(file->memory);
  delete file;
  return written && closed;
}

} // namespace viewerhost
