// assemble_command.cpp - "fogrender assemble": the contact sheet and the
// movie of an animation whose frames many animate runs (on one machine or
// many) rendered into one folder, each a range of it. Every run left a
// manifest beside its frames; the frames are put together only when those
// manifests are of one animation, hold every frame from the first to the
// last, and each frame file is still the one its run wrote. The sheet and
// the movie are then the bytes one run rendering every frame makes. The
// folder is held alone meanwhile, so that no run writes frames into it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "animation_manifest.h"
#include "commands.h"
#include "contact_sheet.h"
#include "folder_lock.h"
#include "frame_rows.h"
#include "interrupt.h"
#include "png_write.h"
#include "progress_bar.h"
#include "webp_animation.h"

namespace fogrender {
namespace {

constexpr int32_t kSheetGap = 2;

struct ManifestFile {
  std::string name;
  AnimationManifest manifest;

  std::string describe() const {
    return "frames " + std::to_string(manifest.first) + " to " + std::to_string(manifest.last) +
           " (" + name + ")";
  }
};

// "frames 3, 5 to 9, 12" or "frame 3": the frames marked in `marked`.
std::string frameNumbers(const std::vector<bool> &marked) {
  const bool one = std::count(marked.begin(), marked.end(), true) == 1;
  std::string numbers;
  for (size_t first = 0; first < marked.size(); ++first) {
    if (!marked[first]) continue;
    size_t last = first;
    while (last + 1 < marked.size() && marked[last + 1]) ++last;
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(first);
    if (last > first) numbers += " to " + std::to_string(last);
    first = last;
  }
  return (one ? "frame " : "frames ") + numbers;
}

// The manifests in `folder`, ordered by their frames; false after saying
// what could not be read.
bool readManifests(const std::string &folder, std::vector<ManifestFile> &manifests) {
  std::error_code failed;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
       entry.increment(failed)) {
    const std::string name = entry->path().filename().string();
    if (name.size() > std::string(kManifestExtension).size() && name.ends_with(kManifestExtension))
      names.push_back(name);
  }
  if (failed) {
    std::fprintf(stderr, "fogrender: cannot read the frame folder %s: %s\n", folder.c_str(),
                 failed.message().c_str());
    return false;
  }
  bool ok = true;
  for (const std::string &name : names) {
    ManifestFile file{name, {}};
    std::string error;
    if (!readManifestFile((std::filesystem::path(folder) / name).string(), file.manifest, error)) {
      std::fprintf(stderr, "fogrender: bad manifest: %s\n", error.c_str());
      ok = false;
    }
    manifests.push_back(std::move(file));
  }
  std::sort(manifests.begin(), manifests.end(), [](const ManifestFile &a, const ManifestFile &b) {
    return std::tie(a.manifest.first, a.manifest.last, a.name) <
           std::tie(b.manifest.first, b.manifest.last, b.name);
  });
  return ok;
}

// The file of each frame from 0 to frames - 1: the first that a manifest
// names for it and that is still the file its run wrote. False after
// naming the frames no run rendered and those whose files are missing or
// changed.
bool findFrames(const std::string &folder, const std::vector<ManifestFile> &manifests,
                int32_t frames, std::vector<std::string> &paths) {
  std::vector<bool> covered(size_t(frames), false);
  std::vector<bool> unchanged(size_t(frames), false);
  paths.assign(size_t(frames), {});
  for (const ManifestFile &file : manifests) {
    for (const ManifestFrame &frame : file.manifest.frames) {
      if (frame.index >= frames) break;
      covered[size_t(frame.index)] = true;
      if (unchanged[size_t(frame.index)]) continue;
      const std::string path = (std::filesystem::path(folder) / frame.file).string();
      uint64_t digest = 0;
      std::string error;
      if (fileDigest(path, digest, error) && digest == frame.digest) {
        unchanged[size_t(frame.index)] = true;
        paths[size_t(frame.index)] = path;
      }
    }
  }
  std::vector<bool> gaps(size_t(frames), false);
  std::vector<bool> changed(size_t(frames), false);
  for (size_t i = 0; i < size_t(frames); ++i) {
    gaps[i] = !covered[i];
    changed[i] = covered[i] && !unchanged[i];
  }
  const bool anyGap = std::find(gaps.begin(), gaps.end(), true) != gaps.end();
  const bool anyChanged = std::find(changed.begin(), changed.end(), true) != changed.end();
  if (anyGap) {
    std::fprintf(stderr, "fogrender: no run in %s rendered %s of the %d\n", folder.c_str(),
                 frameNumbers(gaps).c_str(), frames);
  }
  if (anyChanged) {
    std::fprintf(stderr, "fogrender: %s in %s: missing, or not the file%s the runs wrote\n",
                 frameNumbers(changed).c_str(), folder.c_str(),
                 std::count(changed.begin(), changed.end(), true) == 1 ? "" : "s");
  }
  return !anyGap && !anyChanged;
}

// The frames, read back, encoded and put together as the movie an animate
// run makes of them; false with `error`, or when Ctrl-C stopped it.
bool writeMovie(const std::vector<std::string> &paths, int32_t width, int32_t height, double step,
                const std::string &moviePath, std::string &error) {
  fogio::WebpAnimation movie(width, height, fogio::webpFrameMilliseconds(step));
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
  fogio::ProgressBar bar("assemble", int64_t(paths.size()), "frames");
  for (size_t i = 0; i < paths.size(); ++i) {
    if (interrupted()) return false;
    FrameRows frame;
    if (!frame.open(paths[i], width, height, error)) return false;
    for (int32_t y = 0; y < height; ++y) {
      if (!frame.next(&pixels[size_t(y) * size_t(width) * 3])) {
        error = "cannot read the frame " + paths[i] + " back";
        return false;
      }
    }
    std::vector<uint8_t> still;
    if (!fogio::encodeWebpFrame(pixels.data(), width, height, still, error)) {
      error = moviePath + ": " + error;
      return false;
    }
    movie.addEncodedFrame(std::move(still));
    bar.update(int64_t(i) + 1);
  }
  bar.finish();
  std::vector<uint8_t> file;
  if (!movie.finish(file, error)) {
    error = moviePath + ": " + error;
    return false;
  }
  if (interrupted()) return false;
  return fogio::writeWebpFile(moviePath, file, error);
}

} // namespace

int runAssemble(const GlobalOptions &global, const AssembleOptions &options) {
  const std::string folder = outputPath(global, options.framesDir, "animation");
  const std::string sheetPath = outputPath(global, options.sheet, "animation_sheet.png");
  const std::string moviePath = outputPath(global, options.movie, "animation.webp");
  if (folder.empty() || sheetPath.empty() || moviePath.empty()) return kExitFailed;
  // Held until the movie is written: a run that started on the folder
  // meanwhile could replace frames after their check.
  FolderLock lock;
  std::string lockError;
  if (!lock.take(folder, FolderUse::Assembly, lockError)) {
    std::fprintf(stderr, "fogrender: %s\n", lockError.c_str());
    return kExitFailed;
  }

  std::vector<ManifestFile> manifests;
  if (!readManifests(folder, manifests)) return kExitFailed;
  if (manifests.empty()) {
    std::fprintf(stderr,
                 "fogrender: %s holds no manifest of an animate run (frames_*.manifest): nothing "
                 "to assemble\n",
                 folder.c_str());
    return kExitFailed;
  }
  // Every run must be of the animation the earliest frames are of.
  bool together = true;
  const ManifestFile &reference = manifests.front();
  for (const ManifestFile &other : manifests) {
    const std::string mismatch = manifestMismatch(reference.manifest, other.manifest);
    if (mismatch.empty()) continue;
    std::fprintf(stderr, "fogrender: %s and %s are not of one animation: %s\n",
                 reference.describe().c_str(), other.describe().c_str(), mismatch.c_str());
    together = false;
  }
  int32_t frames = options.frames;
  for (const ManifestFile &file : manifests) {
    if (options.frames == 0) {
      frames = std::max(frames, file.manifest.last + 1);
    } else if (file.manifest.last >= options.frames) {
      std::fprintf(stderr, "fogrender: %s go past the %d frames of --frames\n",
                   file.describe().c_str(), options.frames);
      together = false;
    }
  }
  if (!together) return kExitFailed;
  if (frames > kMaxAnimationFrames) {
    std::fprintf(stderr,
                 "fogrender: the runs in %s hold %d frames, more than the %d an animation "
                 "has\n",
                 folder.c_str(), frames, kMaxAnimationFrames);
    return kExitFailed;
  }
  std::vector<std::string> paths;
  if (!findFrames(folder, manifests, frames, paths)) return kExitFailed;

  int32_t width = 0;
  int32_t height = 0;
  manifestFrameSize(reference.manifest, width, height);
  const SheetLayout layout = sheetLayout(width, height, frames, options.columns, kSheetGap);
  if (layout.width > kPngMaxSide || layout.height > kPngMaxSide) {
    std::fprintf(stderr,
                 "fogrender: the contact sheet would be %lldx%lld pixels; a PNG file holds at "
                 "most %d on a side (fewer --columns)\n",
                 static_cast<long long>(layout.width), static_cast<long long>(layout.height),
                 kPngMaxSide);
    return kExitUsage;
  }
  std::printf("assembling %d frames of %s from %zu run%s\n", frames,
              reference.manifest.materialName.c_str(), manifests.size(),
              manifests.size() == 1 ? "" : "s");
  std::fflush(stdout);

  std::string error;
  if (!writeContactSheet(paths, layout, sheetPath, error)) {
    std::fprintf(stderr, "fogrender: %s; %s and %s were not written\n",
                 interrupted() ? "stopped by Ctrl-C" : error.c_str(), sheetPath.c_str(),
                 moviePath.c_str());
    return interrupted() ? kExitInterrupted : kExitFailed;
  }
  std::printf("wrote %s\n", sheetPath.c_str());
  std::fflush(stdout);
  if (!writeMovie(paths, width, height, manifestStep(reference.manifest), moviePath, error)) {
    std::fprintf(stderr, "fogrender: %s; %s is new, %s was not written\n",
                 interrupted() ? "stopped by Ctrl-C" : error.c_str(), sheetPath.c_str(),
                 moviePath.c_str());
    return interrupted() ? kExitInterrupted : kExitFailed;
  }
  std::printf("wrote %s\n", moviePath.c_str());
  std::fflush(stdout);
  return kExitOk;
}

} // namespace fogrender
