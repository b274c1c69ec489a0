// noise3_lanes_kernel.h - the lane-parallel evaluation of noise element 0,
// written once over GCC/Clang vector types and instantiated by each
// instruction-set file with its own lane count and floor.
//
// Included only by the noise3_lanes_*.cpp files, each compiled for its own
// instruction set; everything here has internal linkage so that no copy
// built for a wider set can stand in for another. No <cmath> here for the
// same reason: only builtins, which each file compiles inline for its set.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "noise3_constants.h"

// Each instruction-set file needs its own internal copy of what follows, so
// the definitions here are meant to sit in a header.
// NOLINTBEGIN(misc-definitions-in-headers)
namespace {

constexpr double kHalfPeriod = NOISE3_HALF_PERIOD;
constexpr int32_t kHalfPeriodInt = NOISE3_HALF_PERIOD;
constexpr double kPeriod = NOISE3_PERIOD;
constexpr double kInversePeriod = NOISE3_INVERSE_PERIOD;
// Element 0 takes the row-0 corner multipliers of x, y and z.
constexpr uint32_t kMultiplierX = NOISE3_CORNER_MULTIPLIERS[0][0];
constexpr uint32_t kMultiplierY = NOISE3_CORNER_MULTIPLIERS[0][1];
constexpr uint32_t kMultiplierZ = NOISE3_CORNER_MULTIPLIERS[0][2];

// 2^0 to 2^31, each exact in single precision: the scales of the octaves of
// one fractal sum (at most 25) and of the lanes past its last one.
constexpr float kPowersOfTwo[32] = {0x1p0f,  0x1p1f,  0x1p2f,  0x1p3f,  0x1p4f,  0x1p5f,  0x1p6f,
                                    0x1p7f,  0x1p8f,  0x1p9f,  0x1p10f, 0x1p11f, 0x1p12f, 0x1p13f,
                                    0x1p14f, 0x1p15f, 0x1p16f, 0x1p17f, 0x1p18f, 0x1p19f, 0x1p20f,
                                    0x1p21f, 0x1p22f, 0x1p23f, 0x1p24f, 0x1p25f, 0x1p26f, 0x1p27f,
                                    0x1p28f, 0x1p29f, 0x1p30f, 0x1p31f};

// The lower lattice coordinate of one coordinate, for the lanes whose wrapped
// floor left the period (not a number, infinite, or beyond about 2^53, where
// the rounded wrap is no longer exact and the exact remainder is taken).
int32_t scalarLowerLattice(double coordinate) {
  double f = __builtin_floor(coordinate);
  if (f > kHalfPeriod || f < -kHalfPeriod)
    f = f - __builtin_floor(f * kInversePeriod + 0.5) * kPeriod;
  if (f >= -kHalfPeriod && f <= kHalfPeriod) return static_cast<int32_t>(f);
  if (!__builtin_isfinite(f)) return 0;
  double r = __builtin_fmod(f, kPeriod);
  if (r > kHalfPeriod) {
    r -= kPeriod;
  } else if (r < -kHalfPeriod) {
    r += kPeriod;
  }
  return static_cast<int32_t>(r);
}

// Ops supplies: kWidth; the vector types D (doubles), M (64-bit masks),
// F (floats), I (int32) and U (uint32), all of kWidth lanes, and W (uint32)
// of twice as many; floor(D); the exact conversions widen(F) and
// toDouble(I), each one instruction where the set has it; and allSet(M),
// whether every lane of a comparison holds.
template <class Ops>
struct Noise3Lanes {
  using D = typename Ops::D;
  using M = typename Ops::M;
  using F = typename Ops::F;
  using I = typename Ops::I;
  using U = typename Ops::U;
  using W = typename Ops::W;
  static constexpr int kLanes = Ops::kWidth;

  static D splat(double value) {
    D v;
    for (int i = 0; i < kLanes; ++i) v[i] = value;
    return v;
  }

  static D select(M mask, D ifSet, D ifClear) {
    return (D)(((M)ifSet & mask) | ((M)ifClear & ~mask));
  }

  // Two vectors of hash inputs side by side, and the halves back.
  template <size_t... k>
  static W joined(U low, U high, std::index_sequence<k...>) {
    return __builtin_shufflevector(low, high, k...);
  }
  static W joined(U low, U high) {
    return joined(low, high, std::make_index_sequence<2 * kLanes>());
  }
  template <size_t... k>
  static I lowHalf(W both, std::index_sequence<k...>) {
    return (I)__builtin_shufflevector(both, both, k...);
  }
  template <size_t... k>
  static I highHalf(W both, std::index_sequence<k...>) {
    return (I)__builtin_shufflevector(both, both, (k + kLanes)...);
  }

  struct Cell {
    I lower;
    I upper;
    D fraction;
  };

  // The lower lattice coordinates when some floor `f` of `coordinate` lies
  // outside the period. Rare, so kept out of line, where its registers do
  // not crowd the common path.
  [[gnu::noinline, gnu::cold]] static I wrappedLower(D coordinate, D f) {
    const D half = splat(kHalfPeriod);
    const M outside = (M)((f > half) | (f < -half));
    const D wrapped = f - Ops::floor(f * kInversePeriod + 0.5) * kPeriod;
    D g = select(outside, wrapped, f);
    const M inside = (M)((g >= -half) & (g <= half));
    g = select(inside, g, splat(0.0));
    I lower = __builtin_convertvector(g, I);
    for (int i = 0; i < kLanes; ++i)
      if (inside[i] == 0) lower[i] = scalarLowerLattice(coordinate[i]);
    return lower;
  }

  // The fraction is taken before the wrap, as the plain evaluation does.
  static Cell cell(D coordinate) {
    const D half = splat(kHalfPeriod);
    const D f = Ops::floor(coordinate);
    Cell c;
    c.fraction = coordinate - f;
    // The common case: every floor already lies within the period.
    c.lower = Ops::allSet((M)((f >= -half) & (f <= half))) ? __builtin_convertvector(f, I)
                                                           : wrappedLower(coordinate, f);
    const I atTop = (I)(c.lower == kHalfPeriodInt);
    c.upper = (c.lower + 1) & ~atTop;
    c.upper = c.upper | (atTop & -kHalfPeriodInt);
    return c;
  }

  struct Hashes {
    D low;
    D high;
  };

  // The hashes of two corners per lane at once: twice the lanes of integer
  // work in one vector.
  static Hashes hash(U first, U second) {
    W n = joined(first, second);
    n = n ^ (n << NOISE3_HASH_SHIFT);
    W m = n * (n * n * NOISE3_HASH_A + NOISE3_HASH_B) - NOISE3_HASH_C;
    m = m & NOISE3_HASH_MASK;
    const auto lanes = std::make_index_sequence<kLanes>();
    return {1.0 - Ops::toDouble(lowHalf(m, lanes)) * NOISE3_TWO_TO_MINUS_30,
            1.0 - Ops::toDouble(highHalf(m, lanes)) * NOISE3_TWO_TO_MINUS_30};
  }

  struct Weights {
    D h00;
    D h01;
  };

  // h00 = (2t - 3) t t + 1 is 1 - h01 to the bit: 2t - 3 is the exact
  // negative of 3 - 2t, rounding is symmetric, so (2t - 3) t t is -h01 (but
  // for the sign of a zero, which adding 1 loses), and 1 + -h01 is 1 - h01.
  static Weights weights(D t) {
    const D twoT = t + t;
    const D h01 = (3.0 - twoT) * t * t;
    return {1.0 - h01, h01};
  }

  static D blend(D lower, D upper, const Weights &w) { return upper * w.h01 + lower * w.h00; }

  static D blend(const Hashes &h, const Weights &w) { return blend(h.low, h.high, w); }

  // Blends along x, then y, then z, as the recursive evaluation does.
  static D element0(D x, D y, D z) {
    const Cell cx = cell(x);
    const Cell cy = cell(y);
    const Cell cz = cell(z);
    const U x0 = (U)cx.lower * kMultiplierX;
    const U x1 = (U)cx.upper * kMultiplierX;
    const U y0 = (U)cy.lower * kMultiplierY;
    const U y1 = (U)cy.upper * kMultiplierY;
    const U z0 = (U)cz.lower * kMultiplierZ;
    const U z1 = (U)cz.upper * kMultiplierZ;
    const Weights wx = weights(cx.fraction);
    const Weights wy = weights(cy.fraction);
    const Weights wz = weights(cz.fraction);
    // Sums of 32-bit words wrap, so their order does not matter.
    const U y0z0 = y0 + z0;
    const U y1z0 = y1 + z0;
    const U y0z1 = y0 + z1;
    const U y1z1 = y1 + z1;
    const D a0 = blend(hash(x0 + y0z0, x1 + y0z0), wx);
    const D a1 = blend(hash(x0 + y1z0, x1 + y1z0), wx);
    const D a2 = blend(hash(x0 + y0z1, x1 + y0z1), wx);
    const D a3 = blend(hash(x0 + y1z1, x1 + y1z1), wx);
    return blend(blend(a0, a1, wy), blend(a2, a3, wy), wz);
  }

  static D evaluate(const float (*points)[3]) {
    F x, y, z;
    for (int i = 0; i < kLanes; ++i) {
      x[i] = points[i][0];
      y[i] = points[i][1];
      z[i] = points[i][2];
    }
    return element0(Ops::widen(x), Ops::widen(y), Ops::widen(z));
  }

  // The octaves of one fractal sum at `point`: lane i takes the point times
  // 2^(first + i), which is the point doubled that often in single
  // precision (doubling a float is exact until it overflows to infinity,
  // and a product with a power of two overflows just when the doublings
  // would). The scales are constants, so that the chain from the point to
  // the values starts at the products; lanes past the end take the next
  // powers, and their results are dropped. Everything it calls is inlined,
  // so that its vectors stay in registers.
  [[gnu::flatten]] static void runOctaves(const float point[3], double *values, int count) {
    F x;
    F y;
    F z;
    for (int i = 0; i < kLanes; ++i) {
      x[i] = point[0];
      y[i] = point[1];
      z[i] = point[2];
    }
    // The common sum of a few octaves is one vector: written without a
    // loop, its constants are read where they are used instead of being
    // held (and spilled) across iterations.
    if (count <= kLanes) {
      storeFirst(octaves(x, y, z, 0), values, count);
      return;
    }
    int first = 0;
    for (; first + kLanes <= count; first += kLanes) {
      const D r = octaves(x, y, z, first);
      __builtin_memcpy(values + first, &r, sizeof r);
    }
    if (first < count) storeFirst(octaves(x, y, z, first), values + first, count - first);
  }

  // Element 0 at the point (x, y, z in every lane) times 2^(first + i) in
  // lane i.
  static D octaves(F x, F y, F z, int first) {
    F scale;
    __builtin_memcpy(&scale, kPowersOfTwo + first, sizeof scale);
    return element0(Ops::widen(x * scale), Ops::widen(y * scale), Ops::widen(z * scale));
  }

  // The first `count` lanes of r (at most kLanes), lane by lane, so that
  // the compiler makes no call of memcpy of it.
  static void storeFirst(D r, double *values, int count) {
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; ++i)
      if (i < count) values[i] = r[i];
  }

  static void run(const float (*points)[3], double *values, int count) {
    int start = 0;
    for (; start + kLanes <= count; start += kLanes) {
      const D r = evaluate(points + start);
      __builtin_memcpy(values + start, &r, sizeof r);
    }
    if (start == count) return;
    // Lanes past the end repeat the last point; their results are dropped.
    float tail[kLanes][3];
    for (int i = 0; i < kLanes; ++i) {
      const float *p = points[start + i < count ? start + i : count - 1];
      tail[i][0] = p[0];
      tail[i][1] = p[1];
      tail[i][2] = p[2];
    }
    const D r = evaluate(tail);
    for (int i = 0; start + i < count; ++i) values[start + i] = r[i];
  }
};

} // namespace
// NOLINTEND(misc-definitions-in-headers)
