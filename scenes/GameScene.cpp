#include "scenes/GameScene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <glm/gtc/quaternion.hpp>

#include "match/AIManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "scenes/Arena.h"
#include "scenes/Bot.h"
#include "scenes/MatchScene.h"

namespace scenes {
namespace {

// Arenas read so far, by file; matches on several threads share them, read-only once loaded.
std::mutex& arenas_lock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, ArenaData>& loaded_arenas() {
  static std::map<std::string, ArenaData> arenas;
  return arenas;
}

const ArenaData* load_arena(const std::string& path, std::string& error) {
  std::lock_guard<std::mutex> hold(arenas_lock());
  auto& arenas = loaded_arenas();
  if (auto it = arenas.find(path); it != arenas.end()) return &it->second;
  auto arena = LoadArena(path, error);
  if (!arena) return nullptr;
  return &arenas.emplace(path, std::move(*arena)).first->second;
}

glm::quat yaw_rotation(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

bool LoadMatchArena(std::string& error) { return load_arena(MatchArenaPath(), error) != nullptr; }

bool LoadMatchArena(const std::string& name, std::string& error) {
  const std::vector<std::string> known = ArenaNames();
  if (std::find(known.begin(), known.end(), name) == known.end()) {
    error = "there is no arena '" + name + "'; the arenas are:";
    for (const std::string& k : known) error += " " + k;
    return false;
  }
  return load_arena(ArenaPath(name), error) != nullptr;
}

void BuildGameScene(pb::World& w) {
  std::string error;
  const ArenaData* loaded = load_arena(MatchArenaPath(), error);
  if (!loaded) {
    pb::log::error("gameScene: " + error);
    return;
  }
  const ArenaData& arena = *loaded;

  MatchCore m = BuildMatchCore(w, arena.spawn_points.front().position + glm::vec3(0, kBodyCentre, 0));

  pb::NavGeometry nav;
  BuildBlock(w, "Floor", {0.0f, -0.5f, 0.0f}, {arena.floor_size.x, 1.0f, arena.floor_size.y}, 0.0f,
             arena.floor_tag.c_str(), arena.floor_colour);
  nav.add_floor({0.0f, 0.0f, 0.0f}, arena.floor_size);
  for (const ArenaBox& b : arena.boxes) {
    BuildBlock(w, b.name.c_str(), b.center, b.size, b.yaw, b.tag.c_str(), b.colour, b.pitch);
    nav.add_box(b.center, b.size * 0.5f,
                yaw_rotation(b.yaw) * glm::angleAxis(glm::radians(b.pitch), glm::vec3(1.0f, 0.0f, 0.0f)));
  }
  if (auto* navigation = w.system<pb::NavigationSystem>())
    navigation->set_nav_mesh(std::make_shared<const pb::NavMesh>(pb::NavMesh::build(nav)));
  else
    pb::log::error("gameScene: no navigation system in this world; bots cannot walk");

  AIManager& roster = *m.roster;
  for (const ArenaSpawn& s : arena.spawn_points) {
    pb::Object* point = w.create_object("SpawnPoint");
    point->transform().set_position_and_rotation(s.position + glm::vec3(0, kBodyCentre, 0),
                                                 yaw_rotation(s.yaw));
    roster.spawnPoints.push_back(point);
  }
  for (const glm::vec3& p : arena.roaming_points) {
    pb::Object* point = w.create_object("RoamingPoint");
    point->set_tag(tags::kDummyEnemy);
    point->transform().set_position(p + glm::vec3(0, kBodyCentre, 0));
    roster.dummyEnemies.push_back(point);
  }
  roster.enemiesTemplates = BotTemplates();
  roster.Enemynames = BotNames();
}

}  // namespace scenes
