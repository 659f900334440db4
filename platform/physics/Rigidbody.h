#pragma once
// Makes the collider on the same object move: dynamic (moved by the physics world, its pose written
// back to the object's transform after each step) or kinematic (moved by its transform, which the
// physics world follows each step). Every setting can be changed at any time, also while the
// object is inactive; it applies when the body is next in the world.
//
// One Rigidbody drives the first collider on its own object.
#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace pb {

class Collider;
namespace detail {
struct Body;
}

class Rigidbody final : public Component {
 public:
  /// `mass` in kilograms [Limit: > 0].
  explicit Rigidbody(float mass = 1.0f) : mass_(mass > 0.0f ? mass : 1.0f) {}
  ~Rigidbody() override;

  float mass() const { return mass_; }
  /// [Limit: > 0]; other values are ignored.
  void set_mass(float mass);

  bool is_kinematic() const { return kinematic_; }
  /// A kinematic body is not moved by forces or contacts; it follows its transform and pushes
  /// dynamic bodies out of its way. Turning kinematic stops the body.
  void set_kinematic(bool kinematic);

  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool use);

  bool is_continuous() const { return continuous_; }
  /// Continuous collision detection: a fast, small body is swept along its path each step, so it
  /// cannot pass through thin geometry between two steps.
  void set_continuous(bool continuous);

  /// Linear velocity in units per second (world axes).
  glm::vec3 velocity() const;
  void set_velocity(glm::vec3 velocity);

  void on_enable() override;
  void on_destroy() override;

 private:
  friend class PhysicsWorld;
  float mass_;
  bool kinematic_ = false;
  bool use_gravity_ = true;
  bool continuous_ = false;
  glm::vec3 velocity_{0.0f};  // kept while the body is out of the world
  detail::Body* body_ = nullptr;
};

}  // namespace pb
