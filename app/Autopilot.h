#pragma once
// Plays the human player's part in headless matches, through the same input actions a person
// uses: roams the navigation mesh between roaming points, turns to the nearest combatant in clear
// view within its sight cone and range (its middle, or its head over a ledge; and, side-stepping,
// towards a shooter out of sight that hits it or whose paint flies close past), fires at a bot at
// arm's length too, steps out towards one it sees past a corner that would take its balls,
// holds "Fire" while it is in the sights and strafes while it fires, pulls the trigger of
// an empty gun at once (that starts the reload), keeps its distance, and backs off to cover (a
// roaming point out of the enemy's sight) while it reloads or has less than half its health; it
// picks a new way when it gets stuck.
#include <vector>

#include <glm/vec3.hpp>

#include <glm/vec2.hpp>

#include "combat/AimModel.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/nav/NavMesh.h"

namespace pb {
class FirstPersonController;
class Input;
class NavigationSystem;
class Object;
}  // namespace pb
class CombatRecord;
class GunScript;
class PlayerScript;
class enemy;

namespace app {

class Autopilot : public pb::Behaviour {
 public:
  float aim_tolerance = 3.0f;     // degrees off its aim point at which it fires
  float close_range = 7.0f;       // backs away from a target nearer than this (units)
  float far_range = 14.0f;        // walks in on a target farther than this (units)
  float low_health = 50.0f;       // below half health it fights from cover
  /// It aims as a bot of the "Normal" level does, whatever the bots' level: its reaction time,
  /// turn rate, aim error (drawn afresh every kErrorHoldSeconds) and bursts.
  static constexpr double kErrorHoldSeconds = 0.3;
  /// It sees only within the level's sight cone and radius; hit from out of sight, it turns
  /// towards the shooter for up to this long (seconds).
  static constexpr double kTurnToShooterSeconds = 1.5;
  /// A bot's ball in flight this near it (units) shows it the shooter as a hit does.
  static constexpr float kNearMissRadius = 2.5f;
  /// A bot's head above the middle of its body (units).
  static constexpr float kHeadRise = 0.7f;

  /// Puts an autopilot on `player` (its movement and its eye found on it), driving `input`.
  /// Call inside or outside a build.
  static Autopilot* Attach(pb::World& world, pb::Input& input, pb::Object& player);

  pb::Input* input = nullptr;
  pb::Object* player = nullptr;
  pb::Object* eye = nullptr;
  pb::FirstPersonController* controls = nullptr;

  // Input axes are read in the next frame's update: write them after everyone's update.
  void late_update() override;

 private:
  /// The nearest bot in its sight with a clear line from the eye and from the gun; a bot in view
  /// whose line from the gun is blocked is put in `seen_past_corner` (when given).
  /// It aims at the middle of the body, or at the head (`aim_offset`) when only that is in view.
  pb::Object* visible_target(glm::vec3& aim_offset, pb::Object** seen_past_corner = nullptr) const;
  // The player's gun and each bot's brain, looked up once (objects keep their components).
  const GunScript* gun_of_player() const;
  const enemy* brain_of(pb::Object& bot) const;
  const CombatRecord* record_of_player() const;
  /// The bot whose ball is flying within kNearMissRadius of it, if any.
  pb::Object* near_miss_shooter() const;
  void steer_toward(glm::vec3 point, float pitch_degrees, float move_forward);
  void pick_destination();
  /// A roaming point near the player that `threat` cannot see; none when there is none.
  pb::Object* cover_from(const pb::Object& threat) const;
  void walk_to(glm::vec3 goal);

  pb::Handle<pb::Object> destination_;
  pb::Handle<pb::Object> target_;  // looked for every few frames, like a person's reaction time
  glm::vec3 aim_offset_{0.0f};      // where on the target it aims, from the target's middle
  pb::Handle<pb::Object> past_corner_;  // in view with no line for the gun, when nothing else is
  std::uint64_t next_look_frame_ = 0;
  std::uint64_t frames_ = 0;
  double clock_ = 0.0;
  pb::NavPath path_;  // the way to the destination, refreshed now and then
  double next_path_time_ = 0.0;
  glm::vec3 last_position_{0.0f};
  double last_progress_time_ = 0.0;
  float strafe_ = 1.0f;             // -1 left, +1 right
  double next_strafe_switch_ = 0.0;
  pb::Handle<pb::Object> cover_;    // where it is backing off to
  pb::Handle<pb::Object> threat_;   // whom it is backing off from
  double cover_until_ = 0.0;
  AimModel aim_;
  glm::vec2 aim_error_{0.0f};       // degrees of yaw and pitch off the target, held a while
  int shots_seen_ = 0;              // the player's shots, to count them into bursts
  pb::Handle<PlayerScript> health_;
  mutable pb::Handle<GunScript> gun_;
  mutable pb::Handle<CombatRecord> record_;
  struct Brain {
    pb::Handle<pb::Object> bot;
    pb::Handle<enemy> brain;
  };
  mutable std::vector<Brain> brains_;
  double next_error_ = 0.0;
  float last_health_ = 0.0f;
  pb::Handle<pb::Object> shooter_;  // who hit it last from out of sight
  double shooter_until_ = 0.0;
};

}  // namespace app
