// scene_bands.cpp - bands of rows for the workers: each renders its bands
// into its own copy of the picture and copies those rows into the shared
// one.
#include "scene_bands.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "exit_status.h"
#include "worker_processes.h"

namespace fogrender {
namespace {

// Several bands per worker even out the sky rows, which cost little.
constexpr int32_t kBandsPerWorker = 8;

} // namespace

int renderFogSceneInBands(const TextureModule &module, const Scene &scene,
                          const PixelCamera &camera, SampleKind kind, int32_t jobs, RgbImage &image,
                          fogio::ProgressBar *bar) {
  const int32_t height = camera.height();
  if (jobs <= 1 || height <= 1) {
    std::optional<RgbImage> whole = renderFogScene(module, scene, camera, kind, bar);
    if (!whole) return kExitInterrupted;
    image = std::move(*whole);
    return kExitOk;
  }
  RgbImage own(camera.width(), height);
  const size_t rowBytes = size_t(3) * size_t(camera.width());
  SharedBytes shared(own.pixels.size());
  if (!shared.data()) {
    std::fprintf(stderr, "fogrender: cannot share memory with worker processes\n");
    return kExitFailed;
  }
  // The rows done by all workers, counted in shared memory for the bar.
  SharedBytes counter(sizeof(std::atomic<int64_t>));
  static_assert(std::atomic<int64_t>::is_always_lock_free);
  std::atomic<int64_t> *rowsDone =
      counter.data() ? new (counter.data()) std::atomic<int64_t>(0) : nullptr;
  const RowDone rowDone = [rowsDone] { rowsDone->fetch_add(1, std::memory_order_relaxed); };
  const int32_t bands = std::min(height, jobs * kBandsPerWorker);
  const auto showProgress = [&] {
    bar->update(rowsDone->load(std::memory_order_relaxed) * camera.width());
  };
  const bool counted = bar != nullptr && rowsDone != nullptr;
  const int status = runInWorkers(
      jobs, bands,
      [&](int32_t band) {
        const int32_t first = int32_t(int64_t(height) * band / bands);
        const int32_t end = int32_t(int64_t(height) * (band + 1) / bands);
        if (!renderFogRows(module, scene, camera, kind, first, end, own,
                           counted ? rowDone : RowDone()))
          return int(kExitInterrupted);
        std::memcpy(shared.data() + rowBytes * size_t(first),
                    own.pixels.data() + rowBytes * size_t(first), rowBytes * size_t(end - first));
        return int(kExitOk);
      },
      counted ? std::function<void()>(showProgress) : std::function<void()>());
  if (status != kExitOk) return status;
  std::memcpy(own.pixels.data(), shared.data(), own.pixels.size());
  if (counted) bar->update(int64_t(height) * camera.width());
  image = std::move(own);
  return kExitOk;
}

} // namespace fogrender
