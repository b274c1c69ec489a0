// scene.cpp - ray intersection and lighting of fogrender's small world.
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace fogrender {
namespace {

constexpr double kAmbient = 0.28;
constexpr double kSunlight = 0.72;
// Shadow rays start this far off the surface so that they do not meet it.
constexpr double kSurfaceOffset = 1e-6;
constexpr double kNearestHit = 1e-9;

const Vec3 kGroundLight{0.42, 0.56, 0.30};
const Vec3 kGroundDark{0.34, 0.47, 0.25};
const Vec3 kSkyHorizon{0.80, 0.86, 0.92};
const Vec3 kSkyZenith{0.30, 0.50, 0.82};

inline void sphereTerms(Vec3 origin, const Sphere &sphere, Vec3 &toOrigin, double &c) {
  toOrigin = origin - sphere.centre;
  c = dot(toOrigin, toOrigin) - sphere.radius * sphere.radius;
}

inline void boxTerms(Vec3 origin, const Box &box, double (&toLow)[3], double (&toHigh)[3]) {
  toLow[0] = box.low.x - origin.x;
  toLow[1] = box.low.y - origin.y;
  toLow[2] = box.low.z - origin.z;
  toHigh[0] = box.high.x - origin.x;
  toHigh[1] = box.high.y - origin.y;
  toHigh[2] = box.high.z - origin.z;
}

// The bound's radius is the box's half diagonal and this much more, far
// beyond the rounding of the products that test it, and it is used only for
// origins nearer than kBoundFarRadii of its radii, so that the rounding of
// their squared distance stays far below the margin.
constexpr double kBoundMargin = 1.01;
constexpr double kBoundFarRadii = 1e6;

inline void boundTerms(Vec3 origin, const Vec3 &centre, double radiusSquared, double farSquared,
                       Vec3 &toCentre, double &c) {
  toCentre = origin - centre;
  const double distanceSquared = dot(toCentre, toCentre);
  // A negative c (origins inside, far away, or not a number) never passes
  // clear.
  c = distanceSquared <= farSquared ? distanceSquared - radiusSquared : -1.0;
}

// Whether the ray's line passes outside the bound (the ray need not be of
// unit length).
inline bool passesClear(Vec3 direction, Vec3 toCentre, double c) {
  const double b = dot(toCentre, direction);
  return b * b < dot(direction, direction) * c;
}

// Whether the ground plane can be met at a distance above kNearestHit at
// all: only with the origin and the direction on opposite sides of it. Saves
// the division for rays that leave the plane.
inline bool towardGround(const Ray &ray) {
  return (ray.origin.z > 0.0 && ray.direction.z < 0.0) ||
         (ray.origin.z < 0.0 && ray.direction.z > 0.0);
}

inline std::optional<double> hitSphere(Vec3 direction, Vec3 toOrigin, double c) {
  const double b = dot(toOrigin, direction);
  const double discriminant = b * b - c;
  if (discriminant < 0.0) return std::nullopt;
  const double root = std::sqrt(discriminant);
  if (const double t = -b - root; t > kNearestHit) return t;
  if (const double t = -b + root; t > kNearestHit) return t;
  return std::nullopt;
}

// Slab test from the offsets of the box's faces from the ray's origin; also
// gives the axis of the face the ray enters by. An axis the ray runs
// parallel to leaves it outside when the origin lies outside its slab.
inline std::optional<std::pair<double, int>> hitBox(Vec3 rayDirection, const double (&toLow)[3],
                                                    const double (&toHigh)[3]) {
  const double direction[3] = {rayDirection.x, rayDirection.y, rayDirection.z};
  double enter = -std::numeric_limits<double>::infinity();
  double leave = std::numeric_limits<double>::infinity();
  int enterAxis = 0;
  int leaveAxis = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (direction[axis] == 0.0) {
      if (toLow[axis] > 0.0 || toHigh[axis] < 0.0) return std::nullopt;
      continue;
    }
    double t0 = toLow[axis] / direction[axis];
    double t1 = toHigh[axis] / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = axis;
    }
    if (t1 < leave) {
      leave = t1;
      leaveAxis = axis;
    }
    // Entering only moves later and leaving earlier, so a ray that misses
    // now misses whatever the other axes say.
    if (enter > leave) return std::nullopt;
  }
  if (enter > kNearestHit) return std::make_pair(enter, enterAxis);
  if (leave > kNearestHit) return std::make_pair(leave, leaveAxis);
  return std::nullopt;
}

Vec3 axisNormal(int axis, Vec3 direction) {
  Vec3 n{axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
  return dot(n, direction) > 0.0 ? -n : n;
}

} // namespace

Scene::Scene(double groundHalfSize, double tileSize, std::vector<Sphere> spheres,
             std::vector<Box> boxes, Vec3 towardSun)
    : groundHalfSize_(groundHalfSize),
      tileSize_(tileSize),
      spheres_(std::move(spheres)),
      boxes_(std::move(boxes)),
      towardSun_(normalized(towardSun)) {
  for (const Box &box : boxes_) {
    const Vec3 halfDiagonal = (box.high - box.low) * 0.5;
    const double radius = length(halfDiagonal) * kBoundMargin;
    boxBounds_.push_back({box.low + halfDiagonal, radius * radius,
                          (kBoundFarRadii * radius) * (kBoundFarRadii * radius)});
  }
}

Scene Scene::standard() {
  std::vector<Sphere> spheres = {
      {{-6.0, 8.0, 3.0}, 3.0, {0.78, 0.26, 0.20}},
      {{5.0, 16.0, 4.0}, 4.0, {0.25, 0.40, 0.80}},
      {{1.0, 2.0, 1.2}, 1.2, {0.88, 0.78, 0.30}},
  };
  std::vector<Box> boxes = {
      {{8.0, 2.0, 0.0}, {12.0, 6.0, 5.0}, {0.72, 0.72, 0.70}},
      {{-17.0, 22.0, 0.0}, {-11.0, 28.0, 10.0}, {0.62, 0.56, 0.50}},
  };
  return Scene(150.0, 4.0, std::move(spheres), std::move(boxes), {-0.45, -0.55, 0.70});
}

// The origin's terms of every test worked out as each test comes.
struct Scene::TermsAsNeeded {
  Vec3 origin;
  void sphere(const Scene &scene, size_t i, Vec3 &toOrigin, double &c) const {
    sphereTerms(origin, scene.spheres_[i], toOrigin, c);
  }
  void box(const Scene &scene, size_t i, double (&toLow)[3], double (&toHigh)[3]) const {
    boxTerms(origin, scene.boxes_[i], toLow, toHigh);
  }
  void bound(const Scene &scene, size_t i, Vec3 &toCentre, double &c) const {
    const BoxBound &bound = scene.boxBounds_[i];
    boundTerms(origin, bound.centre, bound.radiusSquared, bound.farSquared, toCentre, c);
  }
};

// The origin's terms worked out once for many rays.
struct Scene::StoredTerms {
  const Viewpoint &viewpoint;
  void sphere(const Scene &, size_t i, Vec3 &toOrigin, double &c) const {
    toOrigin = viewpoint.toCentre_[i];
    c = viewpoint.c_[i];
  }
  void box(const Scene &, size_t i, double (&toLow)[3], double (&toHigh)[3]) const {
    for (int axis = 0; axis < 3; ++axis) {
      toLow[axis] = viewpoint.toLow_[i][size_t(axis)];
      toHigh[axis] = viewpoint.toHigh_[i][size_t(axis)];
    }
  }
  void bound(const Scene &, size_t i, Vec3 &toCentre, double &c) const {
    toCentre = viewpoint.toBoundCentre_[i];
    c = viewpoint.boundC_[i];
  }
};

Scene::Viewpoint::Viewpoint(const Scene &scene, Vec3 origin) : origin_(origin) {
  for (const Sphere &sphere : scene.spheres_) {
    Vec3 toOrigin;
    double c = 0.0;
    sphereTerms(origin, sphere, toOrigin, c);
    toCentre_.push_back(toOrigin);
    c_.push_back(c);
  }
  for (const Box &box : scene.boxes_) {
    double toLow[3];
    double toHigh[3];
    boxTerms(origin, box, toLow, toHigh);
    toLow_.push_back({toLow[0], toLow[1], toLow[2]});
    toHigh_.push_back({toHigh[0], toHigh[1], toHigh[2]});
  }
  for (const BoxBound &bound : scene.boxBounds_) {
    Vec3 toCentre;
    double c = 0.0;
    boundTerms(origin, bound.centre, bound.radiusSquared, bound.farSquared, toCentre, c);
    toBoundCentre_.push_back(toCentre);
    boundC_.push_back(c);
  }
}

template <typename Terms>
std::optional<std::pair<double, int>> Scene::boxHit(Vec3 direction, size_t i,
                                                    const Terms &terms) const {
  Vec3 toCentre;
  double c = 0.0;
  terms.bound(*this, i, toCentre, c);
  if (passesClear(direction, toCentre, c)) return std::nullopt;
  double toLow[3];
  double toHigh[3];
  terms.box(*this, i, toLow, toHigh);
  return hitBox(direction, toLow, toHigh);
}

template <typename Terms>
std::optional<Hit> Scene::nearest(const Ray &ray, double maxDistance, const Terms &terms) const {
  std::optional<Hit> best;
  double bestDistance = maxDistance;

  if (towardGround(ray)) {
    const double t = -ray.origin.z / ray.direction.z;
    if (t > kNearestHit && t < bestDistance) {
      const Vec3 p = ray.origin + ray.direction * t;
      if (std::fabs(p.x) <= groundHalfSize_ && std::fabs(p.y) <= groundHalfSize_) {
        const bool light = (static_cast<long long>(std::floor(p.x / tileSize_)) +
                            static_cast<long long>(std::floor(p.y / tileSize_))) %
                               2 ==
                           0;
        bestDistance = t;
        best = Hit{t, p, ray.direction.z < 0.0 ? Vec3{0, 0, 1} : Vec3{0, 0, -1},
                   light ? kGroundLight : kGroundDark};
      }
    }
  }
  for (size_t i = 0; i < spheres_.size(); ++i) {
    Vec3 toOrigin;
    double c = 0.0;
    terms.sphere(*this, i, toOrigin, c);
    const std::optional<double> t = hitSphere(ray.direction, toOrigin, c);
    if (!t || *t >= bestDistance) continue;
    const Sphere &sphere = spheres_[i];
    const Vec3 p = ray.origin + ray.direction * *t;
    Vec3 n = normalized(p - sphere.centre);
    if (dot(n, ray.direction) > 0.0) n = -n;
    bestDistance = *t;
    best = Hit{*t, p, n, sphere.albedo};
  }
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const auto found = boxHit(ray.direction, i, terms);
    if (!found || found->first >= bestDistance) continue;
    bestDistance = found->first;
    best = Hit{found->first, ray.origin + ray.direction * found->first,
               axisNormal(found->second, ray.direction), boxes_[i].albedo};
  }
  return best;
}

bool Scene::blocked(const Ray &ray, double maxDistance) const {
  // The tests of nearest(), stopping at the first surface that would count.
  if (towardGround(ray)) {
    const double t = -ray.origin.z / ray.direction.z;
    if (t > kNearestHit && t < maxDistance) {
      const Vec3 p = ray.origin + ray.direction * t;
      if (std::fabs(p.x) <= groundHalfSize_ && std::fabs(p.y) <= groundHalfSize_) return true;
    }
  }
  for (const Sphere &sphere : spheres_) {
    Vec3 toOrigin;
    double c = 0.0;
    sphereTerms(ray.origin, sphere, toOrigin, c);
    const std::optional<double> t = hitSphere(ray.direction, toOrigin, c);
    if (t && !(*t >= maxDistance)) return true;
  }
  const TermsAsNeeded terms{ray.origin};
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const auto found = boxHit(ray.direction, i, terms);
    if (found && !(found->first >= maxDistance)) return true;
  }
  return false;
}

std::optional<Hit> Scene::intersect(const Viewpoint &viewpoint, const Vec3 &direction) const {
  return nearest(Ray{viewpoint.origin_, direction}, std::numeric_limits<double>::infinity(),
                 StoredTerms{viewpoint});
}

std::optional<Hit> Scene::intersect(const Ray &ray) const {
  return nearest(ray, std::numeric_limits<double>::infinity(), TermsAsNeeded{ray.origin});
}

Vec3 Scene::shade(const Hit &hit) const {
  double sun = std::max(0.0, dot(hit.normal, towardSun_));
  if (sun > 0.0) {
    const Ray shadow{hit.point + hit.normal * (kSurfaceOffset * (1.0 + length(hit.point))),
                     towardSun_};
    if (blocked(shadow, std::numeric_limits<double>::infinity())) sun = 0.0;
  }
  return hit.albedo * (kAmbient + kSunlight * sun);
}

Vec3 Scene::sky(Vec3 direction) const {
  const double up = std::sqrt(std::clamp(direction.z, 0.0, 1.0));
  return kSkyHorizon * (1.0 - up) + kSkyZenith * up;
}

} // namespace fogrender
