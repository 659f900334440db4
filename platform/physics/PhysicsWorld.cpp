/*
 * Runs the fixed physics step and keeps scene objects and their Bullet bodies in agreement. Object
 * poses flow into the bodies first, projectile contacts are resolved, Bullet steps if needed,
 * projectiles fly, and dynamic poses flow back out. Touching pairs from Bullet's manifolds and
 * from the projectile list are then merged, sorted by key and compared with the previous step's
 * keys, so that new pairs become events. Behaviours hear of them last, after the step's own
 * bookkeeping is done. Colliders and rigidbodies call the small methods to build, park, rebuild or
 * destroy the bodies this step works on.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/BulletPool.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace pb {

namespace {

// Goes by id rather than pointer, so an object that has left the registry is skipped. The
// component count is read again on each pass because a handler may change it.
void tell_behaviours(ObjectId id, const Contact& contact) {
  Object* o = ObjectRegistry::lookup(id);
  if (!o) return;
  for (std::size_t i = 0; i < o->components().size(); ++i)
    if (Behaviour* b = o->components()[i]->as_behaviour(); b && b->is_live())
      b->on_contact(contact);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_((detail::install_bullet_pool(), std::make_unique<Impl>())) {
  world_.add_system(this);
  if (!world_.physics()) world_.set_physics(this);
}

PhysicsWorld::~PhysicsWorld() {
  world_.remove_system(this);
  // Must follow remove_system, so that the lookup finds another registered physics world and not
  // this one.
  if (world_.physics() == this) world_.set_physics(world_.system<PhysicsWorld>());
  while (!impl_->bodies.empty()) impl_->destroy(*impl_->bodies.back());
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::set_gravity(glm::vec3 gravity) {
  impl_->gravity = gravity;
  impl_->dynamics.setGravity(to_bt(gravity));
  // Bullet's own setGravity reaches just the bodies added to it; parked bodies and projectiles are
  // reached through the full list.
  for (Body* b : impl_->bodies) impl_->apply_motion(*b);
}

std::size_t PhysicsWorld::live_body_count() const { return impl_->live.size(); }
std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::broadphase_pair_count() const {
  return static_cast<std::size_t>(impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

void PhysicsWorld::collider_enabled(Collider& c) {
  // A parked body is reused; building happens on the first enable and may leave the collider
  // without a body.
  if (!c.body_) impl_->build(c, *this);
  if (c.body_ && !c.body_->live) impl_->go_live(*c.body_);
}

void PhysicsWorld::collider_disabled(Collider& c) {
  if (c.body_ && c.body_->live) impl_->park(*c.body_);
}

void PhysicsWorld::collider_destroyed(Collider& c) {
  if (c.body_) impl_->destroy(*c.body_);
}

void PhysicsWorld::rebuild(Collider& c) {
  if (!c.body_) return;
  // Read before destroy takes the body away, so a parked collider stays parked after the rebuild.
  const bool was_live = c.body_->live;
  impl_->destroy(*c.body_);
  impl_->build(c, *this);
  if (was_live && c.body_) impl_->go_live(*c.body_);
}

void PhysicsWorld::rigidbody_changed(Rigidbody& r) {
  if (r.body_) impl_->apply_motion(*r.body_);
}

void PhysicsWorld::set_body_velocity(Rigidbody& r, glm::vec3 velocity) {
  if (r.body_ && r.body_->live && r.body_->motion == Motion::Dynamic) {
    // A sleeping body is not integrated, so it is woken before it gets its velocity.
    Impl::wake(*r.body_);
    r.body_->body->setLinearVelocity(to_bt(velocity));
  }
}

glm::vec3 PhysicsWorld::body_velocity(const Rigidbody& r) const {
  return to_glm(r.body_->body->getLinearVelocity());
}

void PhysicsWorld::sync_transforms() {
  for (Body* b : impl_->live) {
    const Transform& t = b->collider->object().transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    // Exact comparison works because the synced values are copies of what the transform itself
    // returned.
    if (p == b->synced_position && q == b->synced_rotation) continue;
    if (b->motion == Motion::Kinematic) {
      // Bullet works out the kinematic body's velocity from where it was to where it is now.
      b->body->setWorldTransform(btTransform(to_bt(q), to_bt(p + q * b->offset)));
      Impl::refresh_bounds(*b);
      b->synced_position = p;
      b->synced_rotation = q;
    } else {
      impl_->teleport(*b, p, q, true);
    }
  }
}

void PhysicsWorld::fixed_step(float dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0.0f)) return;
  Impl& m = *impl_;
  sync_transforms();
  m.static_bounds();  // fresh for the sweeps of continuous bodies inside the step
  m.touch_projectiles(dt);
  // Zero substeps makes Bullet advance by exactly dt instead of slicing it into its own fixed
  // steps.
  if (m.step_needed())
    m.dynamics.stepSimulation(dt, 0);
  else
    m.dynamics.saveKinematicState(dt);  // as the step would
  m.fly_projectiles(dt);

  for (Body* b : m.movers) {
    if (b->motion != Motion::Dynamic) continue;
    Transform& t = b->collider->object().transform();
    const btTransform& x = b->body->getWorldTransform();
    const glm::quat q = to_glm(x.getRotation());
    // Undoes the offset added when a pose goes in: with no rotation and offset (0, 1, 0), a body
    // at y = 3 puts its object at y = 2.
    t.set_position_and_rotation(to_glm(x.getOrigin()) - q * b->offset, q);
    if (!b->projectile) Impl::refresh_bounds(*b);  // a ball's are worked out from its centre
    // Read back from the transform, so the next sync does not take this write for a move by game
    // code.
    b->synced_position = t.position();
    b->synced_rotation = t.rotation();
  }

  // Pairs touching now, in a fixed order.
  m.touches.clear();
  const int manifolds = m.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
    if (!layers_meet(pm->getBody0(), pm->getBody1())) continue;  // kept from before one left
    bool touching = false;
    for (int j = 0; j < pm->getNumContacts() && !touching; ++j)
      touching = pm->getContactPoint(j).getDistance() <= 0.0f;
    if (!touching) continue;
    const Collider* a = collider_of(pm->getBody0());
    const Collider* b = collider_of(pm->getBody1());
    // The key is the same in either order: serials 7 and 3 both give 3 in the high half and 7 in
    // the low.
    m.touches.push_back({pair_key(a->body_->serial, b->body_->serial), i});
  }
  for (std::size_t k = 0; k < m.projectile_touches.size(); ++k) {
    const ProjectileTouch& t = m.projectile_touches[k];
    if (t.separation > 0) continue;  // near, not touching
    // Indices past the manifold count mean projectile touches: with 5 manifolds, touch 2 is stored
    // as 7 and decoded as 7 - 5.
    m.touches.push_back({pair_key(t.ball->serial, t.other->serial), manifolds + static_cast<int>(k)});
  }
  std::sort(m.touches.begin(), m.touches.end(), [](const Touch& x, const Touch& y) {
    return x.key != y.key ? x.key < y.key : x.manifold < y.manifold;
  });

  m.events.clear();
  // Zero can stand for "no key yet" because serials count from 1.
  std::uint64_t last_key = 0;
  for (const Touch& touch : m.touches) {
    if (touch.key == last_key) continue;  // one pair, several manifolds
    last_key = touch.key;
    if (std::binary_search(m.previous_keys.begin(), m.previous_keys.end(), touch.key)) continue;
    if (touch.manifold >= manifolds) {
      m.add_projectile_event(m.projectile_touches[static_cast<std::size_t>(touch.manifold - manifolds)]);
      continue;
    }
    const btPersistentManifold& pm = *m.dispatcher.getManifoldByIndexInternal(touch.manifold);
    Collider* c0 = collider_of(pm.getBody0());
    Collider* c1 = collider_of(pm.getBody1());
    // The lower serial is told first.
    const bool swap = c0->body_->serial > c1->body_->serial;
    ContactEvent& e = m.events.emplace_back();
    e.a = swap ? c1 : c0;
    e.b = swap ? c0 : c1;
    e.object_a = e.a->object().id();
    e.object_b = e.b->object().id();
    // The generations are noted now so that dispatch can tell whether a body has changed since.
    e.generation_a = e.a->body_->generation;
    e.generation_b = e.b->body_->generation;
    m.fill_contact(e.contact_a, pm, !swap, *e.b, *e.a->body_->body, *e.b->body_->body);
    m.fill_contact(e.contact_b, pm, swap, *e.a, *e.b->body_->body, *e.a->body_->body);
  }
  // Rebuilt from all touches, old and new, so lasting pairs stay silent and separated ones can be
  // reported again. Sorted touches keep it sorted for the binary search above.
  m.previous_keys.clear();
  last_key = 0;
  for (const Touch& touch : m.touches)
    if (touch.key != last_key) m.previous_keys.push_back(last_key = touch.key);

  // Callbacks may deactivate, move or destroy objects: a pair is told only if both sides are
  // still in the world as they were when the pair was found; then both sides hear of it, even if
  // the first side's handling took itself out.
  for (const ContactEvent& e : m.events) {
    // The id is looked up before the collider pointer is followed, so a pair whose object is gone
    // is dropped first.
    if (!Impl::still_touchable(e.a, e.object_a, e.generation_a) ||
        !Impl::still_touchable(e.b, e.object_b, e.generation_b))
      continue;
    tell_behaviours(e.object_a, e.contact_a);
    tell_behaviours(e.object_b, e.contact_b);
  }
}

}  // namespace pb
