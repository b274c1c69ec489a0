// fogrender's ray caster: the short cuts it takes per picture and per shadow
// ray give, to the bit, what the plain per-pixel computations give.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "camera.h"
#include "pixel_rays.h"
#include "scene.h"

namespace {

using fogrender::CameraPlacement;
using fogrender::PixelCamera;
using fogrender::PixelRays;
using fogrender::Ray;
using fogrender::Scene;
using fogrender::Vec3;

bool sameBits(Vec3 a, Vec3 b) {
  return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

TEST(RayCasterTest, PixelRaysAreTheCameraRaysToTheBit) {
  struct Case {
    CameraPlacement placement;
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {
      {{}, 97, 61},                                         // the default view, odd sizes
      {{{0.0, -24.0, 7.0}, {0.0, 8.0, 2.0}, 170.0}, 1, 1},  // one pixel, widest view
      {{{3.5, 2.0, 40.0}, {3.5, 2.0, 0.0}, 35.0}, 64, 200}, // straight down: y is up
      {{{-1e6, 2e5, 3e3}, {1.0, 1.0, 1.0}, 1.0}, 33, 7},    // far away, narrow
  };
  for (const Case &c : cases) {
    const PixelCamera camera(c.placement, c.width, c.height);
    const PixelRays rays(camera);
    for (int32_t row = 0; row < c.height; ++row)
      for (int32_t column = 0; column < c.width; ++column) {
        const Ray plain = camera.rayThrough(column, row);
        const Ray fast = rays.through(column, row);
        ASSERT_TRUE(sameBits(plain.origin, fast.origin) &&
                    sameBits(plain.direction, fast.direction))
            << c.width << "x" << c.height << " pixel " << column << "," << row;
      }
  }
}

// Shadow rays ask only whether anything is in the way; the answer must be
// intersect()'s for every ray, including rays from surface points, from
// inside solids, along the axes and grazing the ground.
TEST(RayCasterTest, BlockedAgreesWithIntersectForEveryKindOfRay) {
  const Scene scene = Scene::standard();
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> coordinate(-40.0, 40.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  const Vec3 sun = fogrender::normalized({-0.45, -0.55, 0.70});

  std::vector<Vec3> origins = {{0.0, -24.0, 7.0},  {10.0, 4.0, 2.5},  {-6.0, 8.0, 3.0},
                               {0.0, 0.0, 0.0},    {150.0, 0.0, 0.0}, {1.0, 2.0, 2.4},
                               {-14.0, 25.0, 10.0}};
  for (int i = 0; i < 200; ++i)
    origins.push_back({coordinate(random), coordinate(random), coordinate(random) * 0.3 + 6.0});
  std::vector<Vec3> directions = {sun,        {1, 0, 0},  {0, 1, 0}, {0, 0, 1},          {-1, 0, 0},
                                  {0, -1, 0}, {0, 0, -1}, {1, 1, 0}, {0.0, -1.0, 1e-300}};
  for (int i = 0; i < 200; ++i)
    directions.push_back(fogrender::normalized({unit(random), unit(random), unit(random)}));

  int blockedCount = 0;
  int clearCount = 0;
  for (const Vec3 &origin : origins)
    for (const Vec3 &direction : directions) {
      const Ray ray{origin, direction};
      const bool blocked = scene.blocked(ray, inf);
      ASSERT_EQ(blocked, scene.intersect(ray).has_value())
          << "from " << origin.x << "," << origin.y << "," << origin.z << " along " << direction.x
          << "," << direction.y << "," << direction.z;
      (blocked ? blockedCount : clearCount)++;
      // A shadow ray as the renderer casts it, from the surface the ray meets.
      if (const auto hit = scene.intersect(ray)) {
        const Ray shadow{hit->point + hit->normal * (1e-6 * (1.0 + fogrender::length(hit->point))),
                         sun};
        ASSERT_EQ(scene.blocked(shadow, inf), scene.intersect(shadow).has_value());
      }
    }
  // Both answers occur, so the comparison covered something.
  EXPECT_GT(blockedCount, 1000);
  EXPECT_GT(clearCount, 1000);
}

} // namespace
