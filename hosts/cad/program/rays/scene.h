// scene.h - the small world fogrender ray casts: a ground plane and a few
// spheres and boxes, lit by one distant sun with Lambert shading and hard
// shadows, under a sky gradient.
//
// The scene knows nothing of fog: it answers where a ray meets a surface and
// what colour that surface has there. The fog material that every surface
// carries is applied afterwards, per pixel, by the texture module.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "vec3.h"

namespace fogrender {

struct Ray {
  Vec3 origin;
  Vec3 direction; // unit length
};

struct Hit {
  double distance = 0.0; // along the ray, in master units
  Vec3 point;
  Vec3 normal; // unit length, facing the ray
  Vec3 albedo; // the surface's own colour, 0 to 1
};

struct Sphere {
  Vec3 centre;
  double radius = 1.0;
  Vec3 albedo;
};

// An axis-aligned box.
struct Box {
  Vec3 low;
  Vec3 high;
  Vec3 albedo;
};

class Scene {
 public:
  // The ground at z = 0 within `groundHalfSize` of the origin on x and y, in
  // checker tiles of `tileSize`; beyond it the ray sees the sky.
  Scene(double groundHalfSize, double tileSize, std::vector<Sphere> spheres, std::vector<Box> boxes,
        Vec3 towardSun);

  // The ground, three spheres and two boxes around the origin.
  static Scene standard();

  // The parts of the intersection tests that depend only on where rays
  // start, worked out once for the many rays from one point (the eye).
  class Viewpoint {
   public:
    Viewpoint(const Scene &scene, Vec3 origin);

   private:
    friend class Scene;
    Vec3 origin_;
    std::vector<Vec3> toCentre_;
    std::vector<double> c_;
    std::vector<std::array<double, 3>> toLow_;
    std::vector<std::array<double, 3>> toHigh_;
    std::vector<Vec3> toBoundCentre_;
    std::vector<double> boundC_;
  };

  // The nearest surface the ray meets in front of its origin.
  std::optional<Hit> intersect(const Ray &ray) const;
  // The same for a ray from the viewpoint, to the bit.
  std::optional<Hit> intersect(const Viewpoint &viewpoint, const Vec3 &direction) const;

  // Whether a surface lies in front of the ray's origin nearer than
  // `maxDistance`: what intersect() finds, without working out which one.
  bool blocked(const Ray &ray, double maxDistance) const;

  // The lit colour of a surface point, each component 0 to 1: ambient light
  // plus the sun's Lambert term where the sun is not shadowed.
  Vec3 shade(const Hit &hit) const;

  // The sky seen along a direction: pale at the horizon, deeper blue above.
  Vec3 sky(Vec3 direction) const;

 private:
  struct TermsAsNeeded;
  struct StoredTerms;
  template <typename Terms>
  std::optional<Hit> nearest(const Ray &ray, double maxDistance, const Terms &terms) const;
  // Where a ray meets box i and the axis of that face; passed over without
  // the slab test when the ray's line misses the box's bound.
  template <typename Terms>
  std::optional<std::pair<double, int>> boxHit(Vec3 direction, size_t i, const Terms &terms) const;

  // A sphere a little larger than each box: a ray whose line passes outside
  // it cannot meet the box, which a few products tell without the slab
  // test's divisions.
  struct BoxBound {
    Vec3 centre;
    double radiusSquared = 0.0;
    double farSquared = 0.0; // beyond this squared distance the bound is not used
  };

  double groundHalfSize_;
  double tileSize_;
  std::vector<Sphere> spheres_;
  std::vector<Box> boxes_;
  std::vector<BoxBound> boxBounds_;
  Vec3 towardSun_;
};

} // namespace fogrender
