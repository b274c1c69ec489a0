// frame_workers.cpp - one task per frame, and what the tasks tell the
// parent in memory shared with it: the pixels done, which frames are in
// place, the first failure's message, and (movie_frames.h) each frame
// encoded for the movie.
#include "frame_workers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "cad_control.h"
#include "exit_status.h"
#include "interrupt.h"
#include "movie_frames.h"
#include "webp_animation.h"
#include "worker_processes.h"

namespace fogrender {
namespace {

using FrameFlag = std::atomic<uint8_t>;
static_assert(FrameFlag::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free &&
              std::atomic<int32_t>::is_always_lock_free);

constexpr size_t kFailureBytes = 4096;

struct RecordHead {
  std::atomic<int64_t> pixelsDone{0};
  std::atomic<int32_t> failed{0}; // 1 once a task has claimed `failure`
  char failure[kFailureBytes] = {};
};

class FrameRecord {
 public:
  explicit FrameRecord(int32_t frames)
      : headBytes_(sizeof(RecordHead)), flagBytes_(size_t(frames) * sizeof(FrameFlag)) {
    if (headBytes_.data() == nullptr || flagBytes_.data() == nullptr) return;
    head_ = new (headBytes_.data()) RecordHead();
    flags_ = reinterpret_cast<FrameFlag *>(flagBytes_.data());
    for (int32_t i = 0; i < frames; ++i) new (&flags_[i]) FrameFlag(0);
  }

  bool ok() const { return head_ != nullptr; }

  void addPixels(int64_t pixels) { head_->pixelsDone.fetch_add(pixels, std::memory_order_relaxed); }
  int64_t pixelsDone() const { return head_->pixelsDone.load(std::memory_order_relaxed); }

  void markWritten(int32_t frame) { flags_[frame].store(1, std::memory_order_release); }
  bool written(int32_t frame) const { return flags_[frame].load(std::memory_order_acquire) != 0; }

  // Keeps the first failure's message; those after it are the stop it
  // caused.
  void fail(const std::string &message) {
    if (head_->failed.exchange(1) != 0) return;
    const size_t length = std::min(message.size(), kFailureBytes - 1);
    std::memcpy(head_->failure, message.data(), length);
    head_->failure[length] = '\0';
  }
  // Read once every task has ended.
  const char *failure() const { return head_->failed.load() != 0 ? head_->failure : nullptr; }

 private:
  SharedBytes headBytes_;
  SharedBytes flagBytes_;
  RecordHead *head_ = nullptr;
  FrameFlag *flags_ = nullptr;
};

int renderFrame(const FrameJob &job, int32_t frame, FrameRecord &record, MovieFrames &movieFrames,
                const std::function<void()> &rowShown) {
  // Set rather than added up, so that frame k shows exactly start + k x step
  // whichever run renders it.
  cadhost::setAnimationSeconds(job.start + (job.firstFrame + frame) * job.step);
  const int32_t width = job.camera.width();
  RgbImage image(width, job.camera.height());
  const RowDone rowDone = [&] {
    record.addPixels(width);
    if (rowShown) rowShown();
  };
  if (!renderFogRows(job.module, job.scene, job.camera, job.kind, 0, job.camera.height(), image,
                     rowDone))
    return kExitInterrupted;
  // Encoded for the movie before the frame is written, so that a frame in
  // place is always one the movie can have.
  std::string error;
  std::vector<uint8_t> encoded;
  if (job.forMovie &&
      (!fogio::encodeWebpFrame(image.pixels.data(), width, job.camera.height(), encoded, error) ||
       !movieFrames.keep(frame, encoded, error))) {
    if (interrupted()) return kExitInterrupted;
    record.fail(job.moviePath + ": " + error);
    return kExitFailed;
  }
  if (!writePng(job.paths[size_t(frame)], image, error)) {
    if (interrupted()) return kExitInterrupted;
    record.fail(error);
    return kExitFailed;
  }
  record.markWritten(frame);
  return kExitOk;
}

void announce(fogio::ProgressBar &bar, const std::string &path) {
  bar.clear();
  std::printf("wrote %s\n", path.c_str());
  std::fflush(stdout);
}

} // namespace

int renderFrames(const FrameJob &job, int32_t jobs, fogio::ProgressBar &bar,
                 std::vector<bool> &written, const FrameInPlace &inPlace) {
  const auto frames = int32_t(job.paths.size());
  written.assign(job.paths.size(), false);
  FrameRecord record(frames);
  MovieFrames movieFrames(frames);
  if (!record.ok() || !movieFrames.ok()) {
    std::fprintf(stderr, "fogrender: cannot share memory with worker processes\n");
    return kExitFailed;
  }
  int32_t announced = 0;
  // Frames are handed on only while the run may still succeed.
  bool handOn = static_cast<bool>(inPlace);
  const auto show = [&] {
    // In frame order, as one process writes them.
    for (; announced < frames && record.written(announced); ++announced) {
      announce(bar, job.paths[size_t(announced)]);
      if (handOn && !interrupted()) {
        MovieFrame movieFrame;
        if (!movieFrames.take(announced, movieFrame.encoded, movieFrame.error))
          movieFrame.encoded.clear();
        inPlace(announced, movieFrame);
      }
    }
    bar.update(record.pixelsDone());
  };
  int status = kExitOk;
  if (jobs <= 1) {
    for (int32_t i = 0; i < frames && status == kExitOk; ++i) {
      status = renderFrame(job, i, record, movieFrames, show);
      handOn = handOn && status == kExitOk;
      show();
    }
  } else {
    status = runInWorkers(
        jobs, frames,
        [&](int32_t frame) { return renderFrame(job, frame, record, movieFrames, {}); }, show);
    handOn = handOn && status == kExitOk;
    show();
  }
  // Workers that were stopped may leave gaps: the frames after one are new
  // all the same.
  for (int32_t i = 0; i < frames; ++i) {
    written[size_t(i)] = record.written(i);
    if (i >= announced && written[size_t(i)]) announce(bar, job.paths[size_t(i)]);
  }
  if (status != kExitOk) bar.finish();
  if (const char *failure = record.failure()) std::fprintf(stderr, "fogrender: %s\n", failure);
  return status;
}

} // namespace fogrender
