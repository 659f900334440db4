#pragma once
// Pieces the player and the bots share: the record of one gun, and the health bar's colours.
#include "platform/ui/Widgets.h"

namespace pb {
class Object;
class Transform;
}  // namespace pb

/// One gun a combatant can carry.
struct GunRecord {
  pb::Object* Guns = nullptr;           // the model, inactive until chosen
  pb::Transform* SpawnPoint = nullptr;  // the muzzle
  int Damage = 10;
  int fireRate = 4;  // shots per second
};

/// Colours a health bar: green from 80 to 100, yellow from 40 to below 80, red below 40; above
/// 100 the bar keeps its colour.
inline void ColourHealthBar(pb::Image* bar, float health) {
  if (!bar) return;
  if (health >= 80.0f && health <= 100.0f) bar->colour = pb::colours::green;
  else if (health >= 40.0f && health < 80.0f) bar->colour = pb::colours::yellow;
  else if (health < 40.0f) bar->colour = pb::colours::red;
}
