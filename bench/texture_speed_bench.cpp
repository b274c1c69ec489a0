// Speed of the texture module's fast paths against the plain reference, at
// every instruction-set level this CPU has, measured side by side in one
// process and printed as ratios (fast time / reference time): lattice noise,
// fractal sums, one shading point, one u,v sample through
// dlmTextureProcedure as a host calls it, and the 256 x 256 preview.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cad_control.h"
#include "entry_points.h"
#include "fog_params.h"
#include "fog_shading.h"
#include "fog_shading_reference.h"
#include "noise3.h"
#include "noise3_lanes.h"
#include "preview.h"

namespace {

constexpr int kPoints = 4096;
constexpr int kRuns = 11;
constexpr int kPreviewSize = 256;
constexpr int32_t kMaterialId = 7;
constexpr double kTime = 1.5;

volatile double sink = 0.0;

std::vector<std::array<float, 3>> scatteredPoints() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> along(-50.0f, 50.0f);
  std::vector<std::array<float, 3>> points(kPoints);
  for (auto &p : points) p = {along(rng), along(rng), along(rng)};
  return points;
}

double secondsOf(const std::function<void()> &pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(stop - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Timing {
  double reference; // seconds per item
  double fast;
  double ratio;
};

// Reference and fast pass take turns, so that a machine busy with other work
// slows both alike; the ratio is the median of the runs' ratios.
Timing timePair(const std::function<void()> &reference, const std::function<void()> &fast,
                int items) {
  reference(); // warm up
  fast();
  std::vector<double> referenceTimes, fastTimes, ratios;
  for (int run = 0; run < kRuns; ++run) {
    const double r = secondsOf(reference);
    const double f = secondsOf(fast);
    referenceTimes.push_back(r / items);
    fastTimes.push_back(f / items);
    ratios.push_back(f / r);
  }
  return {median(referenceTimes), median(fastTimes), median(ratios)};
}

struct Case {
  std::string name;
  int items;
  std::function<void()> reference;
  std::function<void()> fast;
};

std::string cpuName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown CPU";
}

void setUpHost() {
  cadhost::reset();
  initialize(0, 0, 1);
  dlmTextureCleanup(0);
  cadhost::publish(cadhost::Symbol::AnimatorSeconds);
  cadhost::setAnimationSeconds(kTime);
  cadhost::MaterialSpec material;
  material.id = kMaterialId;
  material.name = "Bench fog";
  cadhost::MapSpec map;
  map.name = "Bench fog pattern";
  map.mode = 0; // addressed by u,v
  material.map1 = map;
  cadhost::addMaterial(material);
}

void plainPreview(std::vector<uint8_t> &image, Noise3Lattice &lattice) {
  const float step = float(0.5 / kPreviewSize);
  float v = 0.0f;
  for (int row = 0; row < kPreviewSize; ++row) {
    uint8_t *red = &image[size_t(3) * kPreviewSize * row];
    float u = 0.0f;
    for (int column = 0; column < kPreviewSize; ++column) {
      FogTextureParams block = fogParamDefaults;
      TextureColor color;
      const float point[3] = {u, v, 0.0f};
      shadeFogPointReference(color, block, point, 0.0, lattice);
      red[column] = previewByte(color.red);
      red[kPreviewSize + column] = previewByte(color.green);
      red[2 * kPreviewSize + column] = previewByte(color.blue);
      u = u + step;
    }
    v = v + step;
  }
}

} // namespace

int main() {
  setUpHost();
  const auto points = scatteredPoints();
  Noise3Lattice lattice;
  std::vector<double> values(kPoints);
  std::vector<uint8_t> image(size_t(3) * kPreviewSize * kPreviewSize);
  const auto *pointArray = reinterpret_cast<const float(*)[3]>(points.data());

  const auto fractal = [&](double level, bool fast) {
    return [&, level, fast] {
      double total = 0.0;
      for (const auto &p : points)
        total += fast ? fractalSum(p.data(), level) : fractalSum(lattice, p.data(), level);
      sink = total;
    };
  };
  const auto shading = [&](int levelOfDetail, bool fast) {
    return [&, levelOfDetail, fast] {
      FogTextureParams block = fogParamDefaults;
      block.levelOfDetail = float(levelOfDetail);
      TextureColor color;
      for (const auto &p : points) {
        if (fast)
          shadeFogPoint(color, block, p.data(), kTime);
        else
          shadeFogPointReference(color, block, p.data(), kTime, lattice);
        sink = color.red;
      }
    };
  };

  const std::vector<Case> cases = {
      {"noise evaluation", kPoints,
       [&] {
         double total = 0.0;
         for (const auto &p : points) total += lattice.evaluate(p.data())[0];
         sink = total;
       },
       [&] {
         for (int i = 0; i < kPoints; i += 32)
           noise3Element0Lanes(pointArray + i, values.data() + i, 32);
         sink = values[kPoints - 1];
       }},
      {"fractal sum, 3 octaves", kPoints, fractal(3.0, false), fractal(3.0, true)},
      {"fractal sum, 24 octaves", kPoints, fractal(24.0, false), fractal(24.0, true)},
      {"shadeFogPoint, 3 octaves", kPoints, shading(3, false), shading(3, true)},
      {"shadeFogPoint, 24 octaves", kPoints, shading(24, false), shading(24, true)},
      {"dlmTextureProcedure, one u,v sample", kPoints,
       [&] {
         FogTextureParams block = fogParamDefaults;
         TextureColor color;
         for (const auto &p : points) {
           const float point[3] = {p[0], p[1], 0.0f};
           shadeFogPointReference(color, block, point, kTime, lattice);
           sink = color.red;
         }
       },
       [&] {
         TextureSample sample{};
         sample.flags = SAMPLE_UV;
         sample.materialId = kMaterialId;
         TextureColor color;
         for (const auto &p : points) {
           sample.u = p[0];
           sample.v = p[1];
           dlmTextureProcedure(&color, &sample);
           sink = color.red;
         }
       }},
      {"dlmTextureDisplay, 256 x 256 preview", 1, [&] { plainPreview(image, lattice); },
       [&] {
         int32_t size[2] = {kPreviewSize, kPreviewSize};
         dlmTextureDisplay(image.data(), size, nullptr);
       }},
  };

  std::printf("texture speed on %s\n", cpuName().c_str());
  std::printf(
      "time per item, median of %d runs taking turns with the reference;\n"
      "in brackets the median ratio fast / reference\n",
      kRuns);
  std::printf("%-38s %12s", "", "reference");
  std::vector<SimdLevel> levels;
  for (SimdLevel level : kSimdLevels) {
    if (!simdLevelAvailable(level)) continue;
    levels.push_back(level);
    std::printf(" %22s", simdLevelName(level));
  }
  std::printf("\n");
  const SimdLevel saved = simdLevelActive();
  for (const Case &c : cases) {
    std::vector<Timing> timings;
    std::vector<double> references;
    for (SimdLevel level : levels) {
      simdLevelSelect(level);
      timings.push_back(timePair(c.reference, c.fast, c.items));
      references.push_back(timings.back().reference);
    }
    std::printf("%-38s %9.0f ns", c.name.c_str(), median(references) * 1e9);
    for (const Timing &t : timings) std::printf(" %11.0f ns (%5.3f)", t.fast * 1e9, t.ratio);
    std::printf("\n");
    std::fflush(stdout);
  }
  simdLevelSelect(saved);
  dlmTextureCleanup(0);
  cadhost::reset();
  return 0;
}
