// fogrender's ray caster: the short cuts it takes per picture and per shadow
// ray give, to the bit, what the plain per-pixel computations give, and the
// standard scene answers as a plain caster of the same objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "camera.h"
#include "exact_results.h"
#include "pixel_rays.h"
#include "scene.h"

namespace {

using fogrender::Box;
using fogrender::CameraPlacement;
using fogrender::Hit;
using fogrender::PixelCamera;
using fogrender::PixelRays;
using fogrender::Ray;
using fogrender::Scene;
using fogrender::Sphere;
using fogrender::Vec3;

using ::sameResult;

bool sameResult(Vec3 actual, Vec3 expected) {
  return sameResult(actual.x, expected.x) && sameResult(actual.y, expected.y) &&
         sameResult(actual.z, expected.z);
}

bool sameHits(const std::optional<Hit> &a, const std::optional<Hit> &b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (sameResult(a->distance, b->distance) && sameResult(a->point, b->point) &&
                sameResult(a->normal, b->normal) && sameResult(a->albedo, b->albedo));
}

// The plain ray caster: every test worked out in full for every ray, the
// slab test over all three axes.
struct PlainScene {
  double groundHalfSize = 150.0;
  double tileSize = 4.0;
  std::vector<Sphere> spheres = {{{-6.0, 8.0, 3.0}, 3.0, {0.78, 0.26, 0.20}},
                                 {{5.0, 16.0, 4.0}, 4.0, {0.25, 0.40, 0.80}},
                                 {{1.0, 2.0, 1.2}, 1.2, {0.88, 0.78, 0.30}}};
  std::vector<Box> boxes = {{{8.0, 2.0, 0.0}, {12.0, 6.0, 5.0}, {0.72, 0.72, 0.70}},
                            {{-17.0, 22.0, 0.0}, {-11.0, 28.0, 10.0}, {0.62, 0.56, 0.50}}};

  std::optional<Hit> intersect(const Ray &ray) const {
    std::optional<Hit> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    if (ray.direction.z != 0.0) {
      const double t = -ray.origin.z / ray.direction.z;
      const Vec3 p = ray.origin + ray.direction * t;
      if (t > 1e-9 && std::fabs(p.x) <= groundHalfSize && std::fabs(p.y) <= groundHalfSize) {
        const bool light = (static_cast<long long>(std::floor(p.x / tileSize)) +
                            static_cast<long long>(std::floor(p.y / tileSize))) %
                               2 ==
                           0;
        bestDistance = t;
        best = Hit{t, p, ray.direction.z < 0.0 ? Vec3{0, 0, 1} : Vec3{0, 0, -1},
                   light ? Vec3{0.42, 0.56, 0.30} : Vec3{0.34, 0.47, 0.25}};
      }
    }
    for (const Sphere &s : spheres) {
      const Vec3 toOrigin = ray.origin - s.centre;
      const double b = dot(toOrigin, ray.direction);
      const double c = dot(toOrigin, toOrigin) - s.radius * s.radius;
      const double discriminant = b * b - c;
      if (discriminant < 0.0) continue;
      const double root = std::sqrt(discriminant);
      double t = -b - root;
      if (!(t > 1e-9)) t = -b + root;
      if (!(t > 1e-9) || t >= bestDistance) continue;
      const Vec3 p = ray.origin + ray.direction * t;
      Vec3 n = fogrender::normalized(p - s.centre);
      if (dot(n, ray.direction) > 0.0) n = -n;
      bestDistance = t;
      best = Hit{t, p, n, s.albedo};
    }
    for (const Box &box : boxes) {
      const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
      const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
      const double low[3] = {box.low.x, box.low.y, box.low.z};
      const double high[3] = {box.high.x, box.high.y, box.high.z};
      double enter = -std::numeric_limits<double>::infinity();
      double leave = std::numeric_limits<double>::infinity();
      int enterAxis = 0;
      int leaveAxis = 0;
      bool outside = false;
      for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0) {
          outside = outside || o[axis] < low[axis] || o[axis] > high[axis];
          continue;
        }
        double t0 = (low[axis] - o[axis]) / d[axis];
        double t1 = (high[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) enter = t0, enterAxis = axis;
        if (t1 < leave) leave = t1, leaveAxis = axis;
      }
      if (outside || enter > leave) continue;
      const bool entering = enter > 1e-9;
      const double t = entering ? enter : leave;
      if (!(t > 1e-9) || t >= bestDistance) continue;
      const int axis = entering ? enterAxis : leaveAxis;
      Vec3 n{axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
      if (dot(n, ray.direction) > 0.0) n = -n;
      bestDistance = t;
      best = Hit{t, ray.origin + ray.direction * t, n, box.albedo};
    }
    return best;
  }
};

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
        ASSERT_TRUE(sameResult(fast.origin, plain.origin) &&
                    sameResult(fast.direction, plain.direction))
            << c.width << "x" << c.height << " pixel " << column << "," << row;
      }
  }
}

// Shadow rays ask only whether anything is in the way, and pixel rays start
// at the eye whose terms are worked out once: both must answer as the plain
// intersect() for every ray, including rays from surface points, from inside
// solids, along the axes and grazing the ground.
TEST(RayCasterTest, ShortCutsAgreeWithThePlainIntersectionForEveryKindOfRay) {
  const Scene scene = Scene::standard();
  const PlainScene plain;
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> coordinate(-40.0, 40.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  const Vec3 sun = fogrender::normalized({-0.45, -0.55, 0.70});

  std::vector<Vec3> origins = {{0.0, -24.0, 7.0},
                               {10.0, 4.0, 2.5},
                               {-6.0, 8.0, 3.0},
                               {0.0, 0.0, 0.0},
                               {150.0, 0.0, 0.0},
                               {1.0, 2.0, 2.4},
                               {-14.0, 25.0, 10.0},
                               // on box faces, where rays along a face must still count
                               {8.0, 4.0, 2.0},
                               {-11.0, 25.0, 5.0},
                               {9.0, 2.0, 6.0}};
  for (int i = 0; i < 200; ++i)
    origins.push_back({coordinate(random), coordinate(random), coordinate(random) * 0.3 + 6.0});
  std::vector<Vec3> directions = {sun,        {1, 0, 0},  {0, 1, 0}, {0, 0, 1},          {-1, 0, 0},
                                  {0, -1, 0}, {0, 0, -1}, {1, 1, 0}, {0.0, -1.0, 1e-300}};
  for (int i = 0; i < 200; ++i)
    directions.push_back(fogrender::normalized({unit(random), unit(random), unit(random)}));

  int blockedCount = 0;
  int clearCount = 0;
  // Rays that graze the boxes: at every corner, edge midpoint and face centre,
  // and a hair to either side, from a few origins near and far (the boxes
  // are passed over by a bounding test before the slab test).
  std::vector<std::pair<Vec3, Vec3>> grazing;
  const double hairs[] = {-1e-9, -1e-13, 0.0, 1e-13, 1e-9};
  const Vec3 grazingOrigins[] = {{0.0, -24.0, 7.0}, {1.0, 2.0, 2.4}, {3e5, -2e5, 4e4}};
  for (const Box &box : plain.boxes)
    for (int corner = 0; corner < 27; ++corner) {
      const double at[3] = {0.5 * (corner % 3), 0.5 * (corner / 3 % 3), 0.5 * (corner / 9)};
      const Vec3 target{box.low.x + (box.high.x - box.low.x) * at[0],
                        box.low.y + (box.high.y - box.low.y) * at[1],
                        box.low.z + (box.high.z - box.low.z) * at[2]};
      for (const Vec3 &origin : grazingOrigins)
        for (double hair : hairs)
          grazing.push_back(
              {origin, fogrender::normalized(target - origin + Vec3{hair, -hair, hair})});
      // Through a corner, square to the line from the box's centre: the ray
      // only touches the box's bounding sphere there.
      if (corner % 2 == 0 && corner / 3 % 2 == 0 && corner / 9 % 2 == 0) {
        const Vec3 outward = target - (box.low + box.high) * 0.5;
        for (const Vec3 &axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
          const Vec3 along = fogrender::normalized(fogrender::cross(outward, axis));
          for (double hair : hairs)
            grazing.push_back({target - along * 30.0 + outward * hair, along});
        }
      }
    }
  std::vector<std::pair<Vec3, Vec3>> rays;
  for (const Vec3 &origin : origins)
    for (const Vec3 &direction : directions) rays.push_back({origin, direction});
  rays.insert(rays.end(), grazing.begin(), grazing.end());
  for (const auto &[origin, direction] : rays) {
    const Ray ray{origin, direction};
    const bool blocked = scene.blocked(ray, inf);
    ASSERT_EQ(blocked, scene.intersect(ray).has_value())
        << "from " << origin.x << "," << origin.y << "," << origin.z << " along " << direction.x
        << "," << direction.y << "," << direction.z;
    (blocked ? blockedCount : clearCount)++;
    // The plain caster, and the same ray with the origin's terms worked
    // out beforehand.
    const auto found = scene.intersect(ray);
    ASSERT_TRUE(sameHits(found, plain.intersect(ray)));
    ASSERT_TRUE(sameHits(found, scene.intersect(Scene::Viewpoint(scene, origin), direction)));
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
