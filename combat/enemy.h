#pragma once
// A bot. Once a frame it looks for another combatant in its sight cone; while it sees one it
// stands, faces it and shoots at its fire rate; while it sees none it walks its navigation agent
// to a roaming point, heals a little there and picks another. A close attacker becomes its target.
// A level that breaks off when hurt walks to a roaming point out of its threat's sight and heals
// there before it fights again.
// At 0 health it reports the kill, leaves a ragdoll and leaves play; in war it comes back 2 s
// later at the spawn point farthest from where it fell.
//
// Each frame it measures what it has (BotInputs), next_state picks its BotState, and update()
// does that state's work. What it can see and hit is answered by BotSight and ShotLine; the stuck
// watchdog is a StuckWatchdog.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "combat/CombatantKit.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "combat/AimModel.h"
#include "combat/BotDifficulty.h"
#include "combat/BotSight.h"
#include "combat/BotState.h"
#include "combat/StuckWatchdog.h"
#include "match/RosterMember.h"
#include "match/SceneTags.h"

namespace pb {
class Animator;
class Image;
class NavMeshAgent;
class Object;
class Transform;
}  // namespace pb

class CombatRecord;

class enemy : public pb::Behaviour, public RosterMember {
 public:
  /// The sight test considers at most this many combatants a frame.
  static constexpr int kSightBuffer = BotSight::kBuffer;
  static constexpr float kHealthBarSeconds = 2.0f;
  static constexpr int kRetargetSeconds = 15;
  /// Squared distance to a roaming point at which the bot heals and moves on.
  static constexpr float kRoamReachedSquared = 3.0f;
  static constexpr float kRespawnDelay = 2.0f;
  /// The stuck watchdog: a bot with somewhere to walk that has not moved kStuckDistance units
  /// for kStuckSeconds walks to another roaming point (soon enough that it is moving again
  /// before 3 s are out); after kStuckRelocateSeconds it is put on a free spawn point.
  static constexpr float kStuckDistance = StuckWatchdog::kDistance;
  static constexpr float kStuckSeconds = StuckWatchdog::kRepathSeconds;
  static constexpr float kStuckRelocateSeconds = StuckWatchdog::kRelocateSeconds;
  /// A spawn point is free when no combatant stands this close to it (units).
  static constexpr float kFreeSpawnDistance = 3.0f;
  /// A bot that has stood firing this long without a hit walks in on its target for
  /// kAdvanceSeconds, still firing (seconds).
  static constexpr double kMissAdvanceAfter = 2.5;
  static constexpr double kAdvanceSeconds = 1.2;
  /// A target farther than kAdvanceToDistance is walked in on for as long as the walk to that
  /// distance takes at the agent's speed, up to kAdvanceMaxSeconds: far off, a strafing target
  /// dodges every ball (units, seconds).
  static constexpr float kAdvanceToDistance = 10.0f;
  static constexpr double kAdvanceMaxSeconds = 4.0;
  /// Advancing, it holds its fire while the target is farther than this (units).
  static constexpr float kAdvanceHoldFireBeyond = 14.0f;
  /// How long a clear shot test or a sight of a combatant holds while the bot, its muzzle and the
  /// other stay where they were (seconds): only a body moving into the line could block it
  /// meanwhile.
  static constexpr double kLineRecheckSeconds = LineMemo::kHoldSeconds;
  /// It fires only with its body turned within this of the target (degrees).
  static constexpr float kFacingDegrees = 10.0f;
  /// Hit from out of sight (a level that answers every hit), it turns towards the shooter for up
  /// to this long before giving the shooter up (seconds).
  static constexpr double kAnswerHitSeconds = 1.5;
  /// A retreat to cover lasts at most this long, the walk there and the wait; the next may start
  /// kRetreatCooldownSeconds after it ends. With no cover to be found, it looks again after
  /// kCoverRetrySeconds (seconds).
  static constexpr double kRetreatSeconds = 6.0;
  static constexpr double kRetreatCooldownSeconds = 5.0;
  static constexpr double kCoverRetrySeconds = 1.0;
  /// Cover is a roaming point at most this far away (units).
  static constexpr float kCoverDistance = 18.0f;
  /// No level makes a bot's marker fire faster than this (balls a second): a faster stream leaves
  /// dozens of balls in flight that hit home long after the shooter is out.
  static constexpr float kMaxFireRate = 12.0f;
  /// A strafing bot changes side after a random time between these (seconds).
  static constexpr float kStrafeMinSeconds = 0.5f;
  static constexpr float kStrafeMaxSeconds = 1.3f;
  /// A strafing bot that has moved less than kStrafeBlockedDistance in kStrafeCheckSeconds is
  /// blocked on that side and turns the other way.
  static constexpr double kStrafeCheckSeconds = 0.25;
  static constexpr float kStrafeBlockedDistance = 0.15f;

  using GunsDataClass = GunRecord;

  std::vector<GunsDataClass> guns;
  std::vector<std::string> BallColors;
  std::string EnemyName;
  pb::NavMeshAgent* Enemyagent = nullptr;
  pb::Object* Healthbar = nullptr;
  pb::Image* healthFiller = nullptr;
  float MaxHealth = 100.0f;
  float Health = 100.0f;
  pb::Transform* Bulletspawnpoint = nullptr;
  int damage = 0;
  float force = 600.0f;
  float fireRate = 4.0f;
  /// Scaled game time before which the bot does not fire (seconds).
  double nextTimetoFire = 0.0;
  pb::Handle<pb::Object> CurrentTarget;
  float timecount = 0.0f;
  int seconds = 0;
  pb::Object* Enemyowner = nullptr;
  pb::Animator* anim = nullptr;
  int maxradius = 0;  // sight radius and ray length (units); also the retaliation threshold
  int maxangle = 0;   // half-angle of the sight cone (degrees)
  bool inVision = false;
  bool Ragdollbool = false;
  pb::Handle<pb::Object> farest;
  pb::Handle<pb::Object> temptarget;
  std::string killedBy;
  float healthVisbilityTime = 0.0f;
  /// Half-width of the bot's shots: a shot is fired only when a ball this wide can fly from the
  /// muzzle to the target (units; the ball's radius and the physics engine's contact margin).
  float shotClearance = 0.1f;
  /// Layers the sight ray and the shot test look through (paintballs in flight block neither).
  std::uint32_t seeThroughLayers = 0;

  /// The sight test: true when a combatant in the cone is in clear view; it becomes the target.
  bool checkEnemyRadius();
  /// Fires one paintball at CurrentTarget if that target is alive.
  void shootPlayer();
  /// Whether a ball fired now would fly from the muzzle to `target` without touching anything
  /// else: the body-to-muzzle line and nine parallel lines (the centre and eight at shotClearance
  /// around it) from the muzzle to the target. A clear line asked about again within
  /// kLineRecheckSeconds, with the bot, the muzzle and the target where they were, is answered
  /// clear without testing; a blocked one is tested every time, so a bot fires as soon as it can.
  bool clearShot(const pb::Object& target);
  /// A new roaming target, or the human player when few combatants are left.
  void ResetTarget();
  void TakeDamage(float Damage);
  void TakeHealth();
  /// Colours the bar and handles death.
  void checkHealth();
  void RespawnEnemy();
  /// Takes a difficulty row: sight, fire rate and the behaviours beyond the baseline. Runs at
  /// creation and at every respawn with the session's level.
  void ApplyDifficulty(const BotDifficulty& level);
  const BotDifficulty& Difficulty() const { return *level_; }
  /// The state it was put in this frame (Down from its fall until it respawns).
  BotState State() const { return state_; }

  void JoinedAs(const std::string& name) override;

  void awake() override;
  void update() override;
  void on_contact(const pb::Contact& contact) override;

 private:
  /// In sight of its target: reacts, turns towards it and tests the shot (the inputs that the
  /// firing states are decided by).
  void face_target(double now, float dt);
  /// What next_state decides this frame by.
  BotInputs sense(double now) const;
  void fire_when_due(double now);
  /// Turns towards `target` by at most the level's turn rate over `dt`.
  void turn_to(const pb::Object& target, float dt);
  bool facing(const pb::Object& target) const;
  /// Steps from side to side across the line to CurrentTarget while it fires (a level with
  /// strafeUnits); off, the agent turns the body along its way again.
  void strafe(bool on);
  std::uint32_t sight_mask() const;
  void track_target(float dt);
  void aim_muzzle(const pb::Object& target);
  void watch_for_stuck();
  /// Starts a retreat when the level's health threshold is crossed in a fight and cover is near.
  void consider_retreat(double now);
  void end_retreat(double now);
  /// It stands at the cover of its retreat.
  bool at_cover() const;
  /// Walks to the cover; there it waits and heals.
  void retreat(double now, float dt);
  void relocate_to_free_spawn();
  void credit_killer();

  const BotDifficulty* level_ = nullptr;
  BotState state_ = BotState::Idle;
  CombatRecord* record_ = nullptr;
  float gun_fire_rate_ = 4.0f;        // the carried gun's rate, before the level's factor
  float base_speed_ = -1.0f;          // the agent's own speed, before the level's factor
  AimModel aim_;                      // reaction, aim error and bursts at the current target
  pb::Handle<pb::Object> turn_goal_;  // a shooter out of sight it is turning towards
  double turn_goal_until_ = -1.0;
  bool strafing_ = false;
  float walking_turn_speed_ = 0.0f;  // the agent's turn speed, set aside while strafing
  float strafe_side_ = 1.0f;
  double strafe_switch_at_ = -1.0;
  double strafe_checked_at_ = -1.0;
  glm::vec3 strafe_checked_from_{0.0f};
  glm::vec3 strafe_goal_{0.0f};
  bool clear_ = false;  // the last shot test's answer, for whom and when
  pb::ObjectId clear_for_{};
  double clear_at_ = -1e9;
  pb::Handle<pb::Object> last_attacker_;
  // The target as last seen: where, and how fast it was moving (for leading and chasing).
  pb::Handle<pb::Object> tracked_;
  glm::vec3 tracked_position_{0.0f};
  glm::vec3 tracked_velocity_{0.0f};
  double chase_until_ = -1.0;
  // Standing and firing: since when, the last time one of its balls hit, when an advance ends.
  double standing_since_ = -1.0;
  double last_hit_at_ = -1.0;
  double advance_until_ = -1.0;
  int hits_seen_ = 0;
  // A retreat: where to, until when, when the next may start, and the healing time banked.
  pb::Handle<pb::Object> cover_;
  double retreat_until_ = -1.0;
  double retreat_ready_at_ = -1.0;
  float healing_for_ = 0.0f;
  StuckWatchdog stuck_;
  void set_agent(bool enabled);
  pb::InvokeId respawn_call_ = 0;
  glm::quat muzzle_rest_{1.0f, 0.0f, 0.0f, 0.0f};  // the muzzle's pose relative to the body
  BotSight sight_;
  ShotLine shot_;
};
