#pragma once
// The "TargetRange" scene loaded in a test world with physics and input: the player with gun and
// health, two stationary target bots, the match controller and the roster.
#include "combat/GunScript.h"
#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "combat/PlayerScript.h"
#include "match/AIManager.h"
#include "match/GameHandler.h"
#include "support/GameWorld.h"

namespace test {

class TargetRangeFixture : public GameWorldFixture {
 protected:
  explicit TargetRangeFixture(GameModes mode = GameModes::FFA) {
    GameManager::Instance().currentmode = mode;
    world.load_scene_now("TargetRange");
    world.frames(1);  // pools built, behaviours started
    roster = AIManager::Instance();
    handler = GameHandler::Instance();
    player = roster->heroplayer.get();
    gun = player->get<GunScript>();
    health = player->get<PlayerScript>();
  }

  /// Fires a ball from `from` at the player, as another combatant (`shooter`) would.
  void fire_at_player(pb::Object* shooter, int damage, glm::vec3 from = {0.0f, 1.0f, 6.0f}) {
    pb::Object* muzzle = world.create_object("muzzle");
    muzzle->transform().set_position(from);
    muzzle->transform().look_at(player->transform().position());
    pb::Object* ball = ObjectPooling::instance->get()->spawnObject("red", muzzle->transform(), shooter);
    ball->get<PBbehaviour>()->Shoot(muzzle->transform(), 1000.0f, damage);
    world.destroy(muzzle);
  }
  pb::Object* target(const char* name) const { return world.find(name); }

  AIManager* roster = nullptr;
  GameHandler* handler = nullptr;
  pb::Object* player = nullptr;
  GunScript* gun = nullptr;
  PlayerScript* health = nullptr;
};

}  // namespace test
