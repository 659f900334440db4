#include "app/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/norm.hpp>

#include "combat/BotDifficulty.h"
#include "combat/Cover.h"
#include "combat/GunScript.h"
#include "combat/PBbehaviour.h"
#include "match/CombatRecord.h"
#include "combat/PlayerScript.h"
#include "combat/enemy.h"
#include "match/AIManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/first_person/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/Prefabs.h"

namespace app {

Autopilot* Autopilot::Attach(pb::World& world, pb::Input& input, pb::Object& player) {
  pb::World::BuildScope scope(world);
  auto* pilot = world.create_object("Autopilot")->add<Autopilot>();
  pilot->input = &input;
  pilot->aim_.set_level(*FindBotDifficulty(kDefaultDifficulty));
  pilot->player = &player;
  pilot->controls = player.get_in_children<pb::FirstPersonController>(true);
  if (pb::Transform* eye = player.transform().find("Camera")) pilot->eye = &eye->object();
  return pilot;
}

namespace {

// While roaming, more than kStuckSeconds without getting farther than kStuckDistance from the last
// noted position makes it choose another destination.
constexpr double kStuckSeconds = 3.0;
constexpr float kStuckDistance = 1.0f;
constexpr float kArrived = 1.5f;
constexpr double kRepathSeconds = 0.5;
constexpr std::uint64_t kLookEveryFrames = 4;

// Brings a difference of two yaws into -180 to 180, so the turn goes the short way round: from 170
// to -170 the raw error is -340, which becomes 20.
float wrap_degrees(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

// Yaw is 0 along +z and 90 along +x; the height of the direction plays no part.
float yaw_of(glm::vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

}  // namespace

const GunScript* Autopilot::gun_of_player() const {
  if (!gun_) gun_ = player->get<GunScript>();
  return gun_.get();
}

const CombatRecord* Autopilot::record_of_player() const {
  if (!record_) record_ = player->get<CombatRecord>();
  return record_.get();
}

// A bot without an enemy component is remembered too, with a null brain, so it is not looked up
// again. Callers must expect null.
const enemy* Autopilot::brain_of(pb::Object& bot) const {
  for (const Brain& b : brains_)
    if (b.bot.get() == &bot) return b.brain.get();
  enemy* brain = bot.get<enemy>();
  brains_.push_back({&bot, brain});
  return brain;
}

namespace {
// Whether the muzzle stands inside `bot`, as it does against a bot at arm's length: a ray from
// there does not see the body it starts in, but a ball fired from there hits it.
bool muzzle_inside(pb::PhysicsWorld& physics, glm::vec3 muzzle, const pb::Object& bot) {
  std::array<pb::Collider*, 4> touching{};
  const int n = physics.overlap_sphere(muzzle, 0.01f, touching, pb::layer_bit(kCombatantLayer));
  for (int i = 0; i < n && i < static_cast<int>(touching.size()); ++i)
    if (&touching[static_cast<std::size_t>(i)]->object() == &bot) return true;
  return false;
}
}  // namespace

pb::Object* Autopilot::visible_target(glm::vec3& aim_offset, pb::Object** seen_past_corner) const {
  AIManager* roster = AIManager::Instance();
  pb::PhysicsWorld* physics = world().physics();
  if (!roster || !physics || !eye) return nullptr;
  const glm::vec3 from = eye->transform().position();
  const GunScript* gun = gun_of_player();
  const glm::vec3 muzzle = gun && gun->spawnpoint ? gun->spawnpoint->position() : from;
  pb::Object* best = nullptr;
  const auto range = static_cast<float>(aim_.level().sightRadius);
  float best_distance = range * range;
  // Only what is in front of it, as a person sees: the level's sight cone about its facing.
  const glm::vec3 ahead = glm::normalize(player->transform().forward());
  const float cone = std::cos(glm::radians(static_cast<float>(aim_.level().sightHalfAngle)));
  for (const auto& entry : roster->EnemiesList) {
    pb::Object* bot = entry.get();
    if (!bot || bot == player || !bot->active_in_hierarchy()) continue;
    const enemy* brain = brain_of(*bot);
    if (!brain || brain->Health <= 0.0f) continue;
    const glm::vec3 to = bot->transform().position() - from;
    const float d = glm::length2(to);
    // Whoever has just hit it, it looks for and answers at any range, from any side.
    const bool shooter = bot == shooter_.get() && clock_ < shooter_until_;
    if (d < 1e-6f || (d >= best_distance && !(shooter && !best))) continue;
    if (!shooter && glm::dot(ahead, glm::normalize(bot->transform().position() - player->transform().position())) < cone)
      continue;
    // Seen from the eye, and a clear line of fire from the muzzle too (corners block one first):
    // the body's middle, or its head over a ledge or a low wall.
    const std::uint32_t mask = ~pb::layer_bit(scenes::kPaintballLayer);  // balls in flight block nothing
    bool in_view = false;
    for (const glm::vec3 offset : {glm::vec3(0.0f), glm::vec3(0.0f, kHeadRise, 0.0f)}) {
      const glm::vec3 at = bot->transform().position() + offset;
      pb::RaycastHit hit;
      pb::RaycastHit fire;
      if (!physics->raycast(from, at - from, glm::distance(from, at) + 1.0f, hit, mask) ||
          &hit.collider->object() != bot)
        continue;
      in_view = true;
      if ((physics->raycast(muzzle, at - muzzle, glm::distance(muzzle, at) + 1.0f, fire, mask) &&
           &fire.collider->object() == bot) ||
          muzzle_inside(*physics, muzzle, *bot)) {
        best = bot;
        best_distance = d;
        aim_offset = offset;
        in_view = false;
        break;
      }
    }
    // In view, but a ball from the gun would hit the corner first.
    if (in_view && seen_past_corner && !*seen_past_corner) *seen_past_corner = bot;
  }
  return best;
}

pb::Object* Autopilot::near_miss_shooter() const {
  pb::PhysicsWorld* physics = world().physics();
  if (!physics) return nullptr;
  std::array<pb::Collider*, 8> near{};
  const int n = physics->overlap_sphere(player->transform().position(), kNearMissRadius, near,
                                        pb::layer_bit(scenes::kPaintballLayer));
  for (int i = 0; i < n && i < static_cast<int>(near.size()); ++i) {
    const PBbehaviour* ball = near[static_cast<std::size_t>(i)]->object().get<PBbehaviour>();
    pb::Object* owner = ball ? ball->Owner.get() : nullptr;
    if (owner && owner != player && owner->active_in_hierarchy()) return owner;
  }
  return nullptr;
}

void Autopilot::steer_toward(glm::vec3 point, float pitch_degrees, float move_forward) {
  const float dt = time().delta_time();
  const glm::vec3 body_forward = player->transform().forward();
  const glm::vec3 to = point - player->transform().position();
  const float yaw_error = wrap_degrees(yaw_of(to) - yaw_of(body_forward));
  const float pitch_error = pitch_degrees - (controls ? controls->pitch() : 0.0f);
  const float step = aim_.level().turnRateDegrees * dt;
  input->set_axis(pb::Axis::Look,
                  {std::clamp(yaw_error, -step, step), std::clamp(pitch_error, -step, step)});
  // Walk only roughly the right way; turn on the spot otherwise.
  const float forward = std::abs(yaw_error) < 50.0f ? move_forward : 0.0f;
  input->set_axis(pb::Axis::Move, {0.0f, forward});
}

// Sets destination_ and restarts the stuck timer. With no roster or no roaming points it changes
// nothing, so destination_ may still be null afterwards.
void Autopilot::pick_destination() {
  AIManager* roster = AIManager::Instance();
  if (!roster || roster->dummyEnemies.empty()) return;
  // Three times in four it goes looking for a fight: the roaming point nearest the nearest bot.
  const glm::vec3 here = player->transform().position();
  const pb::Object* prey = nullptr;
  float prey_distance = 1e9f;
  for (const auto& entry : roster->EnemiesList) {
    const pb::Object* bot = entry.get();
    if (!bot || bot == player || !bot->active_in_hierarchy()) continue;
    const float d = glm::distance(here, bot->transform().position());
    if (d < prey_distance) {
      prey = bot;
      prey_distance = d;
    }
  }
  // A random point is taken first. It stands for the one time in four without a hunt, and whenever
  // no active bot is found.
  destination_ = roster->dummyEnemies[static_cast<std::size_t>(
      random().range(0, static_cast<int>(roster->dummyEnemies.size())))];
  if (prey && random().range(0, 4) != 0) {
    float best = 1e9f;
    for (const auto& point : roster->dummyEnemies)
      if (point && glm::distance(point->transform().position(), prey->transform().position()) < best) {
        best = glm::distance(point->transform().position(), prey->transform().position());
        destination_ = point;
      }
  }
  last_progress_time_ = clock_;
  last_position_ = player->transform().position();
  // Makes the next walk_to look for a path at once instead of following the old one until the half
  // second is up.
  next_path_time_ = 0.0;
}

pb::Object* Autopilot::cover_from(const pb::Object& threat) const {
  AIManager* roster = AIManager::Instance();
  pb::PhysicsWorld* physics = world().system<pb::PhysicsWorld>();
  if (!roster || !physics) return nullptr;
  CoverQuery query;
  query.here = player->transform().position();
  query.threat = threat.transform().position();
  query.mask = ~pb::layer_bit(scenes::kPaintballLayer);
  query.combatant_layer = kCombatantLayer;
  return FindCover(*physics, roster->dummyEnemies, query);
}

// Retreat and roaming share path_ and its timer, so a path is searched at most every half second
// unless next_path_time_ is set back to 0.
void Autopilot::walk_to(glm::vec3 goal) {
  const glm::vec3 here = player->transform().position();
  pb::NavigationSystem* nav = world().navigation();
  if (nav && nav->nav_mesh() && clock_ >= next_path_time_) {
    nav->nav_mesh()->find_path(here, goal, path_);
    next_path_time_ = clock_ + kRepathSeconds;
  }
  // Heads for the first corner more than 0.6 units away on the ground plane, which skips corners
  // already reached. When none is left it walks straight at the goal.
  for (const glm::vec3& corner : path_.corners)
    if (glm::distance(glm::vec2(corner.x, corner.z), glm::vec2(here.x, here.z)) > 0.6f) {
      goal = corner;
      break;
    }
  steer_toward(goal, 0.0f, 1.0f);
}

void Autopilot::late_update() {
  if (!input || !player || !eye) return;
  input->set_held(pb::Action::Fire, false);
  input->set_axis(pb::Axis::Move, {0.0f, 0.0f});
  input->set_axis(pb::Axis::Look, {0.0f, 0.0f});
  if (!health_) health_ = player->get<PlayerScript>();
  const PlayerScript* health = health_.get();
  AIManager* roster = AIManager::Instance();
  if (!roster || !roster->ListCreatedBool || (health && health->Health <= 0.0f)) return;
  // Its own clock, from 0 when the match's autopilot was made: the world's game clock runs on
  // across matches, and sums of frame times rounded from another start would tip its timers a
  // frame earlier or later, and the match with them.
  clock_ += static_cast<double>(time().delta_time());
  const double now = clock_;
  const GunScript* gun = gun_of_player();
  const bool reloading = gun && gun->bullets <= 0;
  const bool hurt = health && health->Health < low_health;
  // Hit by someone it does not see: it turns to where the shot came from, as the hit indicator
  // shows a person.
  if (health && health->Health < last_health_ && health->Killer) {
    shooter_ = health->Killer;
    shooter_until_ = now + kTurnToShooterSeconds;
  }
  if (health) last_health_ = health->Health;
  // An empty gun reloads on a pull of the trigger: pull it at once, wherever the fight stands.
  if (reloading) input->set_held(pb::Action::Fire, true);

  // Its own frame count: the world's runs on across matches, and a match must not depend on
  // how many frames came before it.
  ++frames_;
  const bool looks_about = frames_ >= next_look_frame_;
  // Paint flying close past from someone it does not see: the same as a hit, as a person turns
  // to where the near misses come from.
  if (looks_about && !(shooter_ && now < shooter_until_))
    if (pb::Object* shooter = near_miss_shooter()) {
      shooter_ = shooter;
      shooter_until_ = now + kTurnToShooterSeconds;
    }
  if (looks_about || (target_ && !target_->active_in_hierarchy())) {
    pb::Object* past_corner = nullptr;
    target_ = visible_target(aim_offset_, &past_corner);
    past_corner_ = target_ ? nullptr : past_corner;
    next_look_frame_ = frames_ + kLookEveryFrames;
  }
  if (pb::Object* seen = target_.get()) {
    const double engaged = aim_.engaged_for(now);
    aim_.watch(seen->id(), now, random());
    if (aim_.engaged_for(now) < engaged || engaged < 0.0) next_error_ = now;  // a new target
  }
  if (now >= next_error_) {
    aim_error_ = aim_.draw_error(now, random());
    next_error_ = now + kErrorHoldSeconds;
  }
  if (const CombatRecord* mine = record_of_player(); mine && mine->Shots != shots_seen_) {
    for (; shots_seen_ < mine->Shots; ++shots_seen_) aim_.fired(now);
    shots_seen_ = mine->Shots;
  }
  if (now >= next_strafe_switch_) {
    strafe_ = -strafe_;
    next_strafe_switch_ = now + static_cast<double>(random().range(0.5f, 1.3f));
  }
  const glm::vec3 here = player->transform().position();

  // Reloading in sight of an enemy: off to cover, out of its sight.
  if (reloading && target_) {
    if (!cover_ || threat_.get() != target_.get() || now > cover_until_) {
      threat_ = target_;
      cover_ = cover_from(*target_);
      cover_until_ = now + 4.0;
      next_path_time_ = 0.0;
    }
    if (pb::Object* cover = cover_.get()) {
      walk_to(cover->transform().position());
      last_progress_time_ = now;
      return;
    }
  }

  if (pb::Object* target = target_.get()) {
    const glm::vec3 from = eye->transform().position();
    // The aim point: the target, turned off the line by the aim error.
    const glm::vec3 line = target->transform().position() + aim_offset_ - from;
    const float yaw = glm::radians(yaw_of(line) + aim_error_.x);
    const float rise = glm::radians(glm::degrees(std::atan2(line.y, std::hypot(line.x, line.z))) + aim_error_.y);
    const glm::vec3 aim_at = from + glm::length(line) * glm::vec3(std::sin(yaw) * std::cos(rise), std::sin(rise),
                                                                  std::cos(yaw) * std::cos(rise));
    const glm::vec3 to = aim_at - from;
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    const float pitch = glm::degrees(std::atan2(to.y, flat));
    steer_toward(aim_at, pitch, 0.0f);
    // Strafe while firing; keep to a middle distance, and give ground while hurt.
    float forward = flat > far_range ? 1.0f : flat < close_range ? -1.0f : 0.0f;
    if (hurt) forward = -1.0f;
    input->set_axis(pb::Axis::Move, {strafe_, forward});
    const float yaw_error = wrap_degrees(yaw_of(to) - yaw_of(player->transform().forward()));
    const float pitch_error = pitch - (controls ? controls->pitch() : 0.0f);
    if (std::abs(yaw_error) < aim_tolerance && std::abs(pitch_error) < aim_tolerance && aim_.may_fire(now))
      input->set_held(pb::Action::Fire, true);
    threat_ = target;
    cover_until_ = now + 3.0;
    last_progress_time_ = now;
    return;
  }

  // In view past a corner that would take its balls: it steps out towards the enemy to get a
  // line for the gun, as a person leans round the corner.
  if (pb::Object* seen = past_corner_.get(); seen && seen->active_in_hierarchy() && !reloading) {
    steer_toward(seen->transform().position(), 0.0f, 0.0f);
    input->set_axis(pb::Axis::Move, {strafe_, 1.0f});
    last_progress_time_ = now;
    return;
  }

  if (pb::Object* shooter = shooter_.get(); shooter && now < shooter_until_ && shooter->active_in_hierarchy() &&
                                             !reloading) {
    // Turning to the shots, it side-steps as it does while it fires, not to stand still under them.
    steer_toward(shooter->transform().position(), 0.0f, 0.0f);
    input->set_axis(pb::Axis::Move, {strafe_, 0.0f});
    return;
  }

  // Hurt, with an enemy about that it has just lost sight of: wait it out in cover.
  if (hurt && threat_ && threat_->active_in_hierarchy() && now < cover_until_) {
    if (!cover_) cover_ = cover_from(*threat_);
    if (pb::Object* cover = cover_.get()) {
      if (glm::distance(here, cover->transform().position()) > kArrived) walk_to(cover->transform().position());
      last_progress_time_ = now;
      return;
    }
  }
  cover_ = nullptr;

  // Roam: follow the mesh's path to a roaming point; a new one on arrival or when stuck.
  if (!destination_ || glm::distance(here, destination_->transform().position()) < kArrived)
    pick_destination();
  if (glm::distance(here, last_position_) > kStuckDistance) {
    last_position_ = here;
    last_progress_time_ = now;
  } else if (now - last_progress_time_ > kStuckSeconds) {
    pick_destination();
  }
  if (!destination_) return;
  walk_to(destination_->transform().position());
}

}  // namespace app
