// fuzz_files.h - a private folder for the fuzz targets whose parsers read
// files: each input is written to one file in it, which the parser is then
// given by name.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The folder, made on first use and removed with its files at exit (the
// name is never destroyed, so it outlives the exit handler).
inline const std::string &fuzzFolder() {
  static const std::string &folder = *[] {
    auto *made = new std::string("/tmp/fogfuzz-XXXXXX");
    if (mkdtemp(made->data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fuzzFolder(), ignored);
    });
    return made;
  }();
  return folder;
}

// Writes the input as `name` in the folder; its path, or empty on failure.
inline std::string writeFuzzFile(const char *name, const uint8_t *data, size_t size) {
  const std::string path = fuzzFolder() + "/" + name;
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return {};
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written ? path : std::string();
}
