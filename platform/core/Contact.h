#pragma once
// What a behaviour is told when its object first touches another.
#include <cstdint>

#include <glm/vec3.hpp>

namespace pb {

class Object;
class Component;

struct ContactPoint {
  glm::vec3 point{0.0f};
  /// Surface normal at the point, pointing from the other collider toward this object.
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  /// Penetration depth as a negative number, or 0 when just touching (metres).
  float separation = 0.0f;
};

struct Contact {
  static constexpr int kMaxPoints = 4;
  Object* other = nullptr;            // the object touched
  Component* other_collider = nullptr;
  ContactPoint points[kMaxPoints];
  int point_count = 0;                // [Limit: 0..kMaxPoints]
  glm::vec3 relative_velocity{0.0f};  // of the other object, relative to this one (units/s)
};

}  // namespace pb
