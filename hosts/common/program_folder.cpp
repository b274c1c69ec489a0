// program_folder.cpp - the running program's folder, read from the link the
// kernel keeps for the process's executable.
#include "program_folder.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path programFolder() {
  std::error_code failure;
  const fs::path program = fs::read_symlink("/proc/self/exe", failure);
  if (failure || !program.is_absolute()) return {};
  return program.parent_path();
}

fs::path besideProgram(const fs::path &path) {
  if (path.is_absolute()) return path;
  const fs::path folder = programFolder();
  if (folder.empty()) return path;
  return (folder / path).lexically_normal();
}
