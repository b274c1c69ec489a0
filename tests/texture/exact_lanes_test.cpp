// The module's fast noise, fractal sums, shading and batches give the plain
// reference's results (exact_results.h) at every instruction-set level, the
// cache's start-up entry included.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "exact_results.h"
#include "fog_params_compare.h"
#include "fog_shading.h"
#include "fog_shading_reference.h"
#include "noise3.h"
#include "noise3_cache.h"
#include "noise3_lanes.h"
#include "simd_levels.h"

namespace {

constexpr float kInitialPoint[3] = {-100000.0f, -100000.0f, -100000.0f};

float floatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Random inputs weighted toward the places where an exact path can slip:
// the lattice wrap, beyond it, huge magnitudes, signed zeros, infinities,
// NaNs of any payload, lattice points and the cache's start-up point.
class Draw {
 public:
  explicit Draw(uint64_t seed) : rng_(seed) {}

  float coordinate() {
    switch (below(10)) {
      case 0:
        return uniform(-4.0, 4.0);
      case 1:
        return uniform(-1e4, 1e4);
      case 2: { // either side of the wrap at +-500000000, in float's steps of 32
        const float sign = below(2) ? 1.0f : -1.0f;
        return sign * (5e8f + 32.0f * float(int(below(17)) - 8));
      }
      case 3: {
        const float magnitudes[] = {1e9f, 1.5e9f, 3e9f, 2147483648.0f, 4294967296.0f};
        float f = magnitudes[below(5)] * (below(2) ? 1.0f : -1.0f);
        for (uint64_t steps = below(4); steps > 0; --steps) f = std::nextafter(f, 0.0f);
        return f;
      }
      case 4:
        return float(std::ldexp(uniform(1.0, 2.0), int(below(95)) + 33)) *
               (below(2) ? 1.0f : -1.0f);
      case 5: {
        const float specials[] = {0.0f,
                                  -0.0f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  -100000.0f,
                                  FLT_MAX,
                                  -FLT_MAX,
                                  FLT_TRUE_MIN,
                                  -FLT_MIN};
        return specials[below(10)];
      }
      case 6:
        return float(int(below(41)) - 20);
      case 7:
        return floatFromBits(uint32_t(rng_()));
      default:
        return uniform(-100.0, 100.0);
    }
  }

  void point(float p[3]) {
    for (int axis = 0; axis < 3; ++axis) p[axis] = coordinate();
    if (below(50) == 0) std::memcpy(p, kInitialPoint, sizeof kInitialPoint);
  }

  // Mostly ordinary points, as a renderer gives them.
  void ordinaryPoint(float p[3]) {
    if (below(4) == 0) return point(p);
    for (int axis = 0; axis < 3; ++axis) p[axis] = uniform(-50.0, 50.0);
  }

  double time() {
    const double specials[] = {0.0,
                               1.0,
                               0.04,
                               1e6,
                               -3.5,
                               1e300,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
    return below(3) == 0 ? specials[below(8)] : uniform(-100.0, 100.0);
  }

  float pick(std::initializer_list<float> choices, double low, double high) {
    if (below(2) == 0) return uniform(low, high);
    return choices.begin()[below(choices.size())];
  }

  FogTextureParams params() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    FogTextureParams p = fogParamDefaults;
    p.levelOfDetail =
        pick({0.0f, 0.5f, 1.0f, 2.5f, 3.0f, 24.0f, 30.0f, -1.5f, nan, -inf, inf}, 0.0, 26.0);
    p.contrast = pick({1.0f, 0.0f, 0.5f, 2.0f, nan, -1.0f}, 0.0, 4.0);
    p.thickness = pick({1.0f, 0.0f, 100.0f, -1.0f, nan}, 0.0, 5.0);
    p.driftSpeed = pick({0.0f, 0.3f, -2.0f, 1e6f, nan}, -5.0, 5.0);
    p.swirlSpeed = pick({0.0f, 90.0f, -45.0f, 1e7f, inf}, -400.0, 400.0);
    p.minimumDensity = pick({0.0f, 0.1f, -1.0f, 2.0f}, 0.0, 1.0);
    p.maximumDensity = pick({1.0f, 0.5f, 3.0f, nan}, 0.0, 1.0);
    for (double &c : p.primaryColor) c = below(8) == 0 ? double(coordinate()) : uniform(0.0, 1.0);
    return p;
  }

  // Of every kind of level, but never so many octaves that a test crawls.
  double levelOfDetail() {
    const double specials[] = {0.0,
                               1.0,
                               2.5,
                               24.0,
                               33.0,
                               40.0,
                               -0.5,
                               -1e10,
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::infinity()};
    return below(2) == 0 ? specials[below(10)] : uniform(-3.0, 40.0);
  }

  uint64_t below(uint64_t n) { return rng_() % n; }
  float uniform(double low, double high) {
    return float(std::uniform_real_distribution<double>(low, high)(rng_));
  }

 private:
  std::mt19937_64 rng_;
};

using ::sameResult;

bool sameResult(const TextureColor &actual, const TextureColor &expected) {
  return sameResult(actual.red, expected.red) && sameResult(actual.green, expected.green) &&
         sameResult(actual.blue, expected.blue) &&
         sameResult(actual.transparency, expected.transparency);
}

std::string describe(const float p[3]) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
         ")";
}

// Puts the module's cache and `reference` on the same point, past their
// start-up entries, so that the two answer alike from here on.
void alignCaches(Noise3Lattice &reference) {
  const float somewhere[3] = {0.125f, 0.25f, 0.5f};
  noise3Evaluate(somewhere);
  reference.evaluate(somewhere);
}

using ExactLanes = SimdLevelTest;

TEST_P(ExactLanes, Element0MatchesTheRecursiveEvaluation) {
  Draw draw(11);
  std::vector<float> points(3 * 20000);
  for (size_t i = 0; i < points.size(); i += 3) draw.point(&points[i]);
  const auto *all = reinterpret_cast<const float(*)[3]>(points.data());
  const int total = int(points.size() / 3);
  std::vector<double> values(total);
  // Runs of every length up to a few vectors, so that partial vectors count.
  for (int start = 0, run = 1; start < total; start += run, run = run % 37 + 1)
    noise3Element0Lanes(all + start, values.data() + start, std::min(run, total - start));
  Noise3Lattice reference;
  int mismatches = 0;
  for (int i = 0; i < total && mismatches < 10; ++i) {
    const double expected = reference.refill(all[i])[0];
    if (!sameResult(values[i], expected)) {
      ++mismatches;
      ADD_FAILURE() << "at " << describe(all[i]) << ": " << values[i] << " instead of " << expected;
    }
  }
}

// One point's octaves made in the lanes give what the plain evaluation gives
// at the point doubled in single precision, octave after octave: overflow to
// infinity, NaN payloads, subnormals and all.
TEST_P(ExactLanes, OctavesMatchTheDoubledPoints) {
  Draw draw(17);
  Noise3Lattice reference;
  for (int i = 0; i < 4000; ++i) {
    float point[3];
    draw.point(point);
    const int count = 1 + i % kFractalSumMaxEvaluations;
    double made[kFractalSumMaxEvaluations + 1];
    made[count] = 42.0;
    noise3OctavesElement0(point, made, count);
    float doubled[3] = {point[0], point[1], point[2]};
    for (int octave = 0; octave < count; ++octave) {
      const double plain = reference.refill(doubled)[0];
      ASSERT_TRUE(sameResult(made[octave], plain))
          << "octave " << octave << " of " << count << " at " << describe(point) << ": "
          << made[octave] << " instead of " << plain;
      for (float &c : doubled) c = static_cast<float>(c * 2.0);
    }
    ASSERT_EQ(made[count], 42.0) << "wrote past " << count << " values";
  }
}

TEST_P(ExactLanes, SumsShadingAndEvaluationMatchTheReference) {
  Draw draw(23 + uint64_t(GetParam()));
  Noise3Lattice reference;
  alignCaches(reference);
  int mismatches = 0;
  for (int i = 0; i < 30000 && mismatches < 10; ++i) {
    float point[3];
    draw.point(point);
    switch (draw.below(4)) {
      case 0: {
        const double level = draw.levelOfDetail();
        const double fast = fractalSum(point, level);
        const double plain = fractalSum(reference, point, level);
        if (!sameResult(fast, plain)) {
          ++mismatches;
          ADD_FAILURE() << "fractal sum at " << describe(point) << " level " << level << ": "
                        << fast << " instead of " << plain;
        }
        break;
      }
      case 1: {
        const NoiseResult fast = noise3Evaluate(point);
        const NoiseResult plain = reference.evaluate(point);
        if (!sameResult(fast, plain)) {
          ++mismatches;
          ADD_FAILURE() << "noise at " << describe(point);
        }
        break;
      }
      default: {
        FogTextureParams fastBlock = draw.params();
        FogTextureParams plainBlock = fastBlock;
        const double time = draw.time();
        TextureColor fast;
        TextureColor plain;
        shadeFogPoint(fast, fastBlock, point, time);
        shadeFogPointReference(plain, plainBlock, point, time, reference);
        if (!sameResult(fast, plain) || !fogParamsDifference(fastBlock, plainBlock).empty()) {
          ++mismatches;
          ADD_FAILURE() << "shading at " << describe(point) << " time " << time << ": (" << fast.red
                        << ", " << fast.green << ", " << fast.blue << ", " << fast.transparency
                        << ") instead of (" << plain.red << ", " << plain.green << ", "
                        << plain.blue << ", " << plain.transparency << ") "
                        << fogParamsDifference(fastBlock, plainBlock) << std::hex << " bits "
                        << std::bit_cast<uint32_t>(fast.red) << " "
                        << std::bit_cast<uint32_t>(plain.red) << std::dec << " lod "
                        << fastBlock.levelOfDetail << " contrast " << fastBlock.contrast
                        << " thickness " << fastBlock.thickness;
        }
      }
    }
  }
}

TEST_P(ExactLanes, BatchesMatchPointsShadedOneByOne) {
  Draw draw(37 + uint64_t(GetParam()));
  Noise3Lattice reference;
  alignCaches(reference);
  int mismatches = 0;
  for (int batch = 0; batch < 1500 && mismatches < 10; ++batch) {
    const int count = 1 + int(draw.below(FOG_SHADE_BATCH_MAX));
    FogShadeJob jobs[FOG_SHADE_BATCH_MAX];
    // A batch shares one block most of the time, as a preview's pixels do.
    const FogTextureParams shared = draw.params();
    const double sharedTime = draw.time();
    for (int j = 0; j < count; ++j) {
      const bool own = draw.below(4) == 0;
      jobs[j].params = own ? draw.params() : shared;
      jobs[j].time = own ? draw.time() : sharedTime;
      draw.ordinaryPoint(jobs[j].point);
      if (j > 0 && draw.below(8) == 0) std::memcpy(jobs[j].point, jobs[j - 1].point, 12);
    }
    TextureColor fast[FOG_SHADE_BATCH_MAX];
    shadeFogBatch(jobs, fast, count);
    for (int j = 0; j < count; ++j) {
      FogTextureParams block = jobs[j].params;
      TextureColor plain;
      shadeFogPointReference(plain, block, jobs[j].point, jobs[j].time, reference);
      if (!sameResult(fast[j], plain)) {
        ++mismatches;
        ADD_FAILURE() << "batch " << batch << " job " << j << " of " << count << " at "
                      << describe(jobs[j].point);
      }
    }
  }
}

// Points of one batch that share a block but not a time each swirl by the
// angle of their own time.
TEST_P(ExactLanes, ItemsSharingABlockSwirlAtTheirOwnTimes) {
  Noise3Lattice reference;
  alignCaches(reference);
  FogTextureParams block = fogParamDefaults;
  clampFogParams(block);
  const double times[] = {0.0, 0.0, 1.0, 1.0, 2.5, 0.0, 2.5};
  constexpr int kCount = int(std::size(times));
  FogShadeItem items[kCount];
  for (int j = 0; j < kCount; ++j) {
    items[j].params = &block;
    items[j].point[0] = 0.25f + 0.375f * float(j);
    items[j].point[1] = 0.5f;
    items[j].point[2] = -0.75f;
    items[j].time = times[j];
  }
  TextureColor fast[kCount];
  shadeFogItems(items, fast, kCount);
  for (int j = 0; j < kCount; ++j) {
    FogTextureParams plainBlock = block;
    TextureColor plain;
    shadeFogPointReference(plain, plainBlock, items[j].point, items[j].time, reference);
    EXPECT_TRUE(sameResult(fast[j], plain)) << "item " << j << " at time " << times[j];
  }
}

// A contrast a hair away from 1 still raises to its power; only exactly 1
// may skip it. One point at a time and in a batch.
TEST_P(ExactLanes, ContrastsNearOneTakeThePower) {
  Noise3Lattice reference;
  alignCaches(reference);
  for (const float contrast : {0.9995f, 1.0005f, std::nextafter(1.0f, 0.0f), 1.0f}) {
    SCOPED_TRACE(contrast);
    FogTextureParams block = fogParamDefaults;
    block.contrast = contrast;
    FogShadeJob jobs[3];
    for (int j = 0; j < 3; ++j) {
      jobs[j].params = block;
      jobs[j].time = 0.0;
      jobs[j].point[0] = 0.3f + 0.7f * float(j);
      jobs[j].point[1] = -1.1f;
      jobs[j].point[2] = 0.45f;
    }
    TextureColor batched[3];
    shadeFogBatch(jobs, batched, 3);
    for (int j = 0; j < 3; ++j) {
      FogTextureParams fastBlock = block;
      FogTextureParams plainBlock = block;
      TextureColor fast;
      TextureColor plain;
      shadeFogPoint(fast, fastBlock, jobs[j].point, 0.0);
      shadeFogPointReference(plain, plainBlock, jobs[j].point, 0.0, reference);
      EXPECT_TRUE(sameResult(fast, plain)) << "point " << j;
      EXPECT_TRUE(sameResult(batched[j], plain)) << "batched point " << j;
    }
  }
}

// How the points of a run lie: as a row of a picture (y and z alike, x
// stepping or wild), scattered, or in a cluster around one point (any point,
// the lattice's wrap and lattice points included) whose octaves mostly share
// a lattice cell, and sometimes straddle one of its faces.
enum class RunShape { Row, Scattered, Cluster };

// A cluster's centre: any coordinate, the lattice's last cells on either
// side of the wrap, or a lattice point, on each axis.
void clusterCentre(Draw &draw, float centre[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    switch (draw.below(4)) {
      case 0:
        centre[axis] = draw.coordinate();
        break;
      case 1:
        centre[axis] = draw.below(2) ? 5e8f : -5e8f;
        break;
      case 2:
        centre[axis] = std::round(draw.uniform(-50.0, 50.0));
        break;
      default:
        centre[axis] = draw.uniform(-50.0, 50.0);
    }
  }
}

void clusterAround(Draw &draw, const float centre[3], float p[3]) {
  const float spreads[] = {0.0f, 1e-6f, 1e-3f, 0.25f};
  for (int axis = 0; axis < 3; ++axis)
    p[axis] = centre[axis] + draw.uniform(-1.0, 1.0) * spreads[draw.below(4)];
  if (draw.below(40) == 0) p[draw.below(3)] = std::numeric_limits<float>::quiet_NaN();
}

// Runs of points that share a block and a time, of every length around the
// lanes' widths and beyond a batch, of every shape: each point's colour is
// the reference's, taken one point after another.
TEST_P(ExactLanes, RunsMatchPointsShadedOneByOne) {
  Draw draw(91 + uint64_t(GetParam()));
  Noise3Lattice reference;
  alignCaches(reference);
  constexpr int kLongest = 100;
  const int lengths[] = {1, 2, 3, 4, 5, 8, 9, 15, 16, 17, 31, 32, 33, 64, kLongest};
  int mismatches = 0;
  for (int round = 0; round < 40 && mismatches < 10; ++round) {
    for (const int count : lengths) {
      FogTextureParams block = draw.params();
      clampFogParams(block);
      const double time = draw.time();
      const auto shape = RunShape(draw.below(3));
      const bool row = shape == RunShape::Row;
      float x[kLongest];
      float y[kLongest];
      float z[kLongest];
      float rowPoint[3];
      draw.ordinaryPoint(rowPoint);
      float centre[3];
      clusterCentre(draw, centre);
      const float step = draw.uniform(-0.01, 0.01);
      for (int j = 0; j < count; ++j) {
        float p[3];
        if (shape == RunShape::Cluster) {
          clusterAround(draw, centre, p);
        } else {
          draw.ordinaryPoint(p);
        }
        x[j] = row ? (draw.below(8) == 0 ? p[0] : rowPoint[0] + step * float(j)) : p[0];
        y[j] = row ? rowPoint[1] : p[1];
        z[j] = row ? rowPoint[2] : p[2];
      }
      float red[kLongest];
      float green[kLongest];
      float blue[kLongest];
      float transparency[kLongest];
      const FogLanePoints points = {x, y, z};
      FogLaneColors colors = {red, green, blue, transparency, {}};
      shadeFogRun(block, time, points, count, colors);
      for (int j = 0; j < count; ++j) {
        FogTextureParams plainBlock = block;
        TextureColor plain;
        const float point[3] = {x[j], y[j], z[j]};
        shadeFogPointReference(plain, plainBlock, point, time, reference);
        const TextureColor fast = {red[j], green[j], blue[j], transparency[j]};
        if (!sameResult(fast, plain)) {
          ++mismatches;
          const char *shapes[] = {"row", "scattered", "cluster"};
          ADD_FAILURE() << shapes[int(shape)] << " run of " << count << ", point " << j << " at "
                        << describe(point);
        }
      }
    }
  }
}

// Each scenario runs as the first use of the lattice in a fresh process,
// where the cache still holds its start-up entry; true when the module's
// answers equal those of a fresh reference lattice.
bool startUpSumAtTheInitialPoint() {
  Noise3Lattice reference;
  return sameResult(fractalSum(kInitialPoint, 2.5), fractalSum(reference, kInitialPoint, 2.5)) &&
         sameResult(noise3Evaluate(kInitialPoint), reference.evaluate(kInitialPoint));
}

bool startUpShadingAtTheInitialPoint() {
  Noise3Lattice reference;
  FogTextureParams fastBlock = fogParamDefaults;
  FogTextureParams plainBlock = fogParamDefaults;
  TextureColor fast;
  TextureColor plain;
  shadeFogPoint(fast, fastBlock, kInitialPoint, 0.0);
  shadeFogPointReference(plain, plainBlock, kInitialPoint, 0.0, reference);
  return sameResult(fast, plain) && fractalSum(reference, kInitialPoint, 1.0) != 0.0;
}

// A sum whose only evaluation is the start-up point leaves the start-up
// entry in place: the evaluation there still answers zeros, and so does the
// sum again.
bool startUpEntrySurvivesASumThatOnlyHitsIt() {
  Noise3Lattice reference;
  return sameResult(fractalSum(kInitialPoint, 1.0), fractalSum(reference, kInitialPoint, 1.0)) &&
         sameResult(noise3Evaluate(kInitialPoint), reference.evaluate(kInitialPoint)) &&
         sameResult(fractalSum(kInitialPoint, 1.0), fractalSum(reference, kInitialPoint, 1.0));
}

// Jobs that evaluate nothing, then the initial point, then others.
bool startUpBatch(bool nothingFirst) {
  Noise3Lattice reference;
  FogShadeJob jobs[4];
  const float points[4][3] = {
      {1, 2, 3}, {-100000, -100000, -100000}, {0.5f, 0.5f, 0.5f}, {-100000, -100000, -100000}};
  for (int j = 0; j < 4; ++j) {
    jobs[j].params = fogParamDefaults;
    jobs[j].time = 0.0;
    std::memcpy(jobs[j].point, points[j], sizeof points[j]);
  }
  jobs[0].params.levelOfDetail = nothingFirst ? 0.0f : 3.0f;
  TextureColor fast[4];
  shadeFogBatch(nothingFirst ? jobs : jobs + 1, fast, nothingFirst ? 4 : 3);
  for (int j = nothingFirst ? 0 : 1; j < 4; ++j) {
    FogTextureParams block = jobs[j].params;
    TextureColor plain;
    shadeFogPointReference(plain, block, jobs[j].point, 0.0, reference);
    if (!sameResult(fast[nothingFirst ? j : j - 1], plain)) return false;
  }
  return true;
}

TEST_P(ExactLanes, TheStartUpEntryAnswersAsTheReferenceDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(startUpSumAtTheInitialPoint() ? 0 : 1), ::testing::ExitedWithCode(0), "")
      << "fractal sum";
  EXPECT_EXIT(std::exit(startUpEntrySurvivesASumThatOnlyHitsIt() ? 0 : 1),
              ::testing::ExitedWithCode(0), "")
      << "a sum that only hits the start-up entry";
  EXPECT_EXIT(std::exit(startUpShadingAtTheInitialPoint() ? 0 : 1), ::testing::ExitedWithCode(0),
              "")
      << "shading";
  EXPECT_EXIT(std::exit(startUpBatch(true) ? 0 : 1), ::testing::ExitedWithCode(0), "")
      << "batch led by a job without noise";
  EXPECT_EXIT(std::exit(startUpBatch(false) ? 0 : 1), ::testing::ExitedWithCode(0), "")
      << "batch led by the initial point";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ExactLanes, ::testing::ValuesIn(kSimdLevels),
                         simdLevelTestName);

TEST(SimdLevels, TheBaselineIsAlwaysThereAndAMissingLevelIsRefused) {
  EXPECT_TRUE(simdLevelAvailable(SimdLevel::Baseline));
  const SimdLevel saved = simdLevelActive();
  for (SimdLevel level : kSimdLevels) {
    EXPECT_EQ(simdLevelSelect(level), simdLevelAvailable(level)) << simdLevelName(level);
    EXPECT_EQ(simdLevelActive(), simdLevelAvailable(level) ? level : SimdLevel::Baseline)
        << simdLevelName(level);
    simdLevelSelect(SimdLevel::Baseline);
  }
  simdLevelSelect(saved);
}

} // namespace
