#include "platform/physics/SphereQueries.h"

#include <cmath>

namespace pb::detail {

namespace {

// The point `p` (the shape's own frame) against a box of half extents `h` rounded by `margin`.
void point_box(const btVector3& p, const btVector3& h, btScalar margin, btVector3& on, btVector3& n,
               btScalar& distance) {
  const btVector3 inner(btMax(h.x() - margin, btScalar(0)), btMax(h.y() - margin, btScalar(0)),
                        btMax(h.z() - margin, btScalar(0)));
  const btVector3 q(btClamped(p.x(), -inner.x(), inner.x()), btClamped(p.y(), -inner.y(), inner.y()),
                    btClamped(p.z(), -inner.z(), inner.z()));
  const btVector3 d = p - q;
  const btScalar len2 = d.length2();
  if (len2 > SIMD_EPSILON * SIMD_EPSILON) {
    const btScalar len = btSqrt(len2);
    n = d / len;
    on = q + n * margin;
    distance = len - margin;
    return;
  }
  // Inside the inner box: out through the nearest face.
  int axis = 0;
  btScalar depth = inner.x() - btFabs(p.x());
  for (int i = 1; i < 3; ++i) {
    const btScalar di = inner[i] - btFabs(p[i]);
    if (di < depth) {
      depth = di;
      axis = i;
    }
  }
  const btScalar sign = p[axis] >= 0 ? btScalar(1) : btScalar(-1);
  n = btVector3(0, 0, 0);
  n[axis] = sign;
  on = p;
  on[axis] = sign * (inner[axis] + margin);
  distance = -depth - margin;
}

// The point `p` against a segment from (0, -half, 0) to (0, half, 0) grown by `radius`.
void point_capsule(const btVector3& p, btScalar half, btScalar radius, btVector3& on, btVector3& n,
                   btScalar& distance) {
  const btVector3 q(0, btClamped(p.y(), -half, half), 0);
  const btVector3 d = p - q;
  const btScalar len = d.length();
  n = len > SIMD_EPSILON ? d / len : btVector3(1, 0, 0);
  on = q + n * radius;
  distance = len - radius;
}

// The signed distance from `p` (world) to the shape's surface, with the nearest surface point and
// the outward normal there (world).
bool point_shape(const btCollisionObject& object, const btVector3& p, btVector3& on, btVector3& n,
                 btScalar& distance) {
  const btTransform& x = object.getWorldTransform();
  const btCollisionShape* s = object.getCollisionShape();
  const btVector3 local = x.invXform(p);
  btVector3 on_local, n_local;
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto* box = static_cast<const btBoxShape*>(s);
      point_box(local, box->getHalfExtentsWithMargin(), box->getMargin(), on_local, n_local, distance);
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      point_capsule(local, 0, static_cast<const btSphereShape*>(s)->getRadius(), on_local, n_local, distance);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(s);
      if (c->getUpAxis() != 1) return false;
      point_capsule(local, c->getHalfHeight(), c->getRadius(), on_local, n_local, distance);
      break;
    }
    default:
      return false;
  }
  on = x(on_local);
  n = x.getBasis() * n_local;
  return true;
}

}  // namespace

bool sphere_against(const btCollisionObject& object, const btVector3& centre, btScalar radius,
                    SphereTouch& out) {
  btScalar distance = 0;
  if (!point_shape(object, centre, out.point, out.normal, distance)) return false;
  out.separation = distance - radius;
  return true;
}

bool sphere_sweep(const btCollisionObject& object, const btVector3& from, const btVector3& delta,
                  btScalar radius, btScalar min_approach, btScalar& t, btVector3& normal) {
  const btScalar length = delta.length();
  if (!(length > SIMD_EPSILON)) return false;
  // Conservative advancement: the distance to a convex shape shrinks at most as fast as the sphere
  // moves, so stepping by the gap never steps past the first touch. Head-on it lands in one step.
  constexpr btScalar kTouching = 1e-4f;
  constexpr int kMaxSteps = 48;
  btScalar at = 0;
  for (int i = 0; i < kMaxSteps; ++i) {
    btVector3 on, n;
    btScalar distance = 0;
    if (!point_shape(object, from + delta * at, on, n, distance)) return false;
    const btScalar gap = distance - radius;
    if (gap <= kTouching) {
      if (n.dot(delta) >= -btMax(min_approach, btScalar(0))) return false;  // glancing, leaving or along
      t = at;
      normal = n;
      return true;
    }
    at += gap / length;
    if (at > 1) return false;
  }
  return false;  // grazing: it keeps its distance over this step
}

}  // namespace pb::detail
