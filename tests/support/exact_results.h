// exact_results.h - what "exact" means when a fast path is held to its plain
// reference: a result that is not a NaN has the reference's bits, signed
// zeros and infinities included; where the reference gives a NaN, the fast
// path gives a NaN too, of any sign and payload. The sign and payload of a
// NaN that arithmetic makes from NaN or infinite operands are not fixed by
// C++ (which operand survives is the compiler's choice of order), so they
// are no part of a result. Every exactness test compares through this.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstring>

template <std::floating_point Real>
bool sameResult(Real actual, Real expected) {
  if (std::isnan(expected)) return std::isnan(actual);
  return std::memcmp(&actual, &expected, sizeof(Real)) == 0;
}

template <std::floating_point Real, std::size_t N>
bool sameResult(const std::array<Real, N> &actual, const std::array<Real, N> &expected) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!sameResult(actual[i], expected[i])) return false;
  }
  return true;
}
