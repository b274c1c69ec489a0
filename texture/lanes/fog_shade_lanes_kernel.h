// fog_shade_lanes_kernel.h - the shading of one vector of points at a time,
// written once over the noise kernel's vector types and instantiated by each
// instruction-set file, as noise3_lanes_kernel.h is (and for the same reason
// with internal linkage and builtins only).
#pragma once

#include <cstdint>

#include "fog_shade_lanes.h"
#include "noise3_lanes_kernel.h"

// NOLINTBEGIN(misc-definitions-in-headers)
namespace {

// Group vectors of points go through the shading together, each step taken
// for all of them before the next, so that their chains of dependent
// instructions run side by side instead of one waiting on the other.
template <class Ops, int Group>
struct FogShadeLanes {
  using Noise = Noise3Lanes<Ops>;
  using D = typename Ops::D;
  using M = typename Ops::M;
  using F = typename Ops::F;
  using I = typename Ops::I;
  using U = typename Ops::U;
  static constexpr int kLanes = Ops::kWidth;
  static constexpr int kMaximumEvaluations = 25;

  static F splatFloat(float value) {
    F v;
    for (int i = 0; i < kLanes; ++i) v[i] = value;
    return v;
  }

  // Rounded to single precision, as a static_cast<float> of each lane.
  static F narrow(D d) { return __builtin_convertvector(d, F); }

  static D magnitude(D d) { return (D)((M)d & ~(M)Noise::splat(-0.0)); }

  // What element 0 takes from y and z: the corner words they add and their
  // weights.
  struct YZ {
    U y0z0;
    U y1z0;
    U y0z1;
    U y1z1;
    typename Noise::Weights wy;
    typename Noise::Weights wz;
  };

  template <int n>
  static void yzParts(const D (&y)[n], const D (&z)[n], YZ (&parts)[n]) {
    typename Noise::Cell cy[n];
    typename Noise::Cell cz[n];
    for (int v = 0; v < n; ++v) cy[v] = Noise::cell(y[v]);
    for (int v = 0; v < n; ++v) cz[v] = Noise::cell(z[v]);
    for (int v = 0; v < n; ++v) {
      const U y0 = (U)cy[v].lower * kMultiplierY;
      const U y1 = (U)cy[v].upper * kMultiplierY;
      const U z0 = (U)cz[v].lower * kMultiplierZ;
      const U z1 = (U)cz[v].upper * kMultiplierZ;
      // Sums of 32-bit words wrap, so their order does not matter.
      parts[v].y0z0 = y0 + z0;
      parts[v].y1z0 = y1 + z0;
      parts[v].y0z1 = y0 + z1;
      parts[v].y1z1 = y1 + z1;
      parts[v].wy = Noise::weights(cy[v].fraction);
      parts[v].wz = Noise::weights(cz[v].fraction);
    }
  }

  // What all points of a run share at one octave of their first sum when
  // they differ only in x: the y and z parts, and, when their x lies in one
  // lattice cell too, the hashes of the eight corners, each vector holding
  // one corner's hash in every lane (the lower and upper x corners, by y
  // and z as the parts order them).
  struct SharedOctave {
    YZ yz;
    bool oneCell;
    D lower[4];
    D upper[4];
  };

  // The hashes of a cell's eight corners are a function of the cell alone:
  // the last ones of each octave are kept (a module runs one shading at a
  // time), and the points of the next group or batch that lie in the same
  // cell, as most do, take them from here.
  struct CornerMemo {
    bool valid = false;
    double floors[3] = {};
    double lower[4] = {};
    double upper[4] = {};
  };
  static inline CornerMemo rowMemo[kMaximumEvaluations];
  static inline CornerMemo nearMemo[kMaximumEvaluations];

  // The hashes of the corners of the cell of the floors fx, fy and fz (all
  // lanes alike), each in every lane: lower holds the lower x corners,
  // upper the upper ones, by y and z as YZ orders them. Equal floors are
  // one cell (-0 and 0 too).
  static void cornerHashes(CornerMemo &memo, D fx, D fy, D fz, D (&lower)[4], D (&upper)[4]) {
    if (!memo.valid || memo.floors[0] != fx[0] || memo.floors[1] != fy[0] ||
        memo.floors[2] != fz[0]) {
      const D y[1] = {fy};
      const D z[1] = {fz};
      YZ parts[1];
      yzParts(y, z, parts);
      const YZ &yz = parts[0];
      const typename Noise::Cell cx = Noise::cell(fx);
      const U x0 = (U)cx.lower * kMultiplierX;
      const U x1 = (U)cx.upper * kMultiplierX;
      const U words[4] = {yz.y0z0, yz.y1z0, yz.y0z1, yz.y1z1};
      for (int j = 0; j < 4; ++j) {
        const typename Noise::Hashes h = Noise::hash(x0 + words[j], x1 + words[j]);
        memo.lower[j] = h.low[0];
        memo.upper[j] = h.high[0];
      }
      memo.floors[0] = fx[0];
      memo.floors[1] = fy[0];
      memo.floors[2] = fz[0];
      memo.valid = true;
    }
    for (int j = 0; j < 4; ++j) {
      lower[j] = Noise::splat(memo.lower[j]);
      upper[j] = Noise::splat(memo.upper[j]);
    }
  }

  // Element 0 where every lane's point lies in the octave's shared cell:
  // only the fraction along x, its weights and the blends are the lane's own.
  template <int n>
  static void element0InCell(const D (&x)[n], const SharedOctave &o, D (&values)[n]) {
    for (int v = 0; v < n; ++v) {
      // The fraction as the cell takes it.
      const typename Noise::Weights wx = Noise::weights(x[v] - Ops::floor(x[v]));
      const D a0 = Noise::blend(o.lower[0], o.upper[0], wx);
      const D a1 = Noise::blend(o.lower[1], o.upper[1], wx);
      const D a2 = Noise::blend(o.lower[2], o.upper[2], wx);
      const D a3 = Noise::blend(o.lower[3], o.upper[3], wx);
      values[v] =
          Noise::blend(Noise::blend(a0, a1, o.yz.wy), Noise::blend(a2, a3, o.yz.wy), o.yz.wz);
    }
  }

  // Noise3Lanes::element0 of each of n vectors of points when all their
  // lanes lie in one lattice cell, as the octaves of nearby points mostly
  // do: the corners' hashes are worked out once for all of them, and each
  // lane has only its fractions, weights and blends to itself. False, with
  // nothing done, when some lane lies in another cell. The cell of a
  // coordinate depends only on its floor, so equal floors are one cell; a
  // NaN's floor equals nothing, and its lanes take the general way.
  template <int n>
  static bool element0InOneCell(CornerMemo &memo, const D (&x)[n], const D (&y)[n], const D (&z)[n],
                                D (&values)[n]) {
    D fx[n];
    D fy[n];
    D fz[n];
    for (int v = 0; v < n; ++v) {
      fx[v] = Ops::floor(x[v]);
      fy[v] = Ops::floor(y[v]);
      fz[v] = Ops::floor(z[v]);
    }
    const D cornerX = Noise::splat(fx[0][0]);
    const D cornerY = Noise::splat(fy[0][0]);
    const D cornerZ = Noise::splat(fz[0][0]);
    M same = (M)(fx[0] == cornerX) & (M)(fy[0] == cornerY) & (M)(fz[0] == cornerZ);
    for (int v = 1; v < n; ++v)
      same = same & (M)(fx[v] == cornerX) & (M)(fy[v] == cornerY) & (M)(fz[v] == cornerZ);
    if (!Ops::allSet(same)) return false;
    D lower[4];
    D upper[4];
    cornerHashes(memo, cornerX, cornerY, cornerZ, lower, upper);
    for (int v = 0; v < n; ++v) {
      // The fractions as the cells take them.
      const typename Noise::Weights wx = Noise::weights(x[v] - fx[v]);
      const typename Noise::Weights wy = Noise::weights(y[v] - fy[v]);
      const typename Noise::Weights wz = Noise::weights(z[v] - fz[v]);
      const D a0 = Noise::blend(lower[0], upper[0], wx);
      const D a1 = Noise::blend(lower[1], upper[1], wx);
      const D a2 = Noise::blend(lower[2], upper[2], wx);
      const D a3 = Noise::blend(lower[3], upper[3], wx);
      values[v] = Noise::blend(Noise::blend(a0, a1, wy), Noise::blend(a2, a3, wy), wz);
    }
    return true;
  }

  // Noise3Lanes::element0 of each of n vectors of points, step by step; the
  // y and z parts of vector v are yz[v], or yz[0] for all when shared.
  template <int n>
  static void element0(const D (&x)[n], const YZ *yz, bool shared, D (&values)[n]) {
    typename Noise::Cell cx[n];
    for (int v = 0; v < n; ++v) cx[v] = Noise::cell(x[v]);
    U x0[n];
    U x1[n];
    typename Noise::Weights wx[n];
    for (int v = 0; v < n; ++v) {
      x0[v] = (U)cx[v].lower * kMultiplierX;
      x1[v] = (U)cx[v].upper * kMultiplierX;
      wx[v] = Noise::weights(cx[v].fraction);
    }
    const auto part = [&](int v) -> const YZ & { return yz[shared ? 0 : v]; };
    D a0[n];
    D a1[n];
    D a2[n];
    D a3[n];
    for (int v = 0; v < n; ++v) {
      const U words = part(v).y0z0;
      a0[v] = Noise::blend(Noise::hash(x0[v] + words, x1[v] + words), wx[v]);
    }
    for (int v = 0; v < n; ++v) {
      const U words = part(v).y1z0;
      a1[v] = Noise::blend(Noise::hash(x0[v] + words, x1[v] + words), wx[v]);
    }
    for (int v = 0; v < n; ++v) {
      const U words = part(v).y0z1;
      a2[v] = Noise::blend(Noise::hash(x0[v] + words, x1[v] + words), wx[v]);
    }
    for (int v = 0; v < n; ++v) {
      const U words = part(v).y1z1;
      a3[v] = Noise::blend(Noise::hash(x0[v] + words, x1[v] + words), wx[v]);
    }
    for (int v = 0; v < n; ++v) {
      const YZ &p = part(v);
      values[v] =
          Noise::blend(Noise::blend(a0[v], a1[v], p.wy), Noise::blend(a2[v], a3[v], p.wy), p.wz);
    }
  }

  static F octaveScale(int k) { return splatFloat(static_cast<float>(int64_t(1) << k)); }

  // A fractal sum of each lane's point: octave k at the point times 2^k
  // (the point doubled k times in single precision), the octaves added in
  // order with halving amplitudes, the fractional octave last. With
  // shared, every lane's y and z are those whose octave k parts are
  // shared[k].yz.
  template <int n>
  static void fractalSums(const FogLaneShading &s, const F (&x)[n], const F (&y)[n],
                          const F (&z)[n], const SharedOctave *shared, D (&sums)[n]) {
    for (int v = 0; v < n; ++v) sums[v] = Noise::splat(0.0);
    double amplitude = 1.0;
    for (int k = 0; k < s.evaluations; ++k) {
      const F scale = octaveScale(k);
      D px[n];
      for (int v = 0; v < n; ++v) px[v] = Ops::widen(x[v] * scale);
      D values[n];
      if (shared && shared[k].oneCell) {
        element0InCell(px, shared[k], values);
      } else if (shared) {
        element0(px, &shared[k].yz, true, values);
      } else {
        D py[n];
        D pz[n];
        for (int v = 0; v < n; ++v) {
          py[v] = Ops::widen(y[v] * scale);
          pz[v] = Ops::widen(z[v] * scale);
        }
        if (!element0InOneCell(nearMemo[k], px, py, pz, values)) {
          YZ parts[n];
          yzParts(py, pz, parts);
          element0(px, parts, false, values);
        }
      }
      const double weight = k < s.octaves ? amplitude : s.fraction * amplitude;
      for (int v = 0; v < n; ++v) sums[v] = weight * values[v] + sums[v];
      amplitude = amplitude * 0.5;
    }
  }

  static F load(const float *from, int start, int count) {
    F v;
    if (start + kLanes <= count) {
      __builtin_memcpy(&v, from + start, sizeof v);
      return v;
    }
    // Lanes past the end repeat the last point; their results are dropped.
    for (int i = 0; i < kLanes; ++i) v[i] = from[start + i < count ? start + i : count - 1];
    return v;
  }

  static void store(float *to, int start, int count, F v) {
    if (start + kLanes <= count) {
      __builtin_memcpy(to + start, &v, sizeof v);
      return;
    }
    for (int i = 0; start + i < count; ++i) to[start + i] = v[i];
  }

  // Points start .. start + n * kLanes - 1 (those past count repeat the last).
  template <int n>
  static void shade(const FogLaneShading &s, const FogLanePoints &points, int start, int count,
                    const SharedOctave *shared, FogLaneColors &colors) {
    F x[n];
    F y[n];
    F z[n];
    for (int v = 0; v < n; ++v) {
      x[v] = load(points.x, start + v * kLanes, count);
      y[v] = load(points.y, start + v * kLanes, count);
      z[v] = load(points.z, start + v * kLanes, count);
    }
    D sums[n];
    fractalSums(s, x, y, z, shared, sums);
    // The point displaced by the first sum, drifted and swirled.
    F movedX[n];
    F movedY[n];
    F movedZ[n];
    for (int v = 0; v < n; ++v) {
      const D a = magnitude(sums[v]);
      const F x1 = narrow((Ops::widen(x[v]) + a) + 2.0);
      const F y1 = narrow((Ops::widen(y[v]) + a) + 0.5);
      const F z1 = narrow((Ops::widen(z[v]) - 2.0) - a);
      movedX[v] = narrow(Ops::widen(x1) - s.driftTime);
      movedY[v] = narrow(static_cast<double>(s.swirlY) + Ops::widen(y1));
      movedZ[v] = narrow(s.swirlZ + Ops::widen(z1));
    }
    fractalSums(s, movedX, movedY, movedZ, nullptr, sums);
    // The second sum scaled by the thickness, shaped by the contrast.
    for (int v = 0; v < n; ++v) {
      const int first = start + v * kLanes;
      D shaped = Ops::widen(narrow(magnitude(sums[v]) * s.thickness));
      if (s.contrast != 1.0) {
        for (int i = 0; i < kLanes; ++i) shaped[i] = __builtin_pow(shaped[i], s.contrast);
      }
      shaped = Noise::select((M)(shaped > 1.0), Noise::splat(1.0), shaped);
      const D density = shaped * s.densityRange + s.minimumDensity;
      store(colors.red, first, count, narrow((density * s.primaryColor[0]) * 255.0));
      store(colors.green, first, count, narrow((density * s.primaryColor[1]) * 255.0));
      store(colors.blue, first, count, narrow((density * s.primaryColor[2]) * 255.0));
      store(colors.transparency, first, count, narrow((1.0 - density) * 255.0));
      if (first < count && first + kLanes >= count) {
        const int last = count - 1 - first;
        colors.lastMoved[0] = movedX[v][last];
        colors.lastMoved[1] = movedY[v][last];
        colors.lastMoved[2] = movedZ[v][last];
      }
    }
  }

  // The scans of a run below go a vector at a time, without a branch or a
  // value kept in memory per point (the last vector repeats the last point).
  static bool allAlike(const float *values, int count) {
    const U first = (U)splatFloat(values[0]);
    U differ = {};
    for (int start = 0; start < count; start += kLanes)
      differ |= (U)load(values, start, count) ^ first;
    for (int i = 0; i < kLanes; ++i)
      if (differ[i] != 0) return false;
    return true;
  }

  static F choose(I mask, F ifSet, F ifClear) {
    return (F)(((I)ifSet & mask) | ((I)ifClear & ~mask));
  }

  // Lanes whose magnitude's bits lie below those of infinity.
  static I finite(F v) { return ((I)v & 0x7fffffff) < 0x7f800000; }

  // The lowest and highest of the x of a run, all finite.
  static bool finiteRange(const float *x, int count, float &lowest, float &highest) {
    F low = load(x, 0, count);
    F high = low;
    I allFinite = finite(low);
    for (int start = kLanes; start < count; start += kLanes) {
      const F v = load(x, start, count);
      low = choose(v < low, v, low);
      high = choose(v > high, v, high);
      allFinite &= finite(v);
    }
    lowest = low[0];
    highest = high[0];
    bool every = allFinite[0] != 0;
    for (int i = 1; i < kLanes; ++i) {
      lowest = low[i] < lowest ? low[i] : lowest;
      highest = high[i] > highest ? high[i] : highest;
      every = every && allFinite[i] != 0;
    }
    return every;
  }

  // The parts of octave k that points differing only in x share; y and z
  // are every point's. The cell of a coordinate is the lattice cell of its
  // floor, and the floor of x times 2^k rises with x, so points whose
  // lowest and highest x share the floor all lie in that cell.
  static SharedOctave sharedOctave(int k, float y, float z, bool finite, float lowest,
                                   float highest) {
    const F scale = octaveScale(k);
    const D py[1] = {Ops::widen(splatFloat(y) * scale)};
    const D pz[1] = {Ops::widen(splatFloat(z) * scale)};
    YZ parts[1];
    yzParts(py, pz, parts);
    SharedOctave o;
    o.yz = parts[0];
    const D low = Ops::floor(Ops::widen(splatFloat(lowest) * scale));
    const D high = Ops::floor(Ops::widen(splatFloat(highest) * scale));
    o.oneCell = finite && low[0] == high[0];
    if (o.oneCell)
      cornerHashes(rowMemo[k], low, Ops::floor(py[0]), Ops::floor(pz[0]), o.lower, o.upper);
    return o;
  }

  [[gnu::flatten]] static void run(const FogLaneShading &s, const FogLanePoints &points, int count,
                                   FogLaneColors &colors) {
    // Points that differ only in x (a row of a picture in u and v) share the
    // y and z parts of their first sum's octaves, and where their x lies in
    // one cell, its corners' hashes too; worked out once.
    SharedOctave shared[kMaximumEvaluations];
    const bool alike = count > kLanes && allAlike(points.y, count) && allAlike(points.z, count);
    if (alike) {
      float lowest;
      float highest;
      const bool finite = finiteRange(points.x, count, lowest, highest);
      for (int k = 0; k < s.evaluations; ++k)
        shared[k] = sharedOctave(k, points.y[0], points.z[0], finite, lowest, highest);
    }
    const SharedOctave *sharedOctaves = alike ? shared : nullptr;
    int start = 0;
    for (; count - start >= Group * kLanes; start += Group * kLanes)
      shade<Group>(s, points, start, count, sharedOctaves, colors);
    for (; start < count; start += kLanes) shade<1>(s, points, start, count, sharedOctaves, colors);
  }
};

} // namespace
// NOLINTEND(misc-definitions-in-headers)
