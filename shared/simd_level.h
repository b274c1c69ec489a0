// simd_level.h - the instruction-set levels of the fog texture's noise
// kernels, whether this CPU runs each, and what the environment variable
// FOG_SIMD_LEVEL asks for.
//
// The module starts at the best level this CPU runs, or at the lower one
// FOG_SIMD_LEVEL names; a value naming no level, or a level this CPU lacks,
// leaves it at the best. The module cannot tell anyone (it has no channel of
// its own to the user), so the host programs read the same variable through
// simdLevelRequestProblem and refuse to start with a message.
#pragma once

#include <cstring>
#include <string>

enum class SimdLevel : int { Baseline = 0, Avx2 = 1, Avx512 = 2 };

inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::Baseline, SimdLevel::Avx2,
                                            SimdLevel::Avx512};

inline constexpr char kSimdLevelVariable[] = "FOG_SIMD_LEVEL";

// "baseline", "avx2", "avx512".
inline const char *simdLevelName(SimdLevel level) noexcept {
  switch (level) {
    case SimdLevel::Avx512:
      return "avx512";
    case SimdLevel::Avx2:
      return "avx2";
    case SimdLevel::Baseline:
      break;
  }
  return "baseline";
}

// Whether this CPU (and its operating system) runs the level's code.
inline bool simdLevelAvailable(SimdLevel level) noexcept {
  __builtin_cpu_init();
  switch (level) {
    case SimdLevel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    case SimdLevel::Avx2:
      return __builtin_cpu_supports("avx2");
    case SimdLevel::Baseline:
      return true;
  }
  return false;
}

// The best level this CPU runs.
inline SimdLevel simdLevelBest() noexcept {
  for (int level = int(SimdLevel::Avx512); level > 0; --level)
    if (simdLevelAvailable(SimdLevel(level))) return SimdLevel(level);
  return SimdLevel::Baseline;
}

// The level a FOG_SIMD_LEVEL value asks for when this CPU runs it; the best
// level for no value, an unknown name or a level the CPU lacks.
inline SimdLevel simdLevelRequested(const char *asked) noexcept {
  if (asked != nullptr) {
    for (SimdLevel level : kSimdLevels)
      if (std::strcmp(asked, simdLevelName(level)) == 0 && simdLevelAvailable(level)) return level;
  }
  return simdLevelBest();
}

// Why a FOG_SIMD_LEVEL value cannot be followed, naming the levels and
// those this CPU runs; empty for no value or one that can.
inline std::string simdLevelRequestProblem(const char *asked) {
  if (asked == nullptr) return {};
  std::string known;
  std::string here;
  bool named = false;
  for (SimdLevel level : kSimdLevels) {
    if (std::strcmp(asked, simdLevelName(level)) == 0) {
      if (simdLevelAvailable(level)) return {};
      named = true;
    }
    known += known.empty() ? "" : ", ";
    known += simdLevelName(level);
    if (simdLevelAvailable(level)) {
      here += here.empty() ? "" : ", ";
      here += simdLevelName(level);
    }
  }
  return std::string(kSimdLevelVariable) + "=" + asked +
         (named ? ": this CPU cannot run that level" : ": not a level") + " (the levels are " +
         known + "; this CPU runs " + here + ")";
}
