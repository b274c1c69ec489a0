// output_files.cpp - where fogrender's files go and how they are announced.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "interrupt.h"
#include "replace_file.h"

namespace fogrender {

std::string outputPath(const GlobalOptions &global, const std::string &explicitPath,
                       const std::string &name) {
  // An explicit path is returned as given, and its folder is neither checked nor created.
  if (!explicitPath.empty()) return explicitPath;
  // An empty outDir falls back to the current folder, so a name still gets a folder to join.
  const std::filesystem::path folder = global.outDir.empty() ? "." : global.outDir;
  std::error_code failed;
  // A folder that already exists is not an error here; only a failure to create it sets `failed`.
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    std::fprintf(stderr, "fogrender: cannot make the output folder %s: %s\n",
                 folder.string().c_str(), failed.message().c_str());
    // Callers treat an empty path as failure.
    return {};
  }
  return (folder / name).string();
}

int savePicture(const std::string &path, const RgbImage &image) {
  std::string error;
  if (!writePng(path, image, error)) {
    // Ctrl-C is checked only after the write fails, so an interrupted write is reported as a stop
    // rather than as the write's own error.
    if (interrupted()) {
      std::fprintf(stderr, "fogrender: stopped by Ctrl-C; %s was not written\n", path.c_str());
      return kExitInterrupted;
    }
    std::fprintf(stderr, "fogrender: %s\n", error.c_str());
    return kExitFailed;
  }
  std::printf("wrote %s\n", path.c_str());
  std::fflush(stdout);
  return kExitOk;
}

bool writeTextFile(const std::string &path, const std::string &text) {
  std::string error;
  if (!fogio::replaceFileWith(path, text, error)) {
    std::fprintf(stderr, "fogrender: %s\n", error.c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  std::fflush(stdout);
  return true;
}

} // namespace fogrender
