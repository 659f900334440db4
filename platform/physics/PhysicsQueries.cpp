// PhysicsWorld's queries: sphere overlaps and rays, answered from the live bodies' own shapes.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/geometric.hpp>

#include "platform/physics/PhysicsWorldImpl.h"

namespace pb {

namespace {

// True when `point` (world) lies inside or on the collision object's convex shape.
bool shape_contains(const btCollisionObject& o, const btVector3& point) {
  const btVector3 local = o.getWorldTransform().invXform(point);
  const btCollisionShape* s = o.getCollisionShape();
  constexpr btScalar eps = 1e-4f;
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      return btFabs(local.x()) <= h.x() + eps && btFabs(local.y()) <= h.y() + eps &&
             btFabs(local.z()) <= h.z() + eps;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return local.length() <= static_cast<const btSphereShape*>(s)->getRadius() + eps;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const btScalar y = btClamped(local.y(), -c->getHalfHeight(), c->getHalfHeight());
      return (local - btVector3(0, y, 0)).length() <= c->getRadius() + eps;
    }
    default:
      return false;  // triangle meshes have no inside
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* query = nullptr;
  std::span<Collider*> results;
  int count = 0;
  std::uint32_t mask = kAllLayers;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return count < static_cast<int>(results.size()) &&
           (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0.0f || count >= static_cast<int>(results.size())) return 0;
    const btCollisionObject* other =
        w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = collider_of(other);
    for (int i = 0; i < count; ++i)
      if (results[static_cast<std::size_t>(i)] == c) return 0;
    results[static_cast<std::size_t>(count++)] = c;
    return 0;
  }
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
  btVector3 from;
  std::uint32_t mask = kAllLayers;
  btVector3 normal{0, 1, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    if (shape_contains(*r.m_collisionObject, from)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normal_in_world ? r.m_hitNormalLocal
                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

void PhysicsWorld::set_layers_collide(int a, int b, bool collide) {
  Impl& m = *impl_;
  const auto ia = static_cast<std::size_t>(a & 31), ib = static_cast<std::size_t>(b & 31);
  if (collide) {
    m.layer_masks[ia] |= layer_bit(b);
    m.layer_masks[ib] |= layer_bit(a);
  } else {
    m.layer_masks[ia] &= ~layer_bit(b);
    m.layer_masks[ib] &= ~layer_bit(a);
  }
  for (Body* body : m.live) {
    body->mask = m.layer_masks[static_cast<std::size_t>(body->collider->object().layer() & 31)];
    if (btBroadphaseProxy* proxy = body->body->getBroadphaseHandle())
      proxy->m_collisionFilterMask = static_cast<int>(body->mask);
  }
}

namespace {

bool layer_in(const Body& b, std::uint32_t mask) { return (b.group & mask) != 0; }

// Whether the sphere (world centre, radius) overlaps or touches the body's convex shape.
bool sphere_touches(const Body& b, const btVector3& center, btScalar radius) {
  const btCollisionObject& o = *b.body;
  const btCollisionShape* s = o.getCollisionShape();
  const btVector3 local = o.getWorldTransform().invXform(center);
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      const btVector3 nearest(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                              btClamped(local.z(), -h.z(), h.z()));
      return (local - nearest).length2() <= radius * radius;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = radius + static_cast<const btSphereShape*>(s)->getRadius();
      return local.length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const btScalar y = btClamped(local.y(), -c->getHalfHeight(), c->getHalfHeight());
      const btScalar r = radius + c->getRadius();
      return (local - btVector3(0, y, 0)).length2() <= r * r;
    }
    default:
      return false;
  }
}

// Entry of the segment origin + t * delta (t in [0, 1], local frame) into a sphere at `center`.
bool segment_sphere(const btVector3& origin, const btVector3& delta, const btVector3& center,
                    btScalar radius, btScalar& t, btVector3& normal) {
  const btVector3 o = origin - center;
  const btScalar a = delta.length2();
  const btScalar b = o.dot(delta);
  const btScalar c = o.length2() - radius * radius;
  const btScalar disc = b * b - a * c;
  if (!(a > 0) || disc < 0) return false;
  const btScalar hit = (-b - btSqrt(disc)) / a;
  if (hit < 0 || hit > 1) return false;
  t = hit;
  normal = o + delta * hit;
  return true;
}

// Where the segment from `from` to `to` (world) first enters the body's convex shape, as a share
// of the segment, with the outward surface normal (world). The caller has made sure `from` is
// outside the shape.
bool segment_enters(const Body& b, const btVector3& from, const btVector3& to, btScalar& t,
                    btVector3& normal) {
  const btCollisionObject& obj = *b.body;
  const btTransform& x = obj.getWorldTransform();
  const btCollisionShape* s = obj.getCollisionShape();
  const btVector3 o = x.invXform(from);
  const btVector3 d = x.invXform(to) - o;
  btVector3 n(0, 1, 0);
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      btScalar enter = 0, leave = 1;
      int axis = -1;
      for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < SIMD_EPSILON) {
          if (o[i] < -h[i] || o[i] > h[i]) return false;
          continue;
        }
        btScalar t0 = (-h[i] - o[i]) / d[i];
        btScalar t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
          enter = t0;
          axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
      }
      if (axis < 0) return false;  // starts inside
      n = btVector3(0, 0, 0);
      n[axis] = d[axis] > 0 ? -1 : 1;
      t = enter;
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      if (!segment_sphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(s)->getRadius(), t, n))
        return false;
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      // The first entry into the union of the side of the cylinder and the two end spheres.
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const btScalar r = c->getRadius();
      const btScalar hh = c->getHalfHeight();
      bool found = false;
      const btScalar a = d.x() * d.x() + d.z() * d.z();
      if (a > SIMD_EPSILON) {
        const btScalar bq = o.x() * d.x() + o.z() * d.z();
        const btScalar cq = o.x() * o.x() + o.z() * o.z() - r * r;
        const btScalar disc = bq * bq - a * cq;
        if (disc >= 0) {
          const btScalar hit = (-bq - btSqrt(disc)) / a;
          const btScalar y = o.y() + d.y() * hit;
          if (hit >= 0 && hit <= 1 && y >= -hh && y <= hh) {
            t = hit;
            n = btVector3(o.x() + d.x() * hit, 0, o.z() + d.z() * hit);
            found = true;
          }
        }
      }
      for (const btScalar end : {hh, -hh}) {
        btScalar te = 0;
        btVector3 ne;
        if (segment_sphere(o, d, btVector3(0, end, 0), r, te, ne) && (!found || te < t)) {
          t = te;
          n = ne;
          found = true;
        }
      }
      if (!found) return false;
      break;
    }
    default:
      return false;
  }
  normal = x.getBasis() * n;
  return true;
}


}  // namespace

int PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, std::span<Collider*> results,
                                 std::uint32_t layer_mask) {
  if (results.empty() || !(radius > 0.0f)) return 0;
  Impl& m = *impl_;
  const btVector3 c = to_bt(center);
  std::vector<Body*>& found = m.overlap_scratch;
  found.clear();
  const auto consider = [&](Body* b) {
    if (!layer_in(*b, layer_mask)) return;
    if (is_mesh_body(*b)) {
      m.query_shape.setUnscaledRadius(radius);
      m.query_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
      Collider* one = nullptr;
      OverlapCallback cb;
      cb.query = &m.query_object;
      cb.results = std::span<Collider*>(&one, 1);
      cb.mask = layer_mask;
      m.dynamics.contactPairTest(&m.query_object, b->body.get(), cb);
      if (cb.count) found.push_back(b);
    } else if (sphere_touches(*b, c, radius)) {
      found.push_back(b);
    }
  };
  m.gather_statics();
  if ((m.static_groups & layer_mask) == 0) {
    // No static body on these layers (a search for combatants).
  } else if (radius <= StaticGrid::kMargin) {
    // A small sphere: the static bodies listed in the grid cell of its centre.
    m.grid.walk(
        c, btVector3(0, 0, 0),
        [&](const StaticEntry& e) {
          if (inside_grown(c, e.lo, e.hi, radius)) consider(e.body);
        },
        [] { return btScalar(2); });
  } else {
    for (Body* b : m.statics) consider(b);
  }
  for (Body* b : m.movers) consider(b);
  // Reported in the order the colliders joined the world.
  std::sort(found.begin(), found.end(), [](const Body* x, const Body* y) { return x->serial < y->serial; });
  const std::size_t n = std::min(found.size(), results.size());
  for (std::size_t i = 0; i < n; ++i) results[i] = found[i]->collider;
  return static_cast<int>(n);
}

namespace {

// One ray's search: the bodies offered to it are tested exactly, and the nearest hit is kept
// (between hits at the same distance, the collider that joined the world first).
struct RayQuery {
  btVector3 from, to, delta;
  Segment segment;
  std::uint32_t mask;
  const Body* best = nullptr;
  btScalar best_t = 2;
  btVector3 best_normal{0, 1, 0};

  btVector3 reach_lo, reach_hi;  // the ray's own bounds: a cheap first test before the segment's

  RayQuery(const btVector3& origin, const btVector3& end, std::uint32_t layer_mask)
      : from(origin), to(end), delta(end - origin), segment(origin, end - origin), mask(layer_mask),
        reach_lo(origin), reach_hi(origin) {
    reach_lo.setMin(end);
    reach_hi.setMax(end);
  }

  bool meets(const btVector3& lo, const btVector3& hi) const {
    return TestAabbAgainstAabb2(reach_lo, reach_hi, lo, hi) && segment.meets(lo, hi);
  }
  // A moving body, its layer already checked.
  void offer_mover(const Body* b) {
    btVector3 lo, hi;
    mover_bounds(*b, lo, hi);
    if (meets(lo, hi)) consider(b);
  }
  // The bounds of a moving body as queries see it.
  static void mover_bounds(const Body& b, btVector3& lo, btVector3& hi) {
    if (b.projectile) {  // out of Bullet's broadphase
      const btVector3 c = b.body->getWorldTransform().getOrigin();
      const btVector3 r(b.ccd_radius, b.ccd_radius, b.ccd_radius);
      lo = c - r;
      hi = c + r;
      return;
    }
    lo = b.lo;
    hi = b.hi;
  }
  void offer_static(const StaticEntry& e) {
    if ((e.group & mask) != 0 && meets(e.lo, e.hi)) consider(e.body);
  }

  // `b` passed the layer and bounds tests.
  void consider(const Body* b) {
    btScalar t = 0;
    btVector3 normal;
    if (is_mesh_body(*b)) {
      RayCallback cb;
      cb.from = from;
      cb.mask = mask;
      cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), b->body.get(),
                                      b->body->getCollisionShape(), b->body->getWorldTransform(), cb);
      if (!cb.hasHit()) return;
      t = cb.m_closestHitFraction;
      normal = cb.normal;
    } else {
      if (shape_contains(*b->body, from)) return;  // rays leave the shapes they start in unseen
      if (!segment_enters(*b, from, to, t, normal)) return;
    }
    if (t < best_t || (t == best_t && b->serial < best->serial)) {
      best = b;
      best_t = t;
      best_normal = normal;
    }
  }

  bool answer(glm::vec3 origin, glm::vec3 unit, float max_distance, RaycastHit& hit) const {
    if (!best) return false;
    hit.collider = best->collider;
    hit.distance = best_t * max_distance;
    hit.point = origin + unit * hit.distance;
    hit.normal = glm::normalize(to_glm(best_normal));
    return true;
  }
};

}  // namespace

bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                           RaycastHit& hit, std::uint32_t layer_mask) {
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(max_distance > 0.0f)) return false;
  Impl& m = *impl_;
  RayQuery ray(to_bt(origin), to_bt(origin + direction / length * max_distance), layer_mask);
  // Moving bodies first, so the walk over the static ones can stop at the nearest of their hits.
  for (const Body* b : m.movers)
    if (layer_in(*b, layer_mask)) ray.offer_mover(b);
  m.gather_statics();
  m.grid.walk(
      ray.from, ray.delta, [&](const StaticEntry& e) { ray.offer_static(e); },
      [&] { return ray.best_t; });
  return ray.answer(origin, direction / length, max_distance, hit);
}

void PhysicsWorld::raycast_parallel(std::span<const glm::vec3> origins, glm::vec3 direction,
                                    float max_distance, std::span<RaycastHit> hits,
                                    std::span<bool> found, std::uint32_t layer_mask) {
  const std::size_t n = std::min({origins.size(), hits.size(), found.size()});
  if (n == 0) return;
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), false);
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(max_distance > 0.0f)) return;
  float spread = 0.0f;
  for (std::size_t i = 1; i < n; ++i) spread = std::max(spread, glm::distance(origins[i], origins[0]));
  if (!(spread <= StaticGrid::kMargin)) {  // too far apart to share one walk of the grid
    for (std::size_t i = 0; i < n; ++i) found[i] = raycast(origins[i], direction, max_distance, hits[i], layer_mask);
    return;
  }
  Impl& m = *impl_;
  const glm::vec3 unit = direction / length;
  // The bodies near the first ray: the grid lists each static body in every cell within its
  // margin, so the walk along the first ray meets every one a ray this close to it can hit; the
  // moving ones are few, tried against the first ray with their bounds grown by the spread.
  m.gather_statics();
  std::vector<const StaticEntry*>& near = m.ray_scratch;
  near.clear();
  const btVector3 from0 = to_bt(origins[0]);
  const btVector3 delta0 = to_bt(origins[0] + unit * max_distance) - from0;
  const btVector3 grow(spread, spread, spread);
  const Segment first(from0, delta0);
  m.grid.walk(
      from0, delta0,
      [&](const StaticEntry& e) {
        if ((e.group & layer_mask) != 0 && first.meets(e.lo - grow, e.hi + grow)) near.push_back(&e);
      },
      [] { return btScalar(2); });
  std::vector<const Body*>& movers_near = m.ray_movers_scratch;
  movers_near.clear();
  for (const Body* b : m.movers) {
    if (!layer_in(*b, layer_mask)) continue;
    btVector3 lo, hi;
    RayQuery::mover_bounds(*b, lo, hi);
    if (first.meets(lo - grow, hi + grow)) movers_near.push_back(b);
  }
  for (std::size_t i = 0; i < n; ++i) {
    RayQuery ray(to_bt(origins[i]), to_bt(origins[i] + unit * max_distance), layer_mask);
    for (const Body* b : movers_near) ray.offer_mover(b);
    for (const StaticEntry* e : near) ray.offer_static(*e);
    found[i] = ray.answer(origins[i], unit, max_distance, hits[i]);
  }
}

}  // namespace pb
