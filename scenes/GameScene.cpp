#include "scenes/GameScene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include <glm/gtc/quaternion.hpp>

#include "match/AIManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Files.h"
#include "platform/services/Folders.h"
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

// Cache files go through the desktop file system, not the game's file service: a cache that
// cannot be read or written is no error, only a slower start. A FIFO or device planted at the
// name is refused without waiting on it, and so is a file far larger than any arena's mesh.
std::optional<std::string> read_cache(const std::string& path) {
  constexpr std::size_t kMaxCacheBytes = 64u << 20;
  std::string error;
  return pb::DesktopFileSystem().read_all(path, kMaxCacheBytes, error);
}

bool write_cache(const std::string& path, const std::string& bytes) {
  // The desktop file system's atomic write: a temporary file of its own beside the cache (opened
  // exclusively, never through a link), so processes writing at once never share a half-written
  // file and nothing planted at a guessable name is written through.
  std::string error;
  return pb::DesktopFileSystem().write_atomic(path, bytes, error);
}

glm::quat yaw_rotation(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

// What only the eye sees: a net on poles round the field, above its outer walls, so stray paint
// would stay in; no colliders, so play is the same with or without it.
void DressArena(pb::World& w, const ArenaData& arena) {
  constexpr float kNetFoot = 3.6f, kNetHeight = 4.5f, kPoleSpacing = 7.5f;
  const glm::vec2 half = arena.floor_size * 0.5f + glm::vec2(0.5f);
  const glm::vec4 cord{0.12f, 0.13f, 0.12f, 1.0f};
  const glm::vec4 pole{0.3f, 0.32f, 0.34f, 1.0f};
  auto net = [&](const char* name, glm::vec3 centre, glm::vec3 size) {
    pb::Object* o = w.create_object(name);
    o->transform().set_position(centre);
    auto* mesh = o->add<pb::MeshRenderer>(pb::Primitive::Box, cord, size);
    mesh->surface = pb::Surface::Net;
    mesh->cast_shadow = false;
  };
  const float y = kNetFoot + kNetHeight * 0.5f;
  net("NetNorth", {0.0f, y, half.y}, {2.0f * half.x, kNetHeight, 0.03f});
  net("NetSouth", {0.0f, y, -half.y}, {2.0f * half.x, kNetHeight, 0.03f});
  net("NetEast", {half.x, y, 0.0f}, {0.03f, kNetHeight, 2.0f * half.y});
  net("NetWest", {-half.x, y, 0.0f}, {0.03f, kNetHeight, 2.0f * half.y});
  auto post = [&](float x, float z) {
    pb::Object* o = w.create_object("NetPole");
    o->transform().set_position({x, (kNetFoot + kNetHeight) * 0.5f, z});
    o->add<pb::MeshRenderer>(pb::Primitive::Cylinder, pole, glm::vec3(0.16f, kNetFoot + kNetHeight + 0.2f, 0.16f))
        ->surface = pb::Surface::Metal;
  };
  for (float x = -half.x; x <= half.x + 0.01f; x += kPoleSpacing) {
    post(x, half.y);
    post(x, -half.y);
  }
  for (float z = -half.y + kPoleSpacing; z < half.y - 0.01f; z += kPoleSpacing) {
    post(half.x, z);
    post(-half.x, z);
  }
}

}  // namespace

std::shared_ptr<const pb::NavMesh> ArenaNavMesh(const pb::NavGeometry& geometry,
                                               const std::string& arena_path) {
  const pb::NavMeshBuildSettings settings;
  const pb::Sha256 key = pb::NavMesh::cache_key(geometry, settings);
  // A mesh shipped beside the arena file is only ever read; what the game builds goes to the
  // cache folder, so installed assets are never written.
  const std::string shipped = arena_path + ".navmesh";
  const std::string cache_folder = pb::cache_dir();
  const std::string cached =
      cache_folder.empty() ? std::string()
                           : pb::path_join(pb::path_join(cache_folder, "navmesh"),
                                           std::filesystem::path(arena_path).filename().string() + ".navmesh");
  for (const std::string& path : {shipped, cached}) {
    if (path.empty()) continue;
    const auto bytes = read_cache(path);
    if (!bytes) continue;
    std::string problem;
    if (auto mesh = pb::NavMesh::from_cache_bytes(*bytes, key, settings, &problem))
      return std::make_shared<const pb::NavMesh>(std::move(*mesh));
    if (!problem.empty())
      pb::log::warning("The navigation mesh cache " + path + " is damaged (" + problem +
                       "); the mesh is built from the arena instead");
  }
  auto mesh = std::make_shared<const pb::NavMesh>(pb::NavMesh::build(geometry, settings));
  if (const std::string bytes = mesh->to_cache_bytes(key); !bytes.empty()) {
    if (cached.empty())
      pb::log::info("Navigation mesh not cached: there is no cache folder (neither XDG_CACHE_HOME nor HOME is set)");
    else if (!write_cache(cached, bytes))
      pb::log::info("Navigation mesh not cached: " + cached + " cannot be written");
  }
  return mesh;
}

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
  pb::Object* floor = BuildBlock(w, "Floor", {0.0f, -0.5f, 0.0f}, {arena.floor_size.x, 1.0f, arena.floor_size.y},
                                 0.0f, arena.floor_tag.c_str(), arena.floor_colour);
  floor->get<pb::MeshRenderer>()->surface = arena.floor_surface;
  nav.add_floor({0.0f, 0.0f, 0.0f}, arena.floor_size);
  for (const ArenaBox& b : arena.boxes) {
    pb::Object* block =
        BuildBlock(w, b.name.c_str(), b.center, b.size, b.yaw, b.tag.c_str(), b.colour, b.pitch);
    block->get<pb::MeshRenderer>()->surface = b.surface;
    nav.add_box(b.center, b.size * 0.5f,
                yaw_rotation(b.yaw) * glm::angleAxis(glm::radians(b.pitch), glm::vec3(1.0f, 0.0f, 0.0f)));
  }
  DressArena(w, arena);
  if (auto* navigation = w.navigation())
    navigation->set_nav_mesh(ArenaNavMesh(nav, MatchArenaPath()));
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
