#include "combat/PlayerScript.h"

#include <glm/gtc/quaternion.hpp>

#include "combat/CombatantKit.h"
#include "combat/GunScript.h"
#include "combat/PBbehaviour.h"
#include "match/AIManager.h"
#include "match/GameHandler.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

namespace {
void set_shown(pb::Object* o, bool shown) {
  if (o) o->set_active(shown);
}
}  // namespace

void PlayerScript::awake() { gun = object().get<GunScript>(); }

void PlayerScript::on_contact(const pb::Contact& contact) {
  if (!contact.other || !contact.other->compare_tag("PB")) return;
  const PBbehaviour* ball = contact.other->get<PBbehaviour>();
  if (!ball) return;
  pb::Object* shooter = ball->Owner.get();
  if (shooter == &object()) return;  // the player's own paintballs do not hurt
  Killer = shooter;
  TakeDamage(static_cast<float>(ball->damage));
}

void PlayerScript::TakeDamage(float Damage) {
  Health -= Damage;
  if (healthFiller && MaxHealth > 0.0f)
    healthFiller->set_fill_amount(healthFiller->fill_amount() - Damage / MaxHealth);
  if (Health <= 0.0f && !Die) {
    Die = true;
    if (GameHandler* gh = GameHandler::Instance()) gh->LevelFailedSound();
  }
}

void PlayerScript::update() {
  if (rotating) {
    rotationTime += static_cast<float>(time().time()) * speed;
    if (_cam) {
      pb::Transform& t = _cam->transform();
      t.set_rotation(glm::slerp(t.rotation(), toRotation, std::min(rotationTime, 1.0f)));
    }
    if (rotationTime > 1.0f) rotating = false;
  }
  checkHealth();
  ColourHealthBar(healthFiller.get(), Health);
}

void PlayerScript::checkHealth() {
  if (Health > 0.0f || death_handled_) return;
  const GameModes mode = GameManager::Instance().currentmode;
  GameHandler* gh = GameHandler::Instance();
  if (mode == GameModes::FFA && gh && !gh->Matchend) {
    death_handled_ = true;
    start_routine(waitBeforeMatchEnd());
  } else if (mode == GameModes::WAR) {
    death_handled_ = true;
    set_shown(Player, false);
    set_shown(aimCursor.get(), false);
    stopCamMovement();
    AIManager* roster = AIManager::Instance();
    const int points = roster ? static_cast<int>(roster->spawnPoints.size()) : 0;
    if (points == 0)
      pb::log::error("PlayerScript on '" + object().name() +
                     "': the roster has no spawnPoints; respawning where the player fell");
    index = random().range(0, points);
    start_routine(RespawnPlayer());
  }
}

void PlayerScript::rotaionPlayerDeath() {
  if (!_cam || !Killer) return;
  newDirection = Killer->transform().position() - _cam->transform().position();
  if (glm::dot(newDirection, newDirection) > 1e-12f)
    toRotation = glm::quatLookAtLH(glm::normalize(newDirection), glm::vec3(0, 1, 0));
  rotationTime = 0.0f;
  rotating = true;
}

pb::Routine PlayerScript::waitBeforeMatchEnd() {
  rotaionPlayerDeath();
  set_shown(Player, false);
  if (Killer) object().transform().look_at(Killer->transform().position());
  stopCamMovement();
  co_await pb::seconds(kDeathViewSeconds);
  ResetCamMovement();
  GameManager::Instance().CurrentGameState = GameManager::GameState::GameLose;
  if (GameHandler* gh = GameHandler::Instance()) gh->gamelose();
  set_shown(Player, true);
}

pb::Routine PlayerScript::RespawnPlayer() {
  if (gun) {
    gun->bullets = GunScript::kMagazine;
    if (gun->bulletsText) gun->bulletsText->set_text(std::to_string(gun->bullets));
  }
  rotaionPlayerDeath();
  co_await pb::seconds(kDeathViewSeconds);
  Die = false;
  death_handled_ = false;
  ResetCamMovement();
  AIManager* roster = AIManager::Instance();
  if (roster && index >= 0 && index < static_cast<int>(roster->spawnPoints.size()))
    if (pb::Object* point = roster->spawnPoints[static_cast<std::size_t>(index)].get())
      object().transform().set_position(point->transform().position());
  if (gun) gun->set_enabled(true);
  set_shown(Player, true);
  set_shown(aimCursor.get(), true);
  Health = kRespawnHealth;
  if (healthFiller) healthFiller->set_fill_amount(1.0f);
  set_shown(DeathCam.get(), false);
}

void PlayerScript::stopCamMovement() { set_shown(PlayerMovement, false); }
void PlayerScript::ResetCamMovement() { set_shown(PlayerMovement, true); }
