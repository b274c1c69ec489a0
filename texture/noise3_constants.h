// noise3_constants.h - the numbers that define the lattice noise: the hash
// of a corner's word, the corner multipliers and the lattice's period.
//
// The plain evaluation (noise3.cpp) and the vector kernels
// (lanes/noise3_lanes_kernel.h) both read them from here, so that the two can
// never disagree on a constant. Constants only: the kernels' files are built
// for different instruction sets and must share no code.
#pragma once

#include <cstdint>

// The corner word n is scrambled as n ^= n << 13, then
// n * (n * n * A + B) - C, and its low 31 bits m give 1 - m * 2^-30.
inline constexpr int NOISE3_HASH_SHIFT = 13;
inline constexpr uint32_t NOISE3_HASH_A = 15731u;
inline constexpr uint32_t NOISE3_HASH_B = 789221u;
inline constexpr uint32_t NOISE3_HASH_C = 771171059u;
inline constexpr uint32_t NOISE3_HASH_MASK = 0x7FFFFFFFu;
inline constexpr double NOISE3_TWO_TO_MINUS_30 = 9.313225746154785e-10;

// Per element of a corner's random numbers: the multipliers of X, Y and Z
// that form the hashed word. Row 0 deliberately takes 67 for X and 59 for Y.
inline constexpr uint32_t NOISE3_CORNER_MULTIPLIERS[4][3] = {
    {67, 59, 71},
    {73, 79, 83},
    {89, 97, 101},
    {103, 107, 109},
};

// The lattice repeats every NOISE3_PERIOD cells, with coordinates kept in
// [-NOISE3_HALF_PERIOD, NOISE3_HALF_PERIOD]; a floor outside is brought back
// by subtracting floor(f * NOISE3_INVERSE_PERIOD + 0.5) periods.
inline constexpr double NOISE3_PERIOD = 1e9;
inline constexpr double NOISE3_INVERSE_PERIOD = 1e-9;
inline constexpr int32_t NOISE3_HALF_PERIOD = 500000000;
