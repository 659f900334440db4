#include "scenes/GameScene.h"

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "match/AIManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/Arena.h"
#include "scenes/Bot.h"
#include "scenes/MatchScene.h"

namespace scenes {
namespace {

std::optional<ArenaData>& match_arena() {
  static std::optional<ArenaData> arena;
  return arena;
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

bool LoadMatchArena(std::string& error) {
  if (match_arena()) return true;
  match_arena() = LoadArena(MatchArenaPath(), error);
  return match_arena().has_value();
}

void BuildGameScene(pb::World& w) {
  std::string error;
  if (!LoadMatchArena(error)) {
    pb::log::error("gameScene: " + error);
    return;
  }
  const ArenaData& arena = *match_arena();

  MatchCore m = BuildMatchCore(w, arena.spawn_points.front().position + glm::vec3(0, kBodyCentre, 0));

  pb::NavGeometry nav;
  pb::Object* floor = BuildBlock(w, "Floor", {0.0f, -0.5f, 0.0f}, {arena.floor_size.x, 1.0f, arena.floor_size.y},
                                 0.0f, arena.floor_tag.c_str(), arena.floor_colour);
  floor->get<pb::MeshRenderer>()->surface = arena.floor_surface;
  nav.add_floor({0.0f, 0.0f, 0.0f}, arena.floor_size);
  for (const ArenaBox& b : arena.boxes) {
    pb::Object* block = BuildBlock(w, b.name.c_str(), b.center, b.size, b.yaw, b.tag.c_str(), b.colour);
    block->get<pb::MeshRenderer>()->surface = b.surface;
    nav.add_box(b.center, b.size * 0.5f, yaw_rotation(b.yaw));
  }
  DressArena(w, arena);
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
    point->set_tag("dummyenemy");
    point->transform().set_position(p + glm::vec3(0, kBodyCentre, 0));
    roster.dummyEnemies.push_back(point);
  }
  roster.enemiesTemplates = BotTemplates();
  roster.Enemynames = BotNames();
}

}  // namespace scenes
