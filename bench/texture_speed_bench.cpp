// Speed of the texture module's fast paths at every instruction-set level
// this CPU has, against two yardsticks: the plain transcription of the
// arithmetic (bench/plain) and the project's reference (the old module code,
// through its lattice cache). Lattice noise, fractal sums, one shading
// point, one u,v sample through dlmTextureProcedure as a host calls it, and
// the 256 x 256 preview; the last two also through the fog.so of the default
// build, the module as it ships, loaded as a host loads it. All paths of a
// case take turns in one process and are printed as ratios to the plain
// transcription, next to the least time this CPU could take
// (shading_bound.h). Usage: texture_speed_bench [fog.so] [--only=TEXT], TEXT
// a part of the names of the cases to time.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
#include "plain_fog.h"
#include "preview.h"
#include "shading_bound.h"
#include "shipped_module.h"
#include "thread_clock.h"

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

// In processor time of this thread (thread_clock.h).
double secondsOf(const std::function<void()> &pass) {
  const double start = threadSeconds();
  pass();
  return threadSeconds() - start;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median time per item of each path, and the median over the runs of each
// path's time over the first path's (the plain transcription's).
struct Timing {
  std::vector<double> seconds;
  std::vector<double> ratios;
};

// The paths take turns, so that a machine busy with other work slows them
// alike.
Timing timeInTurns(const std::vector<std::function<void()>> &paths, int items) {
  for (const auto &path : paths) path(); // warm up
  std::vector<std::vector<double>> times(paths.size());
  std::vector<std::vector<double>> ratios(paths.size());
  for (int run = 0; run < kRuns; ++run) {
    std::vector<double> t;
    for (const auto &path : paths) t.push_back(secondsOf(path));
    for (size_t p = 0; p < paths.size(); ++p) {
      times[p].push_back(t[p] / items);
      ratios[p].push_back(t[p] / t[0]);
    }
  }
  Timing timing;
  for (size_t p = 0; p < paths.size(); ++p) {
    timing.seconds.push_back(median(times[p]));
    timing.ratios.push_back(median(ratios[p]));
  }
  return timing;
}

struct Case {
  std::string name;
  int items;
  std::function<void()> plain;
  std::function<void()> reference;
  std::function<void()> fast;
  // The same through the shipped module at a level; empty where the module
  // has no export for it.
  std::function<std::function<void()>(ShippedModule &)> shipped;
  // Noise evaluations of each of a point's two sums, for the bound; 0: no
  // bound printed.
  int evaluationsPerSum = 0;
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

// The preview written plainly: every pixel shaded with the defaults at
// time 0 through `shade`, u and v summed in single precision.
template <class Shade>
void plainPreview(std::vector<uint8_t> &image, Shade shade) {
  const float step = float(0.5 / kPreviewSize);
  float v = 0.0f;
  for (int row = 0; row < kPreviewSize; ++row) {
    uint8_t *red = &image[size_t(3) * kPreviewSize * row];
    float u = 0.0f;
    for (int column = 0; column < kPreviewSize; ++column) {
      TextureColor color;
      const float point[3] = {u, v, 0.0f};
      shade(color, point);
      red[column] = previewByte(color.red);
      red[kPreviewSize + column] = previewByte(color.green);
      red[2 * kPreviewSize + column] = previewByte(color.blue);
      u = u + step;
    }
    v = v + step;
  }
}

// A u,v sample of the bench material at each point, through `procedure`.
std::function<void()> uvSamples(const std::vector<std::array<float, 3>> &points,
                                ShippedModule::Procedure procedure) {
  return [&points, procedure] {
    TextureSample sample{};
    sample.flags = SAMPLE_UV;
    sample.materialId = kMaterialId;
    TextureColor color;
    for (const auto &p : points) {
      sample.u = p[0];
      sample.v = p[1];
      procedure(&color, &sample);
      sink = color.red;
    }
  };
}

std::function<void()> previewThrough(std::vector<uint8_t> &image, ShippedModule::Display display) {
  return [&image, display] {
    int32_t size[2] = {kPreviewSize, kPreviewSize};
    display(image.data(), size, nullptr);
  };
}

// What the command line asks for: the fog.so of the default build or the
// one named, and with --only=TEXT only the cases whose names hold TEXT.
struct Options {
  std::string shipped = FOG_SHIPPED_CAD_PLUGIN;
  std::string only;
};

Options optionsOf(int argc, char **argv) {
  Options options;
  const std::string onlyFlag = "--only=";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(onlyFlag, 0) == 0) {
      options.only = argument.substr(onlyFlag.size());
    } else {
      options.shipped = argument;
    }
  }
  return options;
}

} // namespace

int main(int argc, char **argv) {
  setUpHost();
  const auto points = scatteredPoints();
  Noise3Lattice lattice;
  std::vector<double> values(kPoints);
  std::vector<uint8_t> image(size_t(3) * kPreviewSize * kPreviewSize);
  const auto *pointArray = reinterpret_cast<const float(*)[3]>(points.data());
  const FogTextureParams defaults = fogParamDefaults;

  const auto fractal = [&](double level, int path) {
    return [&, level, path] {
      double total = 0.0;
      for (const auto &p : points)
        total += path == 0   ? plainfog::fractalSum(p.data(), level)
                 : path == 1 ? fractalSum(lattice, p.data(), level)
                             : fractalSum(p.data(), level);
      sink = total;
    };
  };
  const auto shading = [&](int levelOfDetail, int path) {
    return [&, levelOfDetail, path] {
      FogTextureParams block = defaults;
      block.levelOfDetail = float(levelOfDetail);
      TextureColor color;
      for (const auto &p : points) {
        if (path == 0)
          plainfog::shade(color, block, p.data(), kTime);
        else if (path == 1)
          shadeFogPointReference(color, block, p.data(), kTime, lattice);
        else
          shadeFogPoint(color, block, p.data(), kTime);
        sink = color.red;
      }
    };
  };
  const auto uvPlain = [&](bool reference) {
    return [&, reference] {
      FogTextureParams block = defaults;
      TextureColor color;
      for (const auto &p : points) {
        const float point[3] = {p[0], p[1], 0.0f};
        if (reference)
          shadeFogPointReference(color, block, point, kTime, lattice);
        else
          plainfog::shade(color, block, point, kTime);
        sink = color.red;
      }
    };
  };

  const std::vector<Case> cases = {
      {"noise evaluation", kPoints,
       [&] {
         double total = 0.0;
         double r[4];
         for (const auto &p : points) {
           plainfog::noise(p.data(), r);
           total += r[0];
         }
         sink = total;
       },
       [&] {
         double total = 0.0;
         for (const auto &p : points) total += lattice.evaluate(p.data())[0];
         sink = total;
       },
       [&] {
         for (int i = 0; i < kPoints; i += 32)
           noise3Element0Lanes(pointArray + i, values.data() + i, 32);
         sink = values[kPoints - 1];
       },
       nullptr, 0},
      {"fractal sum, 3 octaves", kPoints, fractal(3.0, 0), fractal(3.0, 1), fractal(3.0, 2),
       nullptr, 0},
      {"fractal sum, 24 octaves", kPoints, fractal(24.0, 0), fractal(24.0, 1), fractal(24.0, 2),
       nullptr, 0},
      {"shadeFogPoint, 3 octaves", kPoints, shading(3, 0), shading(3, 1), shading(3, 2), nullptr,
       3},
      {"shadeFogPoint, 24 octaves", kPoints, shading(24, 0), shading(24, 1), shading(24, 2),
       nullptr, 24},
      {"dlmTextureProcedure, one u,v sample", kPoints, uvPlain(false), uvPlain(true),
       uvSamples(points, dlmTextureProcedure),
       [&](ShippedModule &m) { return uvSamples(points, m.procedure); }, 3},
      {"dlmTextureDisplay, 256 x 256 preview", kPreviewSize * kPreviewSize,
       [&] {
         plainPreview(image, [&](TextureColor &color, const float point[3]) {
           plainfog::shade(color, defaults, point, 0.0);
         });
       },
       [&] {
         plainPreview(image, [&](TextureColor &color, const float point[3]) {
           FogTextureParams block = defaults;
           shadeFogPointReference(color, block, point, 0.0, lattice);
         });
       },
       previewThrough(image, dlmTextureDisplay),
       [&](ShippedModule &m) { return previewThrough(image, m.display); }, 3},
  };

  std::vector<SimdLevel> levels;
  for (SimdLevel level : kSimdLevels)
    if (simdLevelAvailable(level)) levels.push_back(level);

  // The module as shipped, one copy per level.
  const Options options = optionsOf(argc, argv);
  const std::string &shipped = options.shipped;
  std::vector<std::unique_ptr<ShippedModule>> shippedModules;
  for (SimdLevel level : levels) {
    std::string error;
    shippedModules.push_back(ShippedModule::load(shipped, level, error));
    if (!shippedModules.back()) std::fprintf(stderr, "texture_speed_bench: %s\n", error.c_str());
  }

  const double clock = cyclesPerNanosecond();
  std::printf("texture speed on %s, %.2f GHz by a chain of additions\n", cpuName().c_str(), clock);
  std::printf("shipped module: %s\n", shipped.c_str());
  std::printf(
      "time per item, median of %d runs taking turns; in brackets the median ratio to the\n"
      "plain transcription, and for the module also to the reference (old module code);\n"
      "bound: the least time this CPU could take (bench/shading_bound.h) and its ratio\n",
      kRuns);
  const SimdLevel saved = simdLevelActive();
  for (const Case &c : cases) {
    if (c.name.find(options.only) == std::string::npos) continue;
    std::printf("\n%s\n", c.name.c_str());
    for (size_t l = 0; l < levels.size(); ++l) {
      simdLevelSelect(levels[l]);
      std::vector<std::function<void()>> paths = {c.plain, c.reference, c.fast};
      const bool withShipped = c.shipped && shippedModules[l];
      if (withShipped) paths.push_back(c.shipped(*shippedModules[l]));
      const Timing t = timeInTurns(paths, c.items);
      std::printf(
          "  %-8s plain %8.0f ns  reference %8.0f ns (%5.3f)  module %7.0f ns (%5.3f, %5.3f)",
          simdLevelName(levels[l]), t.seconds[0] * 1e9, t.seconds[1] * 1e9, t.ratios[1],
          t.seconds[2] * 1e9, t.ratios[2], t.ratios[2] / t.ratios[1]);
      if (withShipped) std::printf("  shipped %7.0f ns (%5.3f)", t.seconds[3] * 1e9, t.ratios[3]);
      if (c.evaluationsPerSum > 0) {
        const double bound = boundCyclesPerPoint(levels[l], c.evaluationsPerSum) / clock;
        std::printf("  bound %5.0f ns (%5.3f)", bound, bound / (t.seconds[0] * 1e9));
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  simdLevelSelect(saved);
  shippedModules.clear();
  dlmTextureCleanup(0);
  cadhost::reset();
  return 0;
}
