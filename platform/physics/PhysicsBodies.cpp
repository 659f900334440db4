// PhysicsWorld's bodies: made from a collider, moved between motions, brought into play and out.
#include <algorithm>
#include <memory>

#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace pb {

namespace {

// Multiplies local scales component by component up the parent chain, without regard to rotation.
// The absolute value keeps a mirrored object's extents positive: a child scaled (-3, 1, 1) under a
// parent scaled (2, 1, 1) gives (6, 1, 1).
glm::vec3 world_scale(const Transform& t) {
  glm::vec3 s = t.local_scale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->local_scale();
  return glm::abs(s);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::build(Collider& c, PhysicsWorld& owner) {
  Object& object = c.object();
  const glm::vec3 scale = world_scale(object.transform());
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btCollisionShape> shape;
  float ccd_radius = 0.0f;

  switch (c.shape()) {
    case Collider::Shape::Box: {
      const glm::vec3 half = 0.5f * static_cast<BoxCollider&>(c).size() * scale;
      auto box = std::make_unique<btBoxShape>(to_bt(half));
      // The smallest half extent stands in as the radius for continuous detection: a wall of size
      // (2, 1, 0.2) at scale 1 has halves (1, 0.5, 0.1), so the radius is 0.1 and the margin at
      // most 0.05.
      ccd_radius = std::min({half.x, half.y, half.z});
      // Thin boxes (walls) need a margin below their half thickness.
      box->setMargin(std::min(kDefaultMargin, 0.5f * ccd_radius));
      shape = std::move(box);
      break;
    }
    case Collider::Shape::Sphere: {
      ccd_radius = static_cast<SphereCollider&>(c).radius() * std::max({scale.x, scale.y, scale.z});
      shape = std::make_unique<btSphereShape>(ccd_radius);
      break;
    }
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<CapsuleCollider&>(c);
      ccd_radius = cap.radius() * std::max(scale.x, scale.z);
      // Y scale stretches only the height, while the radius follows the larger of X and Z. Radius
      // 0.5 and height 2 at scale 1 leave a cylinder of 1; height 0.8 would give -0.2 and is
      // clamped to 0, which is a sphere.
      const float cylinder = std::max(0.0f, cap.height() * scale.y - 2.0f * ccd_radius);
      shape = std::make_unique<btCapsuleShape>(ccd_radius, cylinder);
      break;
    }
    case Collider::Shape::Mesh: {
      auto& m = static_cast<MeshCollider&>(c);
      const auto& idx = m.indices();
      const bool in_range = std::all_of(idx.begin(), idx.end(),
                                        [&](std::uint32_t i) { return i < m.vertices().size(); });
      // Rejecting here, before a Body is allocated, leaves the collider without one. Passing also
      // proves there is at least one vertex, which taking the address of vertices()[0] below
      // relies on.
      if (idx.empty() || idx.size() % 3 != 0 || !in_range) {
        log::error("MeshCollider on '" + object.name() +
                   "': indices must be whole triangles of existing vertices; no collider made");
        return;
      }
      // Bullet keeps pointers into the collider's own vectors rather than copying them, so those
      // vectors must stay unchanged in memory while the shape exists. The shape in turn points at
      // this array, which is why the Body keeps both.
      mesh = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(idx.size() / 3), reinterpret_cast<int*>(const_cast<std::uint32_t*>(idx.data())),
          static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(m.vertices().size()),
          const_cast<btScalar*>(&m.vertices()[0].x), static_cast<int>(sizeof(glm::vec3)));
      auto tri = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      tri->setLocalScaling(to_bt(scale));
      shape = std::move(tri);
      break;
    }
  }

  auto* b = new Body;
  b->collider = &c;
  b->physics = &owner;
  b->rigidbody = c.shape() == Collider::Shape::Mesh ? nullptr : object.get<Rigidbody>();
  b->motion = b->rigidbody ? Motion::Dynamic : Motion::Static;
  // Bullet places a body by the centre of its shape, so the scaled centre is kept here and
  // teleport adds it, rotated, to the object's position.
  b->offset = c.center() * scale;
  b->ccd_radius = ccd_radius;
  // Serials grow in build order. Overlap results are sorted by them, and rays use them to settle
  // hits at equal distance.
  b->serial = next_serial++;
  b->mesh = std::move(mesh);
  b->shape = std::move(shape);

  // Moving bodies join the world as dynamic ones, so Bullet keeps them in its list of moving
  // bodies; apply_motion then makes them kinematic if asked.
  const float mass = b->rigidbody ? b->rigidbody->mass() : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (mass > 0.0f) b->shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape.get(), inertia);
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(&c);
  // Without this flag Bullet would overwrite the body's gravity with the world's when it is added,
  // undoing the use_gravity choice made in apply_motion.
  b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b->body->setSleepingThresholds(kRestingSpeed, kRestingSpin);
  if (b->motion != Motion::Static) b->body->forceActivationState(DISABLE_SIMULATION);

  // The body remembers its slot so that destroy can remove it without a search.
  b->index = static_cast<std::uint32_t>(bodies.size());
  bodies.push_back(b);
  c.body_ = b;
  c.physics_ = &owner;
  if (b->rigidbody) b->rigidbody->body_ = b;
  apply_motion(*b);
}

// Takes the body out of play first, then out of Bullet, and only then frees it. The last entry of
// `bodies` fills the gap: removing A from [A, B, C] leaves [C, B] with C's index set to 0. The
// collider and Rigidbody pointers are cleared so neither refers to freed memory.
void PhysicsWorld::Impl::destroy(Body& b) {
  if (b.live) park(b);
  statics_dirty = true;
  leave_bullet(b);
  Body* last = bodies.back();
  bodies[b.index] = last;
  last->index = b.index;
  bodies.pop_back();
  b.collider->body_ = nullptr;
  b.collider->physics_ = nullptr;
  if (b.rigidbody) b.rigidbody->body_ = nullptr;
  delete &b;
}

// Brings the body in line with its Rigidbody's current settings; static bodies are left alone. It
// also works on a body that is not live, which is then neither woken nor made a projectile.
void PhysicsWorld::Impl::apply_motion(Body& b) {
  if (b.motion == Motion::Static || !b.rigidbody) return;
  const Motion was = b.motion;
  const Rigidbody& r = *b.rigidbody;
  btRigidBody& rb = *b.body;
  const int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                               btCollisionObject::CF_KINEMATIC_OBJECT);
  if (r.is_kinematic()) {
    b.motion = Motion::Kinematic;
    rb.setMassProps(0.0f, btVector3(0, 0, 0));
    // Must follow setMassProps: a mass of zero makes Bullet set the static flag, and writing the
    // flags saved earlier clears it again.
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.motion = Motion::Dynamic;
    btVector3 inertia(0, 0, 0);
    b.shape->calculateLocalInertia(r.mass(), inertia);
    rb.setMassProps(r.mass(), inertia);
    rb.setCollisionFlags(flags);
    rb.updateInertiaTensor();
    // Bullet turns this acceleration into a force using the body's mass, so the mass has to be set
    // first.
    rb.setGravity(r.use_gravity() ? to_bt(gravity) : btVector3(0, 0, 0));
  }
  if (r.is_continuous() && b.ccd_radius > 0.0f) {
    rb.setCcdMotionThreshold(kCcdThresholdShare * b.ccd_radius);
    rb.setCcdSweptSphereRadius(kCcdSweptShare * b.ccd_radius);
  } else {
    // A threshold of zero turns Bullet's continuous detection off for this body.
    rb.setCcdMotionThreshold(0.0f);
    rb.setCcdSweptSphereRadius(0.0f);
  }
  // Comes after the motion is settled, because wants_projectile reads it.
  set_projectile(b, wants_projectile(b));
  if (b.live) wake(b);
  if (was == Motion::Kinematic && b.motion == Motion::Dynamic && b.in_bullet) {
    // The broadphase made no pairs for it while it was kinematic: joining afresh finds them.
    leave_bullet(b);
    enter_bullet(b);
  }
}

bool PhysicsWorld::Impl::wants_projectile(const Body& b) {
  return b.live && b.motion == Motion::Dynamic && b.rigidbody && b.rigidbody->is_continuous() &&
         b.collider->shape() == Collider::Shape::Sphere && b.ccd_radius > 0.0f;
}

void PhysicsWorld::Impl::set_projectile(Body& b, bool on) {
  // Repeated calls change nothing, so a body cannot be listed twice in `projectiles`.
  if (b.projectile == on) return;
  btRigidBody& rb = *b.body;
  if (on) {
    b.projectile = true;
    b.projectile_index = static_cast<std::uint32_t>(projectiles.size());
    projectiles.push_back(&b);
    // Out of Bullet's step; its pose and velocity stay on its Bullet body.
    leave_bullet(b);
    rb.forceActivationState(DISABLE_SIMULATION);
    return;
  }
  Body* last = projectiles.back();
  projectiles[b.projectile_index] = last;
  last->projectile_index = b.projectile_index;
  projectiles.pop_back();
  b.projectile = false;
  // A body being parked arrives here with `live` cleared and is only taken off the list.
  if (b.live) {
    wake(b);
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    enter_bullet(b);
  }
}

void PhysicsWorld::Impl::teleport(Body& b, glm::vec3 position, glm::quat rotation,
                                  bool keep_velocity) {
  btRigidBody& rb = *b.body;
  // With offset (0, 1, 0), position (5, 0, 0) and a quarter turn about Z, the offset becomes (-1,
  // 0, 0) and the body's origin lands at (4, 0, 0).
  const btTransform x(to_bt(rotation), to_bt(position + rotation * b.offset));
  rb.setWorldTransform(x);
  rb.setInterpolationWorldTransform(x);
  refresh_bounds(b);
  if (!keep_velocity) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
  rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
  rb.clearForces();
  if (b.live) wake(b);
  if (b.in_bullet) dynamics.updateSingleAabb(&rb);
  if (b.motion == Motion::Static) statics_dirty = true;
  // These hold the object's pose, without the shape offset that the Bullet transform includes.
  b.synced_position = position;
  b.synced_rotation = rotation;
}

// Expects a body that is not live, since it appends to the lists without checking. `live` is set
// before apply_motion because wants_projectile requires it.
void PhysicsWorld::Impl::go_live(Body& b) {
  Object& object = b.collider->object();
  if (b.motion == Motion::Static) statics_dirty = true;
  b.live = true;
  b.live_index = static_cast<std::uint32_t>(live.size());
  live.push_back(&b);
  if (b.motion != Motion::Static) {
    b.mover_index = static_cast<std::uint32_t>(movers.size());
    movers.push_back(&b);
  }
  ++b.generation;
  btRigidBody& rb = *b.body;
  b.group = layer_bit(object.layer());
  b.mask = layer_masks[static_cast<std::size_t>(object.layer() & 31)];
  apply_motion(b);  // decides whether it flies as a projectile, and wakes it
  // A body comes back where its object is now, with no memory of where it was.
  teleport(b, object.transform().position(), object.transform().rotation(), false);
  // Has to come after teleport, which has just zeroed the velocity.
  if (b.motion == Motion::Dynamic && b.rigidbody)
    rb.setLinearVelocity(to_bt(b.rigidbody->velocity_));
  if (!b.projectile) enter_bullet(b);
}

// Undoes go_live and expects a live body, whose list indices are valid only then. The body and its
// shape survive, ready to go live again.
void PhysicsWorld::Impl::park(Body& b) {
  if (b.motion == Motion::Static) statics_dirty = true;
  if (b.projectile) {
    b.live = false;  // leaves the projectiles without coming back into Bullet's step
    set_projectile(b, false);
    b.live = true;
  }
  btRigidBody& rb = *b.body;
  leave_bullet(b);
  b.group = 0;
  b.mask = 0;
  if (b.motion != Motion::Static) {
    rb.forceActivationState(DISABLE_SIMULATION);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
  }
  // go_live starts a dynamic body with this stored velocity, so clearing it makes the body return
  // at rest unless a new one is stored meanwhile.
  if (b.rigidbody) b.rigidbody->velocity_ = glm::vec3(0.0f);
  Body* last = live.back();
  live[b.live_index] = last;
  last->live_index = b.live_index;
  live.pop_back();
  // Static bodies never enter `movers`, so their mover_index must not be used.
  if (b.motion != Motion::Static) {
    Body* last_mover = movers.back();
    movers[b.mover_index] = last_mover;
    last_mover->mover_index = b.mover_index;
    movers.pop_back();
  }
  b.live = false;
  // Drops each remembered key that names this body's serial, so none outlives its time in play.
  std::erase_if(previous_keys, [&](std::uint64_t k) { return key_has(k, b.serial); });
}

// ---------------------------------------------------------------------------------------------
// Contacts

void PhysicsWorld::Impl::fill_contact(Contact& out, const btPersistentManifold& m,
                                      bool receiver_is_body0, Collider& other,
                                      const btRigidBody& self, const btRigidBody& other_body) {
  out.other = &other.object();
  out.other_collider = &other;
  out.point_count = 0;
  // Velocity of the other as seen from the receiver: a receiver moving at (3, 0, 0) into a resting
  // body gets (-3, 0, 0).
  out.relative_velocity = to_glm(other_body.getLinearVelocity() - self.getLinearVelocity());
  for (int i = 0; i < m.getNumContacts() && out.point_count < Contact::kMaxPoints; ++i) {
    const btManifoldPoint& p = m.getContactPoint(i);
    if (p.getDistance() > 0.0f) continue;  // near, not touching
    ContactPoint& cp = out.points[out.point_count++];
    // Bullet's normal points from body 1 toward body 0; the point lies on the other's surface.
    cp.point = to_glm(receiver_is_body0 ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
    // Flipped when the receiver is body 1, so the normal points toward the receiver in both cases.
    cp.normal = to_glm(receiver_is_body0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
    // Zero or negative here, as points with a gap were skipped; the size is the depth of
    // penetration.
    cp.separation = p.getDistance();
  }
}

}  // namespace pb
