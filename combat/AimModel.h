#pragma once
// How a shooter of a difficulty level aims, shared by the bots and the simulator's player: a
// reaction time before the first shot at a target that has just come into view, a limited turn
// rate, an aim error that starts wide on a new target and narrows while the target stays in view,
// and fire in bursts with pauses between them.
//   AimModel aim;
//   aim.set_level(level);
//   aim.watch(target_id, now);                 // every frame, 0 when nothing is in view
//   if (aim.may_fire(now)) { fire along aim.draw_error(random, now); aim.fired(now); }
// Random draws come from the caller's generator (the game's seeded one), so seeded matches repeat.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "combat/BotDifficulty.h"
#include "platform/core/Handle.h"

namespace pb {
class Random;
}

class AimModel {
 public:
  /// A target out of view no longer than this and seen again is the same engagement: its
  /// reaction is spent and its aim stays as narrow as it had become (seconds).
  static constexpr double kForgetSeconds = 0.75;

  void set_level(const BotDifficulty& level) { level_ = &level; }
  const BotDifficulty& level() const { return *level_; }

  /// The target in view this frame (0: none). A new one starts the reaction time and draws the
  /// wide error's direction from `random`.
  void watch(pb::ObjectId target, double now, pb::Random& random);
  /// Seconds the current target has been kept in view; negative with none.
  double engaged_for(double now) const { return has_target() ? now - engaged_at_ : -1.0; }
  /// The reaction time has passed for the current target.
  bool reacted(double now) const { return has_target() && now - engaged_at_ >= level_->reactionSeconds; }
  /// The size of the aim error now (degrees): from the start value down to the settled one.
  float error_degrees(double now) const;
  /// This shot's error as (yaw, pitch) degrees: the wide first error, shrinking as the target is
  /// kept in view, plus a fresh scatter within the settled error.
  glm::vec2 draw_error(double now, pb::Random& random) const;
  /// Reacted, and not in the pause after a burst.
  bool may_fire(double now) const { return reacted(now) && now >= pause_until_; }
  /// One shot went: counts it towards the burst, and starts the pause when the burst is full.
  void fired(double now);

  /// `current` turned towards `goal` by at most `max_degrees` (the shorter way).
  static glm::quat turn_toward(glm::quat current, glm::quat goal, float max_degrees);

 private:
  bool has_target() const { return target_.slot != 0; }
  const BotDifficulty* level_ = nullptr;
  pb::ObjectId target_{};
  double engaged_at_ = 0.0;
  double last_seen_ = -1e9;
  glm::vec2 first_error_{0.0f};  // the unit direction of the wide first error
  int burst_ = 0;                 // shots of the current burst
  double pause_until_ = -1e9;
};
