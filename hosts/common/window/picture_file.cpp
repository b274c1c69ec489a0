// picture_file.cpp - a window's picture written as a PNG file, and the free
// numbered name a screenshot takes.
#include <cstdio>
#include <filesystem>

#include "app_window.h"
#include "png_write.h"
#include "replace_file.h"

namespace fogwindow {

// An empty picture or a failed encoding abandons the replacement instead of committing it, so the
// reason goes into error and the partly written file is never committed.
bool writePicturePng(const std::string &path, const RgbPicture &picture, std::string &error) {
  fogio::FileReplacement file;
  if (!file.open(path, error)) return false;
  if (picture.width < 1 || picture.height < 1 ||
      !pngWriteRgbStream(file.stream(), picture.width, picture.height, picture.pixels.data()))
    return file.abandon(error, "the picture could not be encoded");
  return file.commit(error);
}

std::string freeNumberedName(const std::string &folder, const std::string &stem,
                             const std::string &extension) {
  // Tries "_001" up to "_999". For stem "shot" and extension ".png" the first try is
  // "shot_001.png". The 8-byte buffer holds the longest suffix, "_999", and its terminator.
  for (int number = 1; number <= 999; ++number) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "_%03d", number);
    const std::filesystem::path path = std::filesystem::path(folder) / (stem + suffix + extension);
    std::error_code failure;
    // symlink_status does not follow links, so a dangling link counts as taken. Any status error
    // other than not_found also leaves the name taken.
    if (std::filesystem::symlink_status(path, failure).type() ==
        std::filesystem::file_type::not_found)
      return path.string();
  }
  return {};
}

} // namespace fogwindow
