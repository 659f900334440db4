#pragma once
// What a bot can see and hit: the combatants near it, nearest first, and the lines to them. The
// rules of whom it looks at and when it fires stay with the bot; these answer the geometry.
#include <array>
#include <cstdint>
#include <span>
#include <tuple>

#include <glm/vec3.hpp>

#include "platform/core/Handle.h"

namespace pb {
class Collider;
class Object;
class PhysicsWorld;
}  // namespace pb

/// A line to `who` found clear at `when`, from `from` (through `via`) to `at`: it still holds
/// within kHoldSeconds while all of them stand where they stood, since only a body moving into
/// the line could block it meanwhile.
struct LineMemo {
  static constexpr double kHoldSeconds = 0.1;
  pb::ObjectId who;
  glm::vec3 from{0.0f}, via{0.0f}, at{0.0f};
  double when = -1e9;
  bool holds(pb::ObjectId w, glm::vec3 f, glm::vec3 v, glm::vec3 a, double now) const {
    return who == w && from == f && via == v && at == a && now - when < kHoldSeconds;
  }
};

class BotSight {
 public:
  /// It considers at most this many combatants a frame.
  static constexpr int kBuffer = 10;

  struct Candidate {
    std::tuple<float, float, float> key;  // squared distance, then x and z to break ties
    glm::vec3 at;
    pb::Object* object;
  };

  /// The combatants within `radius` of `here` (on `layers`), nearest first. The physics engine's
  /// report order depends on the history of its broadphase; sorted, the same seed sees the same
  /// target in any world. Valid until the next call.
  std::span<const Candidate> nearby(pb::PhysicsWorld& physics, glm::vec3 here, float radius,
                                    std::uint32_t layers);

  /// Whether `direction` lies strictly within `half_angle` degrees of `ahead` (a unit vector).
  static bool in_cone(glm::vec3 ahead, glm::vec3 direction, float half_angle);

  /// Whether the ray from `here`, `range` long and meeting only `mask`, meets `candidate`,
  /// standing at `there`, first. A candidate seen within LineMemo::kHoldSeconds from here,
  /// standing where it stood, is seen without a ray.
  bool in_clear_view(pb::PhysicsWorld& physics, glm::vec3 here, const pb::Object& candidate, glm::vec3 there,
                     float range, std::uint32_t mask, double now);

 private:
  std::array<pb::Collider*, kBuffer> found_{};
  std::array<Candidate, kBuffer> candidates_{};
  std::array<LineMemo, 4> seen_{};  // sight lines to the last few combatants seen
};

/// Whether a ball `clearance` wide fired from a muzzle would fly to its target touching nothing
/// but the target or another combatant. A clear line asked about again within
/// LineMemo::kHoldSeconds, with the body, the muzzle and the target where they were, is answered
/// clear without testing; a blocked one is tested every time, so a bot fires as soon as it can.
class ShotLine {
 public:
  bool clear(pb::PhysicsWorld& physics, const pb::Object& target, glm::vec3 body, glm::vec3 muzzle,
             glm::vec3 target_at, float clearance, std::uint32_t mask, double now);

 private:
  /// The body-to-muzzle line, the muzzle's own room, and nine parallel lines (the centre and
  /// eight at `clearance` around it) from the muzzle to the target.
  static bool test(pb::PhysicsWorld& physics, const pb::Object& target, glm::vec3 body, glm::vec3 muzzle,
                   glm::vec3 target_at, float clearance, std::uint32_t mask);

  LineMemo last_;  // the last clear shot (body through muzzle to target)
};
