// animation_manifest.h - the small text file an animate run writes beside its
// frames once every one of them is in place: what the frames were rendered
// from and which frames of the animation they are, with a digest of each
// file. Runs on many machines that each render a range of one animation
// into a shared folder leave one manifest each; "fogrender assemble" reads
// them to check that the frames are complete and belong together before it
// builds the sheet and the movie.
//
//   # fogrender animate: frames 4 to 7 of one animation (read by assemble)
//   program fogrender 1.0.0
//   material drifting_fog
//   parameter fog_drift_speed 1.000000
//   size 160x120
//   ...
//   frames 4 7
//   frame 4 frame_004.png 3f5c0d9a41e27b16
//
// The settings (every line but `material`, `frames` and `frame`) decide
// whether two runs are of one animation; the material's name only labels it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fogrender {

inline constexpr size_t kMaxManifestBytes = 1 << 20;
inline constexpr const char *kManifestExtension = ".manifest";
// The largest side a manifest's frames may have (an animated WebP's).
inline constexpr int32_t kMaxManifestSide = 16383;

struct ManifestFrame {
  int32_t index = 0;
  std::string file; // a plain name inside the frames folder
  uint64_t digest = 0;
};

struct AnimationManifest {
  std::string materialName;
  // Key and value of each setting line, in file order.
  std::vector<std::pair<std::string, std::string>> settings;
  int32_t first = 0;
  int32_t last = 0;
  std::vector<ManifestFrame> frames; // first to last, in order
};

// The value of the first setting named `key`; empty when there is none.
std::string manifestSetting(const AnimationManifest &manifest, std::string_view key);

// The frames' size and the clock's step of a manifest that parsed.
bool manifestFrameSize(const AnimationManifest &manifest, int32_t &width, int32_t &height);
double manifestStep(const AnimationManifest &manifest);

// The manifest as text.
std::string manifestText(const AnimationManifest &manifest);

// Reads a manifest's text; false with "line N: what" in `error` when a line
// is not one a manifest holds, a setting is missing, or the frames do not
// run from `first` to `last` with plain file names.
bool parseManifestText(std::string_view text, AnimationManifest &manifest, std::string &error);

// Reads and parses the manifest file at `path` (a regular file of at most
// kMaxManifestBytes); false with "<path>: what" in `error`.
bool readManifestFile(const std::string &path, AnimationManifest &manifest, std::string &error);

// The first setting in which two manifests differ, as "their step differs
// (0.25 and 0.5)"; empty when they are of one animation.
std::string manifestMismatch(const AnimationManifest &a, const AnimationManifest &b);

// A 64-bit FNV-1a digest of the file's bytes; false with the reason in
// `error` when it cannot be read.
bool fileDigest(const std::string &path, uint64_t &digest, std::string &error);

} // namespace fogrender
