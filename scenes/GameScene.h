#pragma once
// "gameScene": the match in the arena, with six bots joining during the start countdown.
#include <optional>
#include <string>

#include <memory>

namespace pb {
class World;
class NavMesh;
struct NavGeometry;
}  // namespace pb

namespace scenes {

/// Reads and checks the session's arena (GameManager::ArenaName, a file under assets/arenas) once;
/// false with `error` naming the file and the problem. The game scene uses the arena read here.
bool LoadMatchArena(std::string& error);
/// The same for the arena of this name (a file under assets/arenas without ".json"); an unknown
/// name's error lists the arenas there are.
bool LoadMatchArena(const std::string& name, std::string& error);
void BuildGameScene(pb::World& world);

/// The navigation mesh of the arena read from `arena_path`, whose walkable geometry is
/// `geometry`: loaded from a mesh made from the same geometry (one shipped beside the arena file,
/// `arena_path` + ".navmesh", else the cache "navmesh/<arena file>.navmesh" in pb::cache_dir()),
/// or built and then written to that cache. The arena's own folder is never written. A mesh of
/// other geometry or a damaged one is never used; it is built again and the cache replaced.
std::shared_ptr<const pb::NavMesh> ArenaNavMesh(const pb::NavGeometry& geometry,
                                               const std::string& arena_path);

}  // namespace scenes
