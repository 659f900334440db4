#include "combat/enemy.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtx/norm.hpp>

#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "combat/PlayerScript.h"
#include "match/AIManager.h"
#include "match/GameHandler.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Animator.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr float kHeal = 10.0f;
constexpr float kHealBelow = 90.0f;
constexpr float kRespawnHealth = 100.0f;

float squared_distance(const pb::Object& a, const pb::Object& b) {
  return glm::distance2(a.transform().position(), b.transform().position());
}

}  // namespace

void enemy::awake() {
  if (guns.empty()) {
    pb::log::error("enemy on '" + object().name() + "': guns is empty; this bot cannot shoot");
  } else {
    const auto& g = guns[static_cast<std::size_t>(random().range(0, static_cast<int>(guns.size())))];
    if (g.Guns) g.Guns->set_active(true);
    fireRate = static_cast<float>(g.fireRate);
    damage = g.Damage;
    Bulletspawnpoint = g.SpawnPoint;
  }
  if (fireRate <= 0.0f) {
    pb::log::error("enemy on '" + object().name() + "': fireRate must be above 0; using 1");
    fireRate = 1.0f;
  }
  Enemyowner = &object();
  anim = object().get<pb::Animator>();
  Enemyagent = object().get<pb::NavMeshAgent>();
}

void enemy::set_agent(bool enabled) {
  if (Enemyagent) Enemyagent->set_agent_enabled(enabled);
}

void enemy::face(const pb::Object& target) {
  transform().look_at(target.transform().position());
}

void enemy::update() {
  const float dt = time().delta_time();
  healthVisbilityTime += dt;
  if (healthVisbilityTime >= kHealthBarSeconds) {
    if (Healthbar) Healthbar->set_active(false);
    healthVisbilityTime = 0.0f;
  }

  timecount += dt;
  seconds = static_cast<int>(std::fmod(timecount, 60.0f));
  if (seconds > kRetargetSeconds - 1) {
    ResetTarget();
    timecount = 0.0f;
  }

  AIManager* roster = AIManager::Instance();
  if (roster && roster->ListCreatedBool && !CurrentTarget)
    CurrentTarget = roster->AssignTarget3(&object());

  inVision = checkEnemyRadius();

  if (CurrentTarget) {
    if (anim) {
      const glm::vec3 v = Enemyagent ? Enemyagent->velocity() : glm::vec3(0.0f);
      anim->set_float("running", glm::length2(v) > 1e-8f ? 1.0f : 0.0f);
    }
    if (Enemyagent && Enemyagent->agent_enabled())
      Enemyagent->set_destination(CurrentTarget->transform().position());
    if (inVision) {
      set_agent(false);
      face(*CurrentTarget);
      const double now = time().time();
      if (now > nextTimetoFire) {
        nextTimetoFire = now + 1.0 / fireRate;
        shootPlayer();
      }
    } else {
      set_agent(true);
      if (CurrentTarget->compare_tag("enemy")) ResetTarget();
    }
    if (pb::Object* t = CurrentTarget.get();
        t && t->compare_tag("dummyenemy") && squared_distance(*t, object()) <= kRoamReachedSquared) {
      TakeHealth();
      ResetTarget();
    }
  }
  checkHealth();
}

bool enemy::checkEnemyRadius() {
  pb::PhysicsWorld* physics = world().physics();
  AIManager* roster = AIManager::Instance();
  if (!physics || maxradius <= 0) return false;
  const glm::vec3 here = transform().position();
  const int found = physics->overlap_sphere(here, static_cast<float>(maxradius), sight_buffer_,
                                            pb::layer_bit(kCombatantLayer));
  for (int i = 0; i < found; ++i) {
    pb::Object& candidate = sight_buffer_[static_cast<std::size_t>(i)]->object();
    if (!candidate.compare_tag("enemy")) {
      if (roster && roster->EnemiesList.size() > 2) ResetTarget();
      continue;
    }
    temptarget = &candidate;
    const glm::vec3 direction = candidate.transform().position() - here;
    if (glm::length2(direction) < 1e-12f) continue;  // its own body
    const float cosine = glm::dot(glm::normalize(transform().forward()), glm::normalize(direction));
    const float angle = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
    if (!(angle < static_cast<float>(maxangle))) continue;
    pb::RaycastHit hit;
    if (physics->raycast(here, direction, static_cast<float>(maxradius), hit) &&
        hit.collider->object().name() == candidate.name()) {
      if (CurrentTarget.get() != &candidate) CurrentTarget = &candidate;
      return true;
    }
  }
  return false;
}

void enemy::shootPlayer() {
  pb::Object* target = CurrentTarget.get();
  if (!target) return;
  if (target->name() == "player") {
    const PlayerScript* player = target->get<PlayerScript>();
    if (!player || player->Health <= 0.0f) {
      if (GameManager::Instance().currentmode == GameModes::WAR) ResetTarget();
      return;
    }
    if (Bulletspawnpoint) Bulletspawnpoint->look_at(target->transform().position());
  } else if (target->compare_tag("enemy")) {
    const enemy* other = target->get<enemy>();
    if (!other || other->Health <= 0.0f) {
      ResetTarget();
      return;
    }
  } else {
    return;
  }
  face(*target);
  ObjectPooling* pools = ObjectPooling::instance.get();
  if (!pools || !Bulletspawnpoint || BallColors.empty()) return;
  const std::string& colour =
      BallColors[static_cast<std::size_t>(random().range(0, static_cast<int>(BallColors.size())))];
  if (pb::Object* ball = pools->spawnObject(colour, *Bulletspawnpoint, Enemyowner))
    if (auto* paintball = ball->get<PBbehaviour>()) paintball->Shoot(*Bulletspawnpoint, force, damage);
}

void enemy::ResetTarget() {
  AIManager* roster = AIManager::Instance();
  if (!roster) return;
  if (roster->EnemiesList.size() < 3) {
    CurrentTarget = roster->heroplayer;
    return;
  }
  CurrentTarget = roster->AssignTarget3(&object());
  set_agent(true);
  timecount = 0.0f;
}

void enemy::on_contact(const pb::Contact& contact) {
  if (!contact.other || !contact.other->compare_tag("PB")) return;
  const PBbehaviour* ball = contact.other->get<PBbehaviour>();
  if (!ball) return;
  pb::Object* owner = ball->Owner.get();
  if (owner != &object()) {
    if (Healthbar) Healthbar->set_active(true);
    healthVisbilityTime = 0.0f;
    TakeDamage(static_cast<float>(ball->damage));
  }
  if (Healthbar) Healthbar->set_active(true);
  if (!owner) return;

  const float to_owner = squared_distance(object(), *owner);
  if (owner->name() == "player") {
    killedBy = "YOU";
    const float to_target = CurrentTarget ? squared_distance(object(), *CurrentTarget)
                                          : std::numeric_limits<float>::infinity();
    if (to_owner < to_target && to_owner < static_cast<float>(maxradius)) CurrentTarget = owner;
  } else if (const enemy* shooter = owner->get<enemy>()) {
    killedBy = shooter->EnemyName;
  }
  if (CurrentTarget.get() != owner && to_owner < static_cast<float>(maxradius)) CurrentTarget = owner;
}

void enemy::TakeDamage(float Damage) {
  if (Health <= 0.0f) return;
  Health -= Damage;
  if (healthFiller && MaxHealth > 0.0f)
    healthFiller->set_fill_amount(healthFiller->fill_amount() - Damage / MaxHealth);
}

void enemy::TakeHealth() {
  if (Health > kHealBelow) return;
  Health += kHeal;
  if (healthFiller && MaxHealth > 0.0f)
    healthFiller->set_fill_amount(healthFiller->fill_amount() + kHeal / MaxHealth);
}

void enemy::checkHealth() {
  ColourHealthBar(healthFiller, Health);
  if (Health > 0.0f) return;

  const GameModes mode = GameManager::Instance().currentmode;
  if (mode != GameModes::FFA && mode != GameModes::WAR) return;
  if (mode == GameModes::FFA && Ragdollbool) return;

  GameHandler* handler = GameHandler::Instance();
  if (handler) {
    if (killedBy == "YOU") handler->updatekills();
    handler->showEnemyDyingMessage(killedBy, EnemyName);
  }
  AIManager* roster = AIManager::Instance();
  ObjectPooling* pools = ObjectPooling::instance.get();
  if (mode == GameModes::FFA) {
    if (respawn_call_) cancel_invoke(respawn_call_);
    respawn_call_ = 0;
    set_agent(false);
    if (roster) std::erase(roster->EnemiesList, pb::Handle<pb::Object>(&object()));
    if (pools) pools->spawnObjectDoll("raggdoll", transform());
    Ragdollbool = true;
    object().set_active(false);
    return;
  }

  // War: back in 2 s at the spawn point farthest from here; a later point wins a tie.
  farest = nullptr;
  if (roster) {
    float best = -1.0f;
    for (const auto& point : roster->spawnPoints) {
      if (!point) continue;
      const float d = squared_distance(*point, object());
      if (d >= best) {
        best = d;
        farest = point;
      }
    }
  }
  if (pools) pools->spawnObjectDoll("raggdoll", transform());
  object().set_active(false);
  respawn_call_ = invoke_after(kRespawnDelay, [this] { RespawnEnemy(); });
}

void enemy::RespawnEnemy() {
  respawn_call_ = 0;
  Health = kRespawnHealth;
  if (healthFiller) healthFiller->set_fill_amount(1.0f);
  if (farest) transform().set_position(farest->transform().position());
  object().set_active(true);
  ResetTarget();
}
