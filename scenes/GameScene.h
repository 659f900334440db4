#pragma once
// "gameScene": the match in the arena, with six bots joining during the start countdown.
#include <optional>
#include <string>

namespace pb {
class World;
}

namespace scenes {

/// Reads and checks the session's arena (GameManager::ArenaName, a file under assets/arenas) once;
/// false with `error` naming the file and the problem. The game scene uses the arena read here.
bool LoadMatchArena(std::string& error);
/// The same for the arena of this name (a file under assets/arenas without ".json"); an unknown
/// name's error lists the arenas there are.
bool LoadMatchArena(const std::string& name, std::string& error);
void BuildGameScene(pb::World& world);

}  // namespace scenes
