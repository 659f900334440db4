#include "combat/enemy.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/norm.hpp>

#include "match/CombatRecord.h"
#include "combat/Cover.h"
#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "combat/PlayerScript.h"
#include "match/AIManager.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Animator.h"

void enemy::awake() {
  if (guns.empty()) {
    pb::log::error("enemy on '" + object().name() + "': guns is empty; this bot cannot shoot");
  } else {
    const auto& g = guns[static_cast<std::size_t>(random().range(0, static_cast<int>(guns.size())))];
    if (g.Guns) g.Guns->set_active(true);
    fireRate = static_cast<float>(g.fireRate);
    gun_fire_rate_ = fireRate;
    damage = g.Damage;
    Bulletspawnpoint = g.SpawnPoint;
  }
  // Taken before any aiming, so shootPlayer can put the muzzle back to this pose after each shot.
  if (Bulletspawnpoint) muzzle_rest_ = Bulletspawnpoint->local_rotation();
  // update divides by fireRate to space the shots, so zero or less cannot be let through.
  if (fireRate <= 0.0f) {
    pb::log::error("enemy on '" + object().name() + "': fireRate must be above 0; using 1");
    fireRate = 1.0f;
  }
  gun_fire_rate_ = fireRate;
  Enemyowner = &object();
  record_ = object().get<CombatRecord>();
  anim = object().get<pb::Animator>();
  Enemyagent = object().get<pb::NavMeshAgent>();
  // Comes after the rate has been corrected, because the level's factor is applied to
  // gun_fire_rate_.
  ApplyDifficulty(CurrentBotDifficulty());
}

void enemy::JoinedAs(const std::string& name) {
  EnemyName = name;
  // awake looks up the record, so a name given before that reaches only EnemyName.
  if (record_) record_->DisplayName = name;
}

void enemy::ApplyDifficulty(const BotDifficulty& level) {
  level_ = &level;
  if (Enemyagent) {
    if (base_speed_ < 0.0f) base_speed_ = Enemyagent->speed();
    Enemyagent->set_speed(base_speed_ * (level.moveSpeedFactor > 0.0f ? level.moveSpeedFactor : 1.0f));
  }
  aim_.set_level(level);
  maxradius = level.sightRadius;
  maxangle = level.sightHalfAngle;
  fireRate = std::min(gun_fire_rate_ * (level.fireRateFactor > 0.0f ? level.fireRateFactor : 1.0f), kMaxFireRate);
}

void enemy::set_agent(bool enabled) {
  if (Enemyagent) Enemyagent->set_agent_enabled(enabled);
}

void enemy::turn_to(const pb::Object& target, float dt) {
  const glm::quat before = transform().rotation();
  transform().look_at(target.transform().position());
  const glm::quat goal = transform().rotation();
  transform().set_rotation(AimModel::turn_toward(before, goal, level_->turnRateDegrees * dt));
}

void enemy::strafe(bool on) {
  if (!Enemyagent) return;
  if (!on) {
    if (strafing_) Enemyagent->set_angular_speed(walking_turn_speed_);
    strafing_ = false;
    return;
  }
  const double now = time().time();
  if (!strafing_) {
    walking_turn_speed_ = Enemyagent->angular_speed();
    Enemyagent->set_angular_speed(0.0f);  // the body keeps facing the target as it steps aside
    strafing_ = true;
    strafe_checked_at_ = now;
    strafe_checked_from_ = transform().position();
  }
  const glm::vec3 here = transform().position();
  // Blocked on this side (a wall, a corner of the mesh): the other way at once.
  const bool blocked = now - strafe_checked_at_ >= kStrafeCheckSeconds &&
                       glm::distance(here, strafe_checked_from_) < kStrafeBlockedDistance;
  if (now - strafe_checked_at_ >= kStrafeCheckSeconds) {
    strafe_checked_at_ = now;
    strafe_checked_from_ = here;
  }
  bool new_leg = false;
  if (now >= strafe_switch_at_ || blocked) {
    strafe_side_ = -strafe_side_;
    strafe_switch_at_ = now + static_cast<double>(random().range(kStrafeMinSeconds, kStrafeMaxSeconds));
    new_leg = true;
  }
  set_agent(true);
  // A goal half as far again as its step across the line, renewed once it is within a step
  // and a half's half: it keeps moving at the pace of a goal a step ahead without asking for a
  // path every frame.
  const float step = level_->strafeUnits;
  if (!new_leg && Enemyagent->has_destination() &&
      glm::distance2(here, strafe_goal_) > 0.5625f * step * step)
    return;
  glm::vec3 to = CurrentTarget->transform().position() - here;
  to.y = 0.0f;
  if (glm::length2(to) < 1e-6f) return;
  const glm::vec3 side = glm::normalize(glm::cross(to, glm::vec3(0.0f, 1.0f, 0.0f))) * strafe_side_;
  strafe_goal_ = here + side * (1.5f * step);
  Enemyagent->set_destination(strafe_goal_);
}

bool enemy::facing(const pb::Object& target) const {
  const glm::vec3 to = target.transform().position() - transform().position();
  if (glm::length2(to) < 1e-8f) return true;
  const float cosine = glm::dot(glm::normalize(transform().forward()), glm::normalize(to));
  return cosine >= std::cos(glm::radians(kFacingDegrees));
}

void enemy::update() {
  const float dt = time().delta_time();
  healthVisbilityTime += dt;
  if (healthVisbilityTime >= kHealthBarSeconds) {
    if (Healthbar) Healthbar->set_active(false);
    healthVisbilityTime = 0.0f;
  }

  AIManager* roster = AIManager::Instance();
  if (roster && !roster->FightingReleased()) {
    // Until the player is released nobody looks for a target, fires or takes harm.
    inVision = false;
    BotInputs held;
    held.held = true;
    state_ = next_state(state_, held);
    checkHealth();
    return;
  }

  timecount += dt;
  seconds = static_cast<int>(std::fmod(timecount, 60.0f));
  if (seconds > kRetargetSeconds - 1) {
    ResetTarget();
    timecount = 0.0f;
  }

  if (roster && roster->ListCreatedBool && !CurrentTarget)
    CurrentTarget = roster->AssignTarget3(&object());

  inVision = checkEnemyRadius();
  track_target(dt);

  const double now = time().time();
  consider_retreat(now);
  // Breaking off to cover it neither heads for its target nor faces it; at the cover it fights
  // whoever comes into sight.
  const bool breaking_off = cover_ && now < retreat_until_ && !at_cover();
  if (CurrentTarget) {
    if (anim) {
      const glm::vec3 v = Enemyagent ? Enemyagent->velocity() : glm::vec3(0.0f);
      anim->set_float("running", glm::length2(v) > 1e-8f ? 1.0f : 0.0f);
    }
    // By default it heads for its target; the state's work below may send it elsewhere.
    if (Enemyagent && Enemyagent->agent_enabled() && !strafing_ && !breaking_off)
      Enemyagent->set_destination(CurrentTarget->transform().position());
    if (inVision && !breaking_off) face_target(now, dt);
  }

  const BotInputs in = sense(now);
  state_ = next_state(state_, in);
  switch (state_) {
    case BotState::Firing:
      set_agent(false);
      fire_when_due(now);
      break;
    case BotState::Strafing:
      strafe(true);
      fire_when_due(now);
      break;
    case BotState::Advancing:
      // Instead of pouring paint from where it stands, it walks in on the target for
      // kAdvanceSeconds, or for as long as the walk to kAdvanceToDistance takes, holding its fire
      // while it is far off; its standing clock starts again when the advance is over.
      if (!in.advance_running) {
        const float distance = glm::distance(transform().position(), CurrentTarget->transform().position());
        const double walk = Enemyagent->speed() > 0.0f
                                ? static_cast<double>((distance - kAdvanceToDistance) / Enemyagent->speed())
                                : 0.0;
        advance_until_ = now + std::clamp(walk, kAdvanceSeconds, kAdvanceMaxSeconds);
        standing_since_ = advance_until_;
      }
      strafe(false);
      set_agent(true);
      Enemyagent->set_destination(CurrentTarget->transform().position());
      if (glm::distance2(transform().position(), CurrentTarget->transform().position()) <=
          kAdvanceHoldFireBeyond * kAdvanceHoldFireBeyond)
        fire_when_due(now);
      break;
    case BotState::Closing:
      // Seen past a corner that a ball would hit: walk on towards the target instead of
      // pouring paint into the corner.
      strafe(false);
      if (Enemyagent) {
        set_agent(true);
        Enemyagent->set_destination(CurrentTarget->transform().position());
      }
      break;
    case BotState::TurningOnAttacker:
      set_agent(false);
      turn_to(*CurrentTarget, dt);
      break;
    case BotState::Chasing:
      // Walks to where the target was last seen; there, with the target gone, it gives it up
      // rather than standing out the rest of the chase.
      set_agent(true);
      standing_since_ = -1.0;
      Enemyagent->set_destination(tracked_position_);
      break;
    case BotState::Retreating:
      retreat(now, dt);
      break;
    case BotState::Roaming:
      set_agent(true);
      standing_since_ = -1.0;
      if (in.target_is_combatant) {
        chase_until_ = -1.0;
        ResetTarget();
      }
      break;
    case BotState::Held:
    case BotState::Idle:
    case BotState::Down:
      break;
  }
  if (pb::Object* t = CurrentTarget.get();
      t && t->compare_tag(tags::kDummyEnemy) &&
      glm::distance2(t->transform().position(), transform().position()) <= kRoamReachedSquared) {
    TakeHealth();
    ResetTarget();
  }
  if (!inVision) strafe(false);
  watch_for_stuck();
  checkHealth();
}

void enemy::face_target(double now, float dt) {
  // A new target: the first shot waits for the reaction time, and the aim starts wide.
  aim_.watch(CurrentTarget->id(), now, random());
  turn_to(*CurrentTarget, dt);
  turn_goal_ = nullptr;
  if (level_->chaseSeconds > 0.0f) chase_until_ = now + level_->chaseSeconds;
  // The shot test, when a shot is due or its last answer for this target is older than
  // kLineRecheckSeconds; in between the bot walks or stands by that answer.
  if (now > nextTimetoFire || now - clear_at_ >= kLineRecheckSeconds || clear_for_ != CurrentTarget->id()) {
    clear_ = clearShot(*CurrentTarget);
    clear_at_ = now;
    clear_for_ = CurrentTarget->id();
  }
  if (!clear_) return;
  // Standing and firing: the clock a missing bot advances by runs from the later of the first
  // clear shot and its last hit.
  if (record_ && record_->Hits != hits_seen_) {
    hits_seen_ = record_->Hits;
    last_hit_at_ = now;
  }
  if (standing_since_ < 0.0) standing_since_ = now;
}

BotInputs enemy::sense(double now) const {
  BotInputs in;
  pb::Object* target = CurrentTarget.get();
  in.has_target = target != nullptr;
  if (!target) return in;
  in.in_sight = inVision;
  in.clear_shot = clear_;
  in.has_agent = Enemyagent != nullptr;
  in.can_strafe = level_->strafeUnits > 0.0f;
  in.advance_running = now < advance_until_;
  in.missed_too_long = now - std::max(standing_since_, last_hit_at_) >= kMissAdvanceAfter;
  in.answering_hit = turn_goal_ && turn_goal_.get() == target && now < turn_goal_until_;
  in.target_is_combatant = target->compare_tag(tags::kEnemy);
  in.chase_running = now < chase_until_;
  in.tracked_is_target = tracked_.get() == target;
  in.short_of_last_seen = glm::distance2(transform().position(), tracked_position_) > kRoamReachedSquared;
  in.retreat_running = cover_ && now < retreat_until_;
  in.at_cover = at_cover();
  return in;
}

void enemy::fire_when_due(double now) {
  // Fires once it has reacted, outside a pause between bursts, with the gun brought round.
  if (now > nextTimetoFire && aim_.may_fire(now) && facing(*CurrentTarget)) {
    nextTimetoFire = now + 1.0 / fireRate;
    shootPlayer();
  }
}

void enemy::track_target(float dt) {
  pb::Object* target = inVision ? CurrentTarget.get() : nullptr;
  if (!target) return;
  const glm::vec3 p = target->transform().position();
  // The old position is only comparable when it belongs to the same target; a new one starts with
  // zero velocity. Each frame closes 30% of the gap: from rest towards a steady 5 units per
  // second, the estimate goes 1.5, then 2.55.
  if (tracked_.get() == target && dt > 0.0f) {
    // Smoothed, so one frame's jitter does not throw the lead off.
    tracked_velocity_ = glm::mix(tracked_velocity_, (p - tracked_position_) / dt, 0.3f);
  } else {
    tracked_velocity_ = glm::vec3(0.0f);
  }
  // Position and velocity are left untouched while the target is out of sight, which is how the
  // chase in update knows where it was last seen.
  tracked_ = target;
  tracked_position_ = p;
}

void enemy::consider_retreat(double now) {
  if (cover_ && now >= retreat_until_) end_retreat(now);
  if (level_->retreatBelowHealth <= 0.0f || Health >= level_->retreatBelowHealth || now < retreat_until_ ||
      now < retreat_ready_at_)
    return;
  // In a fight: its target is a combatant, or someone has hit it.
  pb::Object* threat = CurrentTarget && CurrentTarget->compare_tag(tags::kEnemy) ? CurrentTarget.get()
                                                                                : last_attacker_.get();
  AIManager* roster = AIManager::Instance();
  pb::PhysicsWorld* physics = world().physics();
  if (!threat || !threat->active_in_hierarchy() || !roster || !physics) return;
  CoverQuery query;
  query.here = transform().position();
  query.threat = threat->transform().position();
  query.max_distance = kCoverDistance;
  query.mask = sight_mask();
  query.combatant_layer = kCombatantLayer;
  cover_ = FindCover(*physics, roster->dummyEnemies, query);
  if (!cover_) {
    retreat_ready_at_ = now + kCoverRetrySeconds;
    return;
  }
  retreat_until_ = now + kRetreatSeconds;
  healing_for_ = 0.0f;
  strafe(false);
  standing_since_ = -1.0;
  turn_goal_ = nullptr;
}

void enemy::end_retreat(double now) {
  cover_ = nullptr;
  retreat_until_ = -1.0;
  retreat_ready_at_ = now + kRetreatCooldownSeconds;
}

bool enemy::at_cover() const {
  return cover_ && glm::distance2(transform().position(), cover_->transform().position()) <= kRoamReachedSquared;
}

void enemy::retreat(double now, float dt) {
  if (!at_cover()) {
    set_agent(true);
    Enemyagent->set_destination(cover_->transform().position());
    return;
  }
  set_agent(false);
  // Waiting in cover it heals as it does at a roaming point, once every coverHealSeconds it
  // waits, and goes back to the fight once a heal does no more or the retreat's time is out.
  healing_for_ += dt;
  bool healed_up = false;
  const float heal_every = std::max(level_->coverHealSeconds, 0.05f);
  for (; healing_for_ >= heal_every; healing_for_ -= heal_every) {
    const float before = Health;
    TakeHealth();
    healed_up = healed_up || Health == before;
  }
  if (healed_up || now + static_cast<double>(dt) >= retreat_until_) {
    end_retreat(now);
    ResetTarget();
  }
}

void enemy::watch_for_stuck() {
  const bool walking = Enemyagent && Enemyagent->agent_enabled() && Enemyagent->has_destination() &&
                       object().active_in_hierarchy() && !strafing_;
  switch (stuck_.watch(walking, transform().position(), time().time())) {
    case StuckWatchdog::Verdict::Fine:
      return;
    case StuckWatchdog::Verdict::Relocate:
      relocate_to_free_spawn();
      return;
    case StuckWatchdog::Verdict::Repath:
      if (cover_) end_retreat(time().time());  // the cover cannot be reached: fight on
      break;
  }
  AIManager* roster = AIManager::Instance();
  pb::Object* other = nullptr;
  if (roster) {
    // Another roaming point than the one it cannot reach.
    for (int tries = 0; tries < 4 && (!other || other == CurrentTarget.get()); ++tries)
      other = roster->AssignTarget3(&object());
  }
  if (other) {
    CurrentTarget = other;
    timecount = 0.0f;
    Enemyagent->set_destination(other->transform().position());
  }
}

void enemy::relocate_to_free_spawn() {
  AIManager* roster = AIManager::Instance();
  if (!roster || roster->spawnPoints.empty()) return;
  const int count = static_cast<int>(roster->spawnPoints.size());
  // A random start with wrap-around tries each point once: with 4 points and a start of 2 the
  // order is 2, 3, 0, 1. If all are taken, the bot stays where it is.
  const int first = random().range(0, count);
  for (int k = 0; k < count; ++k) {
    pb::Object* point = roster->spawnPoints[static_cast<std::size_t>((first + k) % count)].get();
    if (!point) continue;
    const glm::vec3 at = point->transform().position();
    bool taken = false;
    for (const auto& c : roster->EnemiesList)
      if (c && c.get() != &object() && c->active_in_hierarchy() &&
          glm::distance(c->transform().position(), at) < kFreeSpawnDistance)
        taken = true;
    if (taken) continue;
    // The agent is moved by warp so that it goes along with the body; the transform is set
    // directly only when there is no agent or the warp fails.
    if (!Enemyagent || !Enemyagent->warp(at)) transform().set_position(at);
    pb::log::info("enemy '" + EnemyName + "' was stuck for " +
                  std::to_string(static_cast<int>(kStuckRelocateSeconds)) + " s; placed on a free spawn point");
    ResetTarget();
    return;
  }
}

bool enemy::checkEnemyRadius() {
  pb::PhysicsWorld* physics = world().physics();
  AIManager* roster = AIManager::Instance();
  if (!physics || maxradius <= 0) return false;
  const glm::vec3 here = transform().position();
  const auto nearby =
      sight_.nearby(*physics, here, static_cast<float>(maxradius), pb::layer_bit(kCombatantLayer));
  const glm::vec3 ahead = glm::normalize(transform().forward());
  pb::Object* seen = nullptr;
  for (const BotSight::Candidate& c : nearby) {
    pb::Object& candidate = *c.object;
    if (!candidate.compare_tag(tags::kEnemy)) {
      if (roster && roster->EnemiesList.size() > 2) ResetTarget();
      continue;
    }
    temptarget = &candidate;
    const glm::vec3 direction = c.at - here;
    if (glm::length2(direction) < 1e-12f) continue;  // its own body
    if (!BotSight::in_cone(ahead, direction, static_cast<float>(maxangle))) continue;
    // A level that puts the player first looks on past a bot in view for the player.
    if (seen && candidate.name() != names::kPlayer) continue;
    if (sight_.in_clear_view(*physics, here, candidate, c.at, static_cast<float>(maxradius), sight_mask(),
                             time().time())) {
      seen = &candidate;
      if (!level_->preferPlayer || candidate.name() == names::kPlayer) break;
    }
  }
  if (!seen) return false;
  if (CurrentTarget.get() != seen) CurrentTarget = seen;
  return true;
}

std::uint32_t enemy::sight_mask() const {
  return seeThroughLayers ? ~seeThroughLayers : pb::kAllLayers;
}

bool enemy::clearShot(const pb::Object& target) {
  pb::PhysicsWorld* physics = world().physics();
  if (!physics || !Bulletspawnpoint) return false;
  return shot_.clear(*physics, target, transform().position(), Bulletspawnpoint->position(),
                     target.transform().position(), shotClearance, sight_mask(), time().time());
}

void enemy::shootPlayer() {
  pb::Object* target = CurrentTarget.get();
  if (!target) return;
  if (target->name() == names::kPlayer) {
    const PlayerScript* player = target->get<PlayerScript>();
    if (!player || player->Health <= 0.0f) {
      if (GameManager::Instance().currentmode == GameModes::WAR) ResetTarget();
      return;
    }
  } else if (target->compare_tag(tags::kEnemy)) {
    const enemy* other = target->get<enemy>();
    if (!other || other->Health <= 0.0f) {
      ResetTarget();
      return;
    }
  } else {
    return;
  }
  ObjectPooling* pools = ObjectPooling::instance.in(world()).get();
  if (!Bulletspawnpoint) return;
  aim_muzzle(*target);
  aim_.fired(time().time());
  if (pools && !BallColors.empty()) {
    const std::string& colour =
        BallColors[static_cast<std::size_t>(random().range(0, static_cast<int>(BallColors.size())))];
    if (pb::Object* ball = pools->spawnObject(colour, *Bulletspawnpoint, Enemyowner))
      if (auto* paintball = ball->get<PBbehaviour>()) {
        paintball->Shoot(*Bulletspawnpoint, force, damage);
        if (record_) ++record_->Shots;
      }
  }
  // Turned towards the player for this shot only; the muzzle keeps its pose on the body.
  Bulletspawnpoint->set_local_rotation(muzzle_rest_);
}

void enemy::aim_muzzle(const pb::Object& target) {
  // The muzzle is aimed after the body has turned, so the turn does not carry it off the line.
  glm::vec3 aim = target.transform().position();
  const float ball_speed = force * PBbehaviour::kReferenceFrameTime;
  if (level_->leadTarget && tracked_.get() == &target && ball_speed > 0.0f) {
    // Where the target will be when the ball gets there; twice, as the flight time changes.
    const glm::vec3 from = Bulletspawnpoint->position();
    for (int i = 0; i < 2; ++i)
      aim = target.transform().position() + tracked_velocity_ * (glm::distance(from, aim) / ball_speed);
  }
  Bulletspawnpoint->look_at(aim);
  // Then off the line by the aim error of this moment.
  const glm::vec2 error = aim_.draw_error(time().time(), random());
  if (error != glm::vec2(0.0f)) {
    Bulletspawnpoint->rotate_local({0.0f, 1.0f, 0.0f}, error.x);
    Bulletspawnpoint->rotate_local({1.0f, 0.0f, 0.0f}, error.y);
  }
}

void enemy::ResetTarget() {
  AIManager* roster = AIManager::Instance();
  if (!roster) return;
  // Few left in play: it goes after the human player (the baseline from two, the player and it).
  const std::size_t hunt_from = level_ ? static_cast<std::size_t>(std::max(level_->huntPlayerFrom, 2)) : 2u;
  if (roster->EnemiesList.size() <= hunt_from && roster->heroplayer && roster->heroplayer.get() != &object()) {
    CurrentTarget = roster->heroplayer;
    return;
  }
  CurrentTarget = roster->AssignTarget3(&object());
  set_agent(true);
  timecount = 0.0f;
}
