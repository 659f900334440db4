/*
 * Assembles the objects of a match and wires them together, in an order set by what each step
 * needs from earlier ones: the interface, then the player built on it, then the roster and
 * controller that point at both. BuildTargetRange starts from that core and adds a floor, a wall,
 * a post, two bots and the spawn points. The core comes back as plain pointers, through which a
 * scene fills in its own bots and spawn points afterwards.
 */
#include "scenes/MatchScene.h"

#include <glm/gtc/quaternion.hpp>

#include "combat/ObjectPooling.h"
#include "kit/SoundControllerPrefab.h"
#include "match/AIManager.h"
#include "match/CombatRecord.h"
#include "match/GameHandler.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Widgets.h"
#include "scenes/Effects.h"
#include "scenes/MatchAudio.h"
#include "scenes/Prefabs.h"

namespace scenes {

MatchCore BuildMatchCore(pb::World& w, glm::vec3 player_position) {
  MatchCore m;
  // Paintballs fly through each other: two combatants trading shots along one line both hit.
  if (auto* physics = w.system<pb::PhysicsWorld>()) physics->set_layers_collide(kPaintballLayer, kPaintballLayer, false);
  // Kept across loads: the first match scene makes it, later copies remove themselves.
  w.instantiate(kit::MakeSoundControllerPrefab());
  // The interface has to exist first: the player is built with it, and the roster takes its
  // countdown and message panel from it.
  m.hud = BuildHud(w);
  m.pools = w.create_object("ObjectPooling")->add<ObjectPooling>();
  m.pools->pools = MatchPools();
  // Ragdolls stand on the floor, a body centre below where the bot was.
  m.pools->RagDollOffset = {0.0f, kBodyCentre, 0.0f};

  m.player = BuildPlayer(w, m.hud, player_position);
  w.create_object("Effects")->add<MatchEffects>();
  w.create_object("MatchAudio")->add<MatchAudio>()->player = m.player.root;

  m.roster = w.create_object("AIManager")->add<AIManager>();
  m.roster->heroplayer = m.player.root;
  m.roster->heroplayerTarget = m.player.root;
  m.roster->CountDown = m.hud.start_countdown;
  m.roster->Texttemplate = &MessageLabel();
  m.roster->canvasPanel_transform = m.hud.messages;

  m.handler = w.create_object("GameHandler")->add<GameHandler>();
  ConnectMatchController(m.hud, *m.handler);
  m.handler->Player = m.player.controls;
  return m;
}

// Collider and mesh get the same size, so what is seen is what is hit. No rigidbody is added,
// which keeps the block fixed in place.
pb::Object* BuildBlock(pb::World& w, const char* name, glm::vec3 center, glm::vec3 size, float yaw,
                       std::string_view tag, glm::vec4 colour, float pitch) {
  pb::Object* o = w.create_object(name);
  o->set_tag(tag);
  // Pitch acts first, about the block's own X, and yaw then swings the tilted block round. With
  // pitch 30 the +Z end dips, and yaw 90 turns that dipping end toward +X.
  o->transform().set_position_and_rotation(
      center, glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)) *
                  glm::angleAxis(glm::radians(pitch), glm::vec3(1.0f, 0.0f, 0.0f)));
  o->add<pb::BoxCollider>(size);
  o->add<pb::MeshRenderer>(pb::Primitive::Box, colour, size);
  return o;
}

void BuildTargetRange(pb::World& w) {
  MatchCore m = BuildMatchCore(w, {0.0f, kBodyCentre, 0.0f});
  // Centred half a unit down and one unit thick, the floor has its top at y = 0. The walls, 3 high
  // and centred at 1.5, stand on it.
  BuildBlock(w, "Floor", {0.0f, -0.5f, 10.0f}, {20.0f, 1.0f, 30.0f}, 0.0f, tags::kWalls,
             {0.42f, 0.55f, 0.36f, 1.0f});
  BuildBlock(w, "BackWall", {0.0f, 1.5f, 18.0f}, {20.0f, 3.0f, 1.0f}, 0.0f, tags::kWalls,
             {0.85f, 0.8f, 0.7f, 1.0f});
  BuildBlock(w, "SteelPost", {-7.0f, 1.5f, 12.0f}, {1.0f, 3.0f, 1.0f}, 0.0f, tags::kNonSplashyWalls,
             {0.35f, 0.38f, 0.42f, 1.0f});

  m.roster->RunStartSequence = false;
  // The first element is spelled out as a pair so that the list's type can be deduced; the second
  // then converts to it.
  for (const auto& [name, x] : {std::pair{"TargetLeft", -3.0f}, {"TargetRight", 3.0f}}) {
    pb::Object* bot = w.create_object(name);
    bot->set_tag(tags::kEnemy);
    bot->set_layer(kCombatantLayer);
    bot->transform().set_position({x, kBodyCentre, 10.0f});
    bot->add<pb::CapsuleCollider>(0.5f, 2.0f);
    // Kinematic bodies ignore gravity and impacts, which keeps the targets where they were put.
    bot->add<pb::Rigidbody>(70.0f)->set_kinematic(true);
    bot->add<CombatRecord>()->DisplayName = name;
    bot->add<pb::MeshRenderer>(pb::Primitive::Capsule, glm::vec4(0.8f, 0.3f, 0.3f, 1.0f),
                               glm::vec3(1.0f, 2.0f, 1.0f));
    m.roster->EnemiesList.push_back(bot);
  }
  // The player joins the same list as the bots, which makes three entries here, matched by three
  // spawn points below.
  m.roster->EnemiesList.push_back(m.player.root);
  for (glm::vec3 p : {glm::vec3(0, kBodyCentre, 0), glm::vec3(-6, kBodyCentre, 2),
                      glm::vec3(6, kBodyCentre, 2)}) {
    pb::Object* point = w.create_object("SpawnPoint");
    point->transform().set_position(p);
    m.roster->spawnPoints.push_back(point);
  }
}

}  // namespace scenes
