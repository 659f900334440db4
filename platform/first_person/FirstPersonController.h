#pragma once
// First-person movement for the player: walks and runs on the ground with gravity, slides along
// walls and other combatants instead of passing through them, turns the body with the look axis
// and tilts the eye. Driven by the input actions (Move, Look, Run), so devices and the headless
// autopilot steer it alike. It sits on its own object under the body it moves; deactivating that
// object stops all movement and looking.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"

namespace pb {

class Transform;

class FirstPersonController : public Behaviour {
 public:
  float walking_speed = 4.0f;  // units/s
  float running_speed = 8.0f;  // units/s, while Run is held
  float gravity = 9.81f;       // units/s²
  /// The body's capsule: radius and the distance from the body's origin down to its feet.
  float radius = 0.4f;
  float half_height = 1.0f;
  /// The eye tilts within ±max_pitch degrees.
  float max_pitch = 80.0f;
  /// Layers whose colliders stop the body and carry it (walls, floors, other bodies); objects
  /// on other layers (paint in flight) are walked through.
  std::uint32_t blocking_layers = 0xFFFFFFFFu;

  /// The object moved and turned (the player's body); the eye only tilts.
  Transform* body = nullptr;
  Transform* eye = nullptr;

  void update() override;

  /// Moves the body by `displacement` (units), stopping at walls and sliding along them.
  void move(glm::vec3 displacement);
  bool grounded() const { return grounded_; }
  float pitch() const { return pitch_; }

 private:
  float vertical_speed_ = 0.0f;
  float pitch_ = 0.0f;
  bool grounded_ = false;
};

}  // namespace pb
