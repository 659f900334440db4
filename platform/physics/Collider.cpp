/*
 * Passes a collider's lifecycle and shape changes on to its PhysicsWorld. That world sets physics_
 * when it builds the body and clears it when it destroys the body, so null means no body.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace pb {

Collider::~Collider() {
  // After on_destroy, physics_ is already null and this does nothing.
  if (physics_) physics_->collider_destroyed(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
  return shape_ == Shape::Mesh ? nullptr : object().get<Rigidbody>();
}

void Collider::set_center(glm::vec3 center) {
  center_ = center;
  shape_changed();
}

void Collider::shape_changed() {
  // With no body yet, the new values wait in the fields until build reads them.
  if (physics_) physics_->rebuild(*this);
}

void Collider::awake() {}

void Collider::on_enable() {
  // A collider that has a body stays with the world that built it.
  PhysicsWorld* physics = physics_ ? physics_ : world().physics();
  if (!physics) {
    if (!missing_world_logged_)
      log::error("Collider on '" + object().name() +
                 "' has no physics world to join; it takes part in no contact");
    missing_world_logged_ = true;
    return;
  }
  physics->collider_enabled(*this);
}

void Collider::on_disable() {
  // The body is parked, not freed, so the next enable reuses it.
  if (physics_) physics_->collider_disabled(*this);
}

void Collider::on_destroy() {
  if (physics_) physics_->collider_destroyed(*this);
}

void BoxCollider::set_size(glm::vec3 size) {
  size_ = size;
  shape_changed();
}

void SphereCollider::set_radius(float radius) {
  radius_ = radius;
  shape_changed();
}

void CapsuleCollider::set_size(float radius, float height) {
  radius_ = radius;
  height_ = height;
  shape_changed();
}

}  // namespace pb
