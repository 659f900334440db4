#include "platform/first_person/FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"

namespace pb {
namespace {

constexpr float kSkin = 0.05f;         // gap kept to walls (units)
constexpr float kGroundProbe = 0.3f;   // how far below the feet the ground is looked for
constexpr int kSlideIterations = 3;
// Surfaces whose normal rises at least this much are ground (slopes up to about 50 degrees): the
// body walks up them instead of stopping.
constexpr float kWalkableNormalY = 0.64f;

}  // namespace

void FirstPersonController::update() {
  if (!body) return;
  const Input& input = Input::of(world());
  const float dt = time().delta_time();

  // Look: yaw turns the body, pitch tilts the eye.
  const glm::vec2 look = input.axis(Axis::Look);
  if (look.x != 0.0f) body->rotate_local({0.0f, 1.0f, 0.0f}, look.x);
  pitch_ = std::clamp(pitch_ + look.y, -max_pitch, max_pitch);
  if (eye) eye->set_local_rotation(glm::angleAxis(glm::radians(-pitch_), glm::vec3(1.0f, 0.0f, 0.0f)));
  if (dt <= 0.0f) return;

  // Walk in the body's horizontal frame.
  glm::vec2 move_axis = input.axis(Axis::Move);
  if (glm::dot(move_axis, move_axis) > 1.0f) move_axis = glm::normalize(move_axis);
  glm::vec3 forward = body->forward();
  forward.y = 0.0f;
  forward = glm::dot(forward, forward) > 1e-8f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
  const glm::vec3 right{forward.z, 0.0f, -forward.x};
  const float speed = input.held(Action::Run) ? running_speed : walking_speed;
  move((forward * move_axis.y + right * move_axis.x) * speed * dt);

  // Fall until the ground is under the feet.
  PhysicsWorld* physics = world().physics();
  vertical_speed_ -= gravity * dt;
  glm::vec3 p = body->position();
  RaycastHit ground;
  const float fall = -vertical_speed_ * dt;
  // On the ground last frame, the body keeps to ground that falls away by less than the probe
  // (walking down a slope), instead of hopping down it.
  const float reach = half_height + std::max(fall, 0.0f) + (grounded_ ? kGroundProbe : kSkin);
  if (physics && physics->raycast(p, {0.0f, -1.0f, 0.0f}, half_height + std::max(fall, 0.0f) + kGroundProbe,
                                  ground, blocking_layers) &&
      ground.distance <= reach) {
    p.y = ground.point.y + half_height;
    vertical_speed_ = 0.0f;
    grounded_ = true;
  } else {
    p.y -= fall;
    grounded_ = false;
  }
  body->set_position(p);
}

void FirstPersonController::move(glm::vec3 displacement) {
  if (!body) return;
  displacement.y = 0.0f;
  PhysicsWorld* physics = world().physics();
  glm::vec3 p = body->position();
  for (int i = 0; i < kSlideIterations; ++i) {
    const float length = glm::length(displacement);
    if (length < 1e-6f) break;
    const glm::vec3 dir = displacement / length;
    // Feet, waist and head rays: whichever wall is nearest stops the step.
    float allowed = length;
    glm::vec3 wall_normal{0.0f};
    if (physics) {
      for (float h : {-half_height * 0.7f, 0.0f, half_height * 0.7f}) {
        RaycastHit hit;
        if (physics->raycast(p + glm::vec3(0.0f, h, 0.0f), dir, length + radius + kSkin, hit, blocking_layers) &&
            hit.normal.y < kWalkableNormalY) {
          const float free = std::max(0.0f, hit.distance - radius - kSkin);
          if (free < allowed) {
            allowed = free;
            wall_normal = glm::vec3(hit.normal.x, 0.0f, hit.normal.z);
          }
        }
      }
    }
    p += dir * allowed;
    if (allowed >= length || glm::dot(wall_normal, wall_normal) < 1e-8f) break;
    // Slide: keep the part of the rest that runs along the wall.
    wall_normal = glm::normalize(wall_normal);
    const glm::vec3 rest = dir * (length - allowed);
    displacement = rest - wall_normal * glm::dot(rest, wall_normal);
  }
  body->set_position(p);
}

}  // namespace pb
