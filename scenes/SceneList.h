#pragma once
// Registers the builder of every scene the game has with a world.
namespace pb {
class World;
}

namespace scenes {
void register_all(pb::World& world);
}
