// A bot's health: the hits it takes and whom it turns on for them, healing at roaming points,
// and its fall and return.
#include "combat/enemy.h"

#include <limits>

#include <glm/gtx/norm.hpp>

#include "combat/GunScript.h"
#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "match/AIManager.h"
#include "match/CombatRecord.h"
#include "match/GameHandler.h"
#include "match/GameManager.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr float kHeal = 10.0f;
// The limit itself still heals: at exactly 90 a heal gives 100, at 90.5 it gives nothing, so a
// heal never lifts health above 100.
constexpr float kHealBelow = 90.0f;
constexpr float kRespawnHealth = 100.0f;

// Leaves out the square root, which doesn't change which of two distances is greater; 25 here
// means 5 units apart.
float squared_distance(const pb::Object& a, const pb::Object& b) {
  return glm::distance2(a.transform().position(), b.transform().position());
}

}  // namespace

void enemy::on_contact(const pb::Contact& contact) {
  if (!contact.other || !contact.other->compare_tag(tags::kPaintball)) return;
  const PBbehaviour* ball = contact.other->get<PBbehaviour>();
  if (!ball) return;
  pb::Object* owner = ball->Owner.get();
  // Without a roster hits count at once; with one, they are ignored until it releases the
  // fighting.
  if (const AIManager* roster = AIManager::Instance(); roster && !roster->FightingReleased()) return;
  if (owner != &object()) {
    if (Healthbar) Healthbar->set_active(true);
    healthVisbilityTime = 0.0f;
    // Health is read before the damage, so the killing hit still counts. From 10 health, a ball of
    // 20 scores and leaves -10; the next one scores nothing.
    if (owner && Health > 0.0f) {
      last_attacker_ = owner;
      if (auto* theirs = owner->get<CombatRecord>()) ++theirs->Hits;
      if (auto* gun = owner->get<GunScript>()) gun->HitConfirmed();
    }
    // Outside the owner check, so a ball whose owner is gone still hurts.
    TakeDamage(static_cast<float>(ball->damage));
  }
  if (Healthbar) Healthbar->set_active(true);
  if (!owner) return;

  const float to_owner = squared_distance(object(), *owner);
  if (owner->name() == names::kPlayer) {
    killedBy = names::kYou;
    const float to_target = CurrentTarget ? squared_distance(object(), *CurrentTarget)
                                          : std::numeric_limits<float>::infinity();
    if (to_owner < to_target && to_owner < static_cast<float>(maxradius)) CurrentTarget = owner;
  } else if (const enemy* shooter = owner->get<enemy>()) {
    killedBy = shooter->EnemyName;
  }
  // Holds for the player and for bots, even when the present target stands nearer.
  if (CurrentTarget.get() != owner && to_owner < static_cast<float>(maxradius)) CurrentTarget = owner;
  // Health is read again after the damage, so a bot this hit brought down doesn't turn.
  if (level_->turnOnAnyAttacker && owner != &object() && Health > 0.0f && owner->active_in_hierarchy()) {
    // Answers every hit: turns towards the shooter, wherever it stands, at its turn rate.
    CurrentTarget = owner;
    turn_goal_ = owner;
    turn_goal_until_ = time().time() + kAnswerHitSeconds;
  }
}

// Only lowers the numbers; the fall itself waits for checkHealth. With MaxHealth 100, a hit of 20
// takes 0.2 off the bar.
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
  // An FFA fall is final and must run once. War never sets this flag, so there a bot can fall
  // again after each return.
  if (mode == GameModes::FFA && Ragdollbool) return;

  state_ = BotState::Down;
  // The kill is scored by last_attacker_, while the messages below go by killedBy.
  credit_killer();
  GameHandler* handler = GameHandler::Instance();
  if (handler) {
    if (killedBy == names::kYou) handler->updatekills();
    handler->showEnemyDyingMessage(killedBy, EnemyName);
  }
  AIManager* roster = AIManager::Instance();
  ObjectPooling* pools = ObjectPooling::instance.in(world()).get();
  if (mode == GameModes::FFA) {
    // A return still pending would bring back a bot that is out for good.
    if (respawn_call_) cancel_invoke(respawn_call_);
    respawn_call_ = 0;
    set_agent(false);
    if (roster) std::erase(roster->EnemiesList, pb::Handle<pb::Object>(&object()));
    if (pools) pools->spawnObjectDoll(tags::kRagdoll, transform());
    Ragdollbool = true;
    object().set_active(false);
    return;
  }

  // War: back in 2 s at the spawn point farthest from here; a later point wins a tie.
  farest = nullptr;
  if (roster) {
    // Squared distances are never negative, so the first live point is taken even at distance 0.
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
  if (pools) pools->spawnObjectDoll(tags::kRagdoll, transform());
  object().set_active(false);
  respawn_call_ = invoke_after(kRespawnDelay, [this] { RespawnEnemy(); });
}

// The death counts even when the killer no longer exists. Clearing the attacker keeps a later
// death from being credited to this one.
void enemy::credit_killer() {
  if (record_) record_->AddDeath();
  if (pb::Object* killer = last_attacker_.get())
    if (auto* theirs = killer->get<CombatRecord>()) theirs->AddKill();
  last_attacker_ = nullptr;
}

// Resets everything while the object is still inactive, then moves it and only then shows it, so
// it never appears where it fell. Without a farest point it returns on the spot.
void enemy::RespawnEnemy() {
  respawn_call_ = 0;
  state_ = BotState::Roaming;
  ApplyDifficulty(CurrentBotDifficulty());
  strafe(false);
  aim_ = AimModel();
  aim_.set_level(*level_);
  turn_goal_ = nullptr;
  chase_until_ = -1.0;
  cover_ = nullptr;
  retreat_until_ = -1.0;
  retreat_ready_at_ = -1.0;
  Health = kRespawnHealth;
  if (healthFiller) healthFiller->set_fill_amount(1.0f);
  if (farest) transform().set_position(farest->transform().position());
  object().set_active(true);
  ResetTarget();
}
