#pragma once
// The human player: a body named "player" on the combatants' layer, a camera at eye height, the
// four paint guns of the weapon selection (one shown), health and gun behaviours wired to the HUD.
#include <span>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "match/SceneTags.h"

namespace pb {
class Object;
class World;
}  // namespace pb
class GunScript;
class PlayerScript;

namespace scenes {

struct Hud;

struct PlayerRig {
  pb::Object* root = nullptr;      // "player": body, PlayerScript, GunScript
  pb::Object* camera = nullptr;    // the eye; turns toward the killer at death
  pb::Object* view = nullptr;      // what the player sees of itself (the gun); hidden while dead
  pb::Object* controls = nullptr;  // movement and look; off while dead, paused or after the match
  PlayerScript* health = nullptr;
  GunScript* gun = nullptr;
};

inline constexpr float kEyeHeight = 1.6f;
/// Combatants' origins sit at the middle of their 2-unit bodies, this far above the floor, so
/// sight rays between them run at chest height.
inline constexpr float kBodyCentre = 1.0f;

/// One of the four paint guns of the weapon selection, in its order.
struct GunDesign {
  const char* name;
  int damage;      // per paintball
  int fire_rate;   // shots per second
  glm::vec3 size;  // the model's body
  glm::vec4 colour;
};
/// Every gun, in weapon-selection order (the order of the save file's unlock list).
std::span<const GunDesign> GunDesigns();

/// Builds the player with its body centre at `position`, facing +Z. Call inside a build.
PlayerRig BuildPlayer(pb::World& world, const Hud& hud, glm::vec3 position);

}  // namespace scenes
