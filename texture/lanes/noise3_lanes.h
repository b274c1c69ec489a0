// noise3_lanes.h - element 0 of the lattice noise at many points at once,
// with the instruction set chosen when the module runs.
//
// The fractal sum reads only element 0 of each noise evaluation, and that
// element needs only the row-0 hash of the eight corners and one value blend
// per axis. These kernels evaluate it for one point per SIMD lane (AVX-512:
// 8 lanes, AVX2: 4, baseline x86-64: 2) and give, bit for bit, what the plain
// recursive evaluation gives: the same double operations in the same order,
// no fused multiply-add, the same rounding. They know nothing of the
// module's one-point cache; the caller applies it.
//
// The level is chosen once, at the first use, as simd_level.h says: the best
// this CPU offers, lowered by the environment variable FOG_SIMD_LEVEL
// (baseline, avx2 or avx512) when that names an available level. Tests and
// benchmarks switch it with simdLevelSelect.
#pragma once

#include "simd_level.h"

// The level the kernels run at now.
SimdLevel simdLevelActive() noexcept;

// Makes `level` the active one; false (and nothing changes) when this CPU
// cannot run it.
bool simdLevelSelect(SimdLevel level) noexcept;

// values[i] = element 0 of the noise at points[i], for i < count, computed
// afresh (the module's cache is neither read nor written).
void noise3Element0Lanes(const float (*points)[3], double *values, int count) noexcept;

// The same at a given level; the level must be available.
void noise3Element0Baseline(const float (*points)[3], double *values, int count) noexcept;
void noise3Element0Avx2(const float (*points)[3], double *values, int count) noexcept;
void noise3Element0Avx512(const float (*points)[3], double *values, int count) noexcept;

// values[i] = element 0 of the noise at the point doubled i times in single
// precision (the octaves of a fractal sum, as fractalSumPoints lists them),
// for i < count, at most 25; computed afresh, like noise3Element0Lanes.
void noise3OctavesElement0(const float point[3], double *values, int count) noexcept;

// The same at a given level; the level must be available.
void noise3OctavesElement0Baseline(const float point[3], double *values, int count) noexcept;
void noise3OctavesElement0Avx2(const float point[3], double *values, int count) noexcept;
void noise3OctavesElement0Avx512(const float point[3], double *values, int count) noexcept;
// Four lanes at a time with the AVX-512 instructions, for a few octaves.
void noise3OctavesElement0Avx512Narrow(const float point[3], double *values, int count) noexcept;
