// program_folder.h - where the running program's file lies, so that an
// installed program finds its plug-ins and libraries relative to itself
// wherever the installation was put.
#pragma once

#include <filesystem>

// The folder holding the running program's file (from /proc/self/exe), or an
// empty path when the system does not tell.
std::filesystem::path programFolder();

// `path` as it stands when absolute; otherwise taken relative to the program's
// folder (or, when that is not known, to the working folder).
std::filesystem::path besideProgram(const std::filesystem::path &path);
