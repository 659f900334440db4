/*
 * Stores body settings and a velocity on the component, and passes each accepted change to the
 * physics world when a body is attached. Without a body the setters only store. The component and
 * its body point at each other, so teardown clears the body's pointer.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Object.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace pb {

namespace {
PhysicsWorld* physics_of(detail::Body* body) { return body ? body->physics : nullptr; }
}  // namespace

Rigidbody::~Rigidbody() {
  if (body_) body_->rigidbody = nullptr;
}

void Rigidbody::set_mass(float mass) {
  // The negated test also rejects NaN, which `mass <= 0` would let through.
  if (!(mass > 0.0f)) return;
  mass_ = mass;
  if (PhysicsWorld* p = physics_of(body_)) p->rigidbody_changed(*this);
}

void Rigidbody::set_kinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (kinematic) velocity_ = glm::vec3(0.0f);
  if (PhysicsWorld* p = physics_of(body_)) p->rigidbody_changed(*this);
}

void Rigidbody::set_use_gravity(bool use) {
  use_gravity_ = use;
  if (PhysicsWorld* p = physics_of(body_)) p->rigidbody_changed(*this);
}

void Rigidbody::set_continuous(bool continuous) {
  continuous_ = continuous;
  if (PhysicsWorld* p = physics_of(body_)) p->rigidbody_changed(*this);
}

glm::vec3 Rigidbody::velocity() const {
  // A live body's velocity is read from the physics world; velocity_ is the fallback.
  if (body_ && body_->live) return physics_of(body_)->body_velocity(*this);
  return velocity_;
}

void Rigidbody::set_velocity(glm::vec3 velocity) {
  if (kinematic_) return;  // a kinematic body moves with its transform only
  velocity_ = velocity;
  if (PhysicsWorld* p = physics_of(body_)) p->set_body_velocity(*this, velocity);
}

void Rigidbody::on_enable() {
  // Added to an object whose collider is already in the world as a static one.
  Collider* c = object().get<Collider>();
  // A body that already has a rigidbody is not rebuilt, and mesh colliders are left as they are.
  if (c && c->body_ && !c->body_->rigidbody && c->shape() != Collider::Shape::Mesh)
    c->body_->physics->rebuild(*c);
}

void Rigidbody::on_destroy() {
  if (body_) body_->rigidbody = nullptr;
  // With this null, the destructor does not touch the body again.
  body_ = nullptr;
}

}  // namespace pb
