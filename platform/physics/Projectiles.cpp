// PhysicsWorld's projectiles: paintballs fly outside Bullet's step.
#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereQueries.h"

namespace pb {

// ---------------------------------------------------------------------------------------------
// Projectiles
//
// A paintball is a small sphere flying a straight (or, under gravity, a ballistic) line; in Bullet
// each one costs a bounds update and a pair search, a swept-sphere test through the broadphase,
// an integration and an island every step. Here it flies outside Bullet's step, as Bullet would
// move it:
//   - before the step, at the poses the step starts from, a projectile touching a body (distance
//     <= 0, full radius) is a contact, reported after the step like Bullet's, and the two trade
//     the impulse that stops the ball's motion into the other (restitution 0); kinematic and
//     static bodies take none;
//   - after the step, the ball's velocity takes gravity and it moves on, swept against what is
//     there now with the same smaller sphere (kCcdSweptShare of its radius) as Bullet's continuous
//     collision: it stops where that sphere first touches something it runs into by more than
//     Bullet's allowed penetration over the step (glancing touches pass, as in Bullet), a little
//     inside, so the next step sees a real contact.

void PhysicsWorld::Impl::gather_mover_bounds() {
  projectile_groups = 0;
  for (const Body* b : projectiles) projectile_groups |= b->group;
  mover_bounds.clear();
  for (Body* b : movers) {
    if (b->projectile) continue;
    MoverBounds& m = mover_bounds.emplace_back();
    m.body = b;
    m.lo = b->lo;
    m.hi = b->hi;
  }
}

namespace {

// The deepest point of a sphere query against a triangle mesh, from Bullet's narrow phase.
struct DeepestPoint final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* query = nullptr;
  bool found = false;
  btVector3 point{0, 0, 0}, normal{0, 1, 0};
  btScalar distance = BT_LARGE_FLOAT;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() >= distance) return 0;
    distance = cp.getDistance();
    found = true;
    // Bullet's normal points from body B toward body A.
    if (w0->getCollisionObject() == query) {
      point = cp.getPositionWorldOnB();
      normal = cp.m_normalWorldOnB;
    } else {
      point = cp.getPositionWorldOnA();
      normal = -cp.m_normalWorldOnB;
    }
    return 0;
  }
};

}  // namespace

bool PhysicsWorld::Impl::projectile_touch(Body& ball, Body& other, ProjectileTouch& out) {
  const btVector3 centre = ball.body->getWorldTransform().getOrigin();
  const btScalar radius = ball.ccd_radius;
  detail::SphereTouch touch;
  if (is_mesh_body(other)) {
    query_shape.setUnscaledRadius(radius);
    query_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    DeepestPoint cb;
    cb.query = &query_object;
    dynamics.contactPairTest(&query_object, other.body.get(), cb);
    if (!cb.found) return false;
    touch.point = cb.point;
    touch.normal = cb.normal;
    touch.separation = cb.distance;
  } else if (!detail::sphere_against(*other.body, centre, radius, touch)) {
    return false;
  }
  // Bullet keeps contact points a little apart too (its contact breaking threshold); its solver
  // then lets the pair close no faster than the gap in one step, without a reported contact.
  btScalar near = gContactBreakingThreshold;
  if (dispatcher.getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
    near = btMin(ball.shape->getContactBreakingThreshold(gContactBreakingThreshold),
                 other.shape->getContactBreakingThreshold(gContactBreakingThreshold));
  if (touch.separation > near) return false;
  out = {&ball, &other, touch.point, touch.normal, touch.separation};
  return true;
}

void PhysicsWorld::Impl::touch_projectiles(btScalar dt) {
  projectile_touches.clear();
  if (projectiles.empty()) return;
  gather_mover_bounds();
  gather_statics();
  for (std::size_t i = 0; i < projectiles.size(); ++i) {
    Body& ball = *projectiles[i];
    const btVector3 centre = ball.body->getWorldTransform().getOrigin();
    const btScalar radius = ball.ccd_radius;
    ProjectileTouch touch;
    const btScalar reach = radius + gContactBreakingThreshold;  // with room for near points
    const auto try_static = [&](const StaticEntry& e) {
      if (inside_grown(centre, e.lo, e.hi, reach) && bodies_meet(ball, *e.body) &&
          projectile_touch(ball, *e.body, touch))
        projectile_touches.push_back(touch);
    };
    if (reach <= StaticGrid::kMargin) {
      grid.walk(centre, btVector3(0, 0, 0), try_static, [] { return btScalar(2); });
    } else {
      for (const StaticEntry& e : static_entries) try_static(e);
    }
    for (const MoverBounds& m : mover_bounds)
      if (inside_grown(centre, m.lo, m.hi, reach) && bodies_meet(ball, *m.body) &&
          projectile_touch(ball, *m.body, touch))
        projectile_touches.push_back(touch);
    if (ball.mask & projectile_groups)
      for (std::size_t j = i + 1; j < projectiles.size(); ++j)
        if (bodies_meet(ball, *projectiles[j]) && projectile_touch(ball, *projectiles[j], touch))
          projectile_touches.push_back(touch);
  }
  // The impulse Bullet's solver would give each pair, in short: the ball's motion into the other
  // stopped (restitution 0), or for a pair still apart slowed to close no more than the gap in one
  // step, with friction against the sliding; kinematic and static bodies take none.
  for (const ProjectileTouch& t : projectile_touches) {
    btRigidBody& a = *t.ball->body;
    btRigidBody& b = *t.other->body;
    const bool other_moves = t.other->motion == Motion::Dynamic;
    const btScalar inv_a = a.getInvMass();
    const btScalar inv_b = other_moves ? b.getInvMass() : btScalar(0);
    if (!(inv_a + inv_b > 0)) continue;
    const btVector3 other_velocity =
        t.other->projectile || t.other->motion == Motion::Static ? b.getLinearVelocity()
                                                                 : b.getVelocityInLocalPoint(t.point - b.getCenterOfMassPosition());
    const btVector3 relative = a.getLinearVelocity() - other_velocity;
    const btScalar closing = relative.dot(t.normal);
    const btScalar allowed = t.separation > 0 ? -t.separation / dt : btScalar(0);
    if (closing >= allowed) continue;
    const btScalar normal_impulse = (allowed - closing) / (inv_a + inv_b);
    btVector3 impulse = t.normal * normal_impulse;
    const btVector3 sliding = relative - t.normal * closing;
    const btScalar slide = sliding.length();
    if (slide > SIMD_EPSILON) {
      const btScalar friction = a.getFriction() * b.getFriction();
      impulse -= sliding / slide * btMin(slide / (inv_a + inv_b), friction * normal_impulse);
    }
    a.setLinearVelocity(a.getLinearVelocity() + impulse * inv_a);
    if (!other_moves) continue;
    if (t.other->projectile)
      b.setLinearVelocity(b.getLinearVelocity() - impulse * inv_b);
    else {
      Impl::wake(*t.other);
      b.applyImpulse(-impulse, t.point - b.getCenterOfMassPosition());
    }
  }
}

void PhysicsWorld::Impl::sweep_projectile(const Body& ball, const Body& other, const btVector3& from,
                                          const btVector3& delta, btScalar radius, btScalar& best_t) {
  if (&ball == &other || !bodies_meet(ball, other)) return;
  // As Bullet's continuous collision: a touch where the step runs less than this far into the
  // surface is let pass (the next step's contact test still sees a real touch).
  const btScalar min_approach = dynamics.getDispatchInfo().m_allowedCcdPenetration;
  btScalar t = 1;
  if (is_mesh_body(other)) {
    sweep_shape.setUnscaledRadius(radius);
    btCollisionWorld::ClosestConvexResultCallback cb(from, from + delta);
    btCollisionWorld::objectQuerySingle(&sweep_shape, btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), from + delta),
                                        other.body.get(), other.body->getCollisionShape(),
                                        other.body->getWorldTransform(), cb, 0);
    if (!cb.hasHit() || cb.m_hitNormalWorld.dot(delta) >= -min_approach) return;
    t = cb.m_closestHitFraction;
  } else {
    btVector3 normal;
    if (!detail::sphere_sweep(*other.body, from, delta, radius, min_approach, t, normal)) return;
  }
  best_t = std::min(best_t, t);
}

void PhysicsWorld::Impl::fly_projectiles(btScalar dt) {
  if (projectiles.empty()) return;
  gather_mover_bounds();
  for (Body* p : projectiles) {
    Body& ball = *p;
    btRigidBody& rb = *ball.body;
    const btVector3 velocity = rb.getLinearVelocity() + rb.getGravity() * dt;
    rb.setLinearVelocity(velocity);
    btTransform pose = rb.getWorldTransform();
    const btVector3 from = pose.getOrigin();
    const btVector3 delta = velocity * dt;
    btScalar best_t = 1;
    const btScalar threshold = kCcdThresholdShare * ball.ccd_radius;
    if (delta.length2() > threshold * threshold) {
      const btScalar swept = kCcdSweptShare * ball.ccd_radius;
      const btVector3 grow(swept, swept, swept);
      const Segment segment(from, delta);
      // The bounds of the whole sweep, grown: bounds apart from them cannot meet the segment, and
      // telling so is cheaper than the segment's own test.
      btVector3 reach_lo = from, reach_hi = from;
      reach_lo.setMin(from + delta);
      reach_hi.setMax(from + delta);
      reach_lo -= grow;
      reach_hi += grow;
      const auto near = [&](const btVector3& lo, const btVector3& hi) {
        return TestAabbAgainstAabb2(reach_lo, reach_hi, lo, hi) && segment.meets(lo - grow, hi + grow);
      };
      const auto try_static = [&](const StaticEntry& e) {
        if (near(e.lo, e.hi)) sweep_projectile(ball, *e.body, from, delta, swept, best_t);
      };
      if (swept <= StaticGrid::kMargin) {
        grid.walk(from, delta, try_static, [&] { return best_t; });
      } else {
        for (const StaticEntry& e : static_entries) try_static(e);
      }
      for (const MoverBounds& m : mover_bounds)
        if (near(m.lo, m.hi)) sweep_projectile(ball, *m.body, from, delta, swept, best_t);
      if (ball.mask & projectile_groups)
        for (Body* other : projectiles)
          if (other != p && bodies_meet(ball, *other)) sweep_projectile(ball, *other, from, delta, swept, best_t);
    }
    pose.setOrigin(from + delta * best_t);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
  }
}

void PhysicsWorld::Impl::add_projectile_event(const ProjectileTouch& t) {
  Body& ball = *t.ball;
  Body& other = *t.other;
  const btVector3 ball_velocity = ball.body->getLinearVelocity();
  const btVector3 other_velocity = other.body->getLinearVelocity();
  Contact to_ball, to_other;
  to_ball.other = &other.collider->object();
  to_ball.other_collider = other.collider;
  to_ball.relative_velocity = to_glm(other_velocity - ball_velocity);
  to_ball.point_count = 1;
  to_ball.points[0] = {to_glm(t.point), to_glm(t.normal), t.separation};
  to_other.other = &ball.collider->object();
  to_other.other_collider = ball.collider;
  to_other.relative_velocity = to_glm(ball_velocity - other_velocity);
  to_other.point_count = 1;
  const btVector3 on_ball = ball.body->getWorldTransform().getOrigin() - t.normal * ball.ccd_radius;
  to_other.points[0] = {to_glm(on_ball), to_glm(-t.normal), t.separation};
  // The lower serial is told first.
  const bool ball_first = ball.serial < other.serial;
  ContactEvent& e = events.emplace_back();
  e.a = ball_first ? ball.collider : other.collider;
  e.b = ball_first ? other.collider : ball.collider;
  e.object_a = e.a->object().id();
  e.object_b = e.b->object().id();
  e.generation_a = e.a->body_->generation;
  e.generation_b = e.b->body_->generation;
  e.contact_a = ball_first ? to_ball : to_other;
  e.contact_b = ball_first ? to_other : to_ball;
}

}  // namespace pb
