/*
 * Takes a pooled ball from activation to its first contact. Enabling freezes the body, so Shoot
 * has to come after activation to set it moving; a contact then leaves a splash, queues the ball
 * and deactivates it. `ptag` picks both the queue it returns to and the splash pool, and the pool
 * is looked up through the world at each use.
 */
#include "combat/PBbehaviour.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/ObjectPooling.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "match/SceneTags.h"

namespace {

// The shortest rotation that turns world up onto `normal`.
glm::quat up_onto(glm::vec3 normal) {
  const glm::vec3 n = glm::normalize(normal);
  const float d = n.y;
  // For a normal pointing almost straight down, 1 + d and the cross product both approach zero and
  // could not be normalized, so a half turn about x is used.
  if (d < -0.999999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));
  const glm::vec3 axis = glm::cross(glm::vec3(0, 1, 0), n);
  // Normal (1, 0, 0) gives d = 0 and axis (0, 0, -1); normalized, that is a -90 degree turn about
  // z, which carries up onto +x.
  return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

std::string_view splash_pool_of(std::string_view ptag) {
  if (ptag == PBbehaviour::RTag) return PBbehaviour::RSplash;
  if (ptag == PBbehaviour::OTag) return PBbehaviour::OSplash;
  if (ptag == PBbehaviour::BTag) return PBbehaviour::BSplash;
  if (ptag == PBbehaviour::GTag) return PBbehaviour::GSplash;
  return {};
}

}  // namespace

void PBbehaviour::on_enable() {
  if (!rb) rb = object().get<pb::Rigidbody>();
  if (!rb) {
    if (!missing_rb_logged_)
      pb::log::error("PBbehaviour on '" + object().name() + "': no Rigidbody (rb); the ball cannot fly");
    missing_rb_logged_ = true;
    return;
  }
  rb->set_kinematic(true);  // hangs still at the muzzle until launched
}

void PBbehaviour::Shoot(const pb::Transform& direction, float force, int dmg) {
  damage = dmg;
  if (rb) rb->set_kinematic(false);
  ObjectPooling* pool = ObjectPooling::instance.in(world()).get();
  // The owner comes from the pool, so Shoot must follow the shooter's own spawnObject call before
  // another request replaces it.
  Owner = pool ? pool->owner1.get() : nullptr;
  // A force of 3000 gives 50 units per second.
  if (rb) rb->set_velocity(direction.forward() * force * kReferenceFrameTime);
}

void PBbehaviour::spawnSplash(const pb::ContactPoint& contact, pb::Object* parent) {
  const std::string_view splash_tag = splash_pool_of(ptag);
  ObjectPooling* pool = ObjectPooling::instance.in(world()).get();
  if (splash_tag.empty() || !pool) return;
  pb::Object* splash =
      pool->spawnObjectsplashScreen(splash_tag, contact.point, up_onto(contact.normal));
  if (splash && parent) splash->transform().set_parent(&parent->transform(), true);
}

void PBbehaviour::on_contact(const pb::Contact& contact) {
  pb::Object* other = contact.other;
  const bool takes_splash = (other->compare_tag(tags::kEnemy) && other->name() != names::kPlayer) ||
                            other->compare_tag(tags::kWalls) || other->compare_tag(tags::kRagdoll);
  if (takes_splash && contact.point_count > 0) spawnSplash(contact.points[0], other);
  if (ObjectPooling* pool = ObjectPooling::instance.in(world()).get())
    pool->EnqueObject(ptag, &object());
  else
    pb::log::error("PBbehaviour on '" + object().name() + "': no ObjectPooling in the scene to go back to");
  object().set_active(false);
  pb::log::info(other->name());
}

void PBbehaviour::EnqueCall() {
  if (ObjectPooling* pool = ObjectPooling::instance.in(world()).get()) pool->EnqueObject(ptag, &object());
}
