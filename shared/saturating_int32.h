// saturating_int32.h - a double brought to int32 the way the plug-ins need
// it: truncated toward zero, held at the range's ends beyond them, NaN as 0.
// A plain cast is undefined outside the range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t saturatingInt32(double value) noexcept {
  if (std::isnan(value)) {
    return 0;
  }
  constexpr double kLowest = static_cast<double>(std::numeric_limits<int32_t>::min());
  constexpr double kHighest = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (value <= kLowest) {
    return std::numeric_limits<int32_t>::min();
  }
  if (value >= kHighest) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}
