#pragma once
// Internal to platform/physics: the Bullet side of one collider. Only the physics library's own
// sources include this header, so nothing outside it sees Bullet.
#include <cstdint>
#include <memory>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/SmallAlloc.h"

namespace pb {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace detail {

enum class Motion : std::uint8_t { Static, Kinematic, Dynamic };

// From the small allocator: a body made on demand mid-match (a pool that ran dry) reuses the
// block of one that went.
struct Body : SmallAllocated {
  Collider* collider = nullptr;
  PhysicsWorld* physics = nullptr;
  Rigidbody* rigidbody = nullptr;  // nullptr: static
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> body;
  Motion motion = Motion::Static;
  glm::vec3 offset{0.0f};  // shape centre in the object's frame, scaled
  float ccd_radius = 0.0f;  // smallest half extent of the shape (units)
  // The object's world pose when it was last read or written by the physics world; a transform
  // that differs from it before a step was moved by game code.
  glm::vec3 synced_position{0.0f};
  glm::quat synced_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Its bounds as queries see them: the shape's, grown by Bullet's contact threshold, refreshed
  // whenever its pose is written (a projectile's are worked out from its centre instead).
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};
  std::uint32_t serial = 0;      // creation order; orders contact dispatch
  std::uint32_t generation = 0;  // bumped each time the body goes live
  std::uint32_t index = 0;       // in PhysicsWorld's list of all bodies
  std::uint32_t live_index = 0;  // in its list of live bodies, while live
  std::uint32_t mover_index = 0;  // in its list of live moving bodies, while live and not static
  std::uint32_t projectile_index = 0;  // in its list of projectiles, while one
  std::uint32_t group = 0;  // its layer bit while live, as its broadphase proxy has it
  std::uint32_t mask = 0;   // the layers it meets while live
  bool live = false;
  // A live, dynamic, continuous sphere: it flies outside Bullet's step (see Projectiles.cpp), its
  // Bullet body out of Bullet's world, holding its pose and velocity.
  bool projectile = false;
  bool in_bullet = false;  // in Bullet's world: live and not a projectile
};

inline btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

}  // namespace detail
}  // namespace pb
