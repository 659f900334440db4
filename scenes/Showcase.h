#pragma once
// Scenes that show the models on their own, for pictures and for the tests of the renderer:
// "GunShowcase" (the four guns side by side on a bench) and "BotShowcase" (the three bot looks
// close up, one standing, one walking and one downed).
namespace pb {
class World;
}

namespace scenes {

/// Builds a scene with one gun (`gun_index` 0..3), or all four for -1, on a bench before a fixed
/// camera.
void BuildGunShowcase(pb::World& world, int gun_index = -1);
void BuildBotShowcase(pb::World& world);

}  // namespace scenes
