#pragma once
// What every match scene holds: the interface, the match controller, the roster, the pools and
// the player. Arena and bots come from the particular scene.
#include <string_view>

#include <glm/vec3.hpp>

#include "scenes/Hud.h"
#include "scenes/Player.h"

class AIManager;
class GameHandler;
class ObjectPooling;

namespace scenes {

struct MatchCore {
  Hud hud;
  PlayerRig player;
  GameHandler* handler = nullptr;
  AIManager* roster = nullptr;
  ObjectPooling* pools = nullptr;
};

/// Builds the shared part of a match scene, with the player at `player_position`.
MatchCore BuildMatchCore(pb::World& world, glm::vec3 player_position);

/// A static box of `size` centred at `center`, turned `yaw` degrees about Y.
pb::Object* BuildBlock(pb::World& world, const char* name, glm::vec3 center, glm::vec3 size,
                       float yaw, std::string_view tag, glm::vec4 colour, float pitch = 0.0f);

/// "TargetRange": a short range with two stationary target bots, for trying the gun and the
/// match rules without bots that move.
void BuildTargetRange(pb::World& world);

}  // namespace scenes
