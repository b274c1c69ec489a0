// movie_frames.cpp - the frames' encodings in a memfd, their places in
// shared memory.
#include "movie_frames.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace fogrender {

// Slot 0 holds the end of the file, where the next frame goes; slot i + 1
// where frame i lies.
struct MovieFrames::Place {
  std::atomic<int64_t> offset{0};
  std::atomic<int64_t> size{-1}; // -1 until kept
};
static_assert(std::atomic<int64_t>::is_always_lock_free);

MovieFrames::MovieFrames(int32_t frames) : placeBytes_((size_t(frames) + 1) * sizeof(Place)) {
  if (placeBytes_.data() == nullptr) return;
  places_ = reinterpret_cast<Place *>(placeBytes_.data());
  for (int32_t i = 0; i <= frames; ++i) new (&places_[i]) Place();
  fd_ = memfd_create("fogrender-movie-frames", MFD_CLOEXEC);
}

MovieFrames::~MovieFrames() {
  if (fd_ >= 0) close(fd_);
}

bool MovieFrames::keep(int32_t frame, const std::vector<uint8_t> &encoded, std::string &error) {
  const auto size = int64_t(encoded.size());
  const int64_t offset = places_[0].offset.fetch_add(size);
  for (int64_t done = 0; done < size;) {
    const ssize_t wrote = pwrite(fd_, encoded.data() + done, size_t(size - done), offset + done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = std::string("cannot keep an encoded frame in memory: ") +
              (wrote < 0 ? std::strerror(errno) : "nothing written");
      return false;
    }
    done += wrote;
  }
  places_[frame + 1].offset.store(offset);
  places_[frame + 1].size.store(size);
  return true;
}

bool MovieFrames::take(int32_t frame, std::vector<uint8_t> &encoded, std::string &error) {
  const int64_t offset = places_[frame + 1].offset.load();
  const int64_t size = places_[frame + 1].size.load();
  if (size < 0) {
    error = "frame " + std::to_string(frame) + " was never encoded";
    return false;
  }
  encoded.resize(size_t(size));
  for (int64_t done = 0; done < size;) {
    const ssize_t read = pread(fd_, encoded.data() + done, size_t(size - done), offset + done);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) {
      error = std::string("cannot read an encoded frame back: ") +
              (read < 0 ? std::strerror(errno) : "the data ends early");
      return false;
    }
    done += read;
  }
  // Its memory is given back (a hole reads as zeros, and touches nothing
  // outside the frame); a failure to give it back costs memory, nothing
  // else.
  fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, size);
  return true;
}

} // namespace fogrender
