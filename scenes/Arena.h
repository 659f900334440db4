#pragma once
// Arenas are data: one JSON file per arena under assets/arenas, holding the floor, the boxes that
// make walls and cover, the spawn points and the roaming points.
//
//   { "name": "Paint Yard",
//     "floor": { "size": [60, 60], "tag": "walls", "colour": [r, g, b], "surface": "grass" },
//     "boxes": [ { "name": "WallNorth", "center": [x, y, z], "size": [sx, sy, sz],
//                  "yaw": 0, "tag": "walls", "colour": [r, g, b], "surface": "planks" }, ... ],
//     "spawn_points": [ { "position": [x, 0, z], "yaw": 90 }, ... ],
//     "roaming_points": [ [x, 0, z], ... ] }
//
// Positions are on the floor (y 0) or on a raised level (y its height); yaw in degrees about +Y;
// "pitch" in degrees about the box's own X axis after the yaw (a ramp: negative pitch raises its
// +Z end); colours 0..1; "surface" is the pattern painted on it: "plain", "planks", "concrete",
// "inflatable", "grass" or "metal". "colour", "yaw", "pitch" and "surface" may be left out.
// Tags: "walls" takes paint splashes, "NonSplashywalls" stays clean.
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include "match/SceneTags.h"

#include "platform/render/MeshRenderer.h"

namespace scenes {

struct ArenaBox {
  std::string name;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  float yaw = 0.0f;
  float pitch = 0.0f;
  std::string tag;
  glm::vec4 colour{0.7f, 0.7f, 0.7f, 1.0f};
  pb::Surface surface = pb::Surface::Plain;
};

struct ArenaSpawn {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;
};

struct ArenaData {
  std::string name;
  glm::vec2 floor_size{60.0f, 60.0f};
  std::string floor_tag = std::string(tags::kWalls);
  glm::vec4 floor_colour{0.4f, 0.55f, 0.35f, 1.0f};
  pb::Surface floor_surface = pb::Surface::Plain;
  std::vector<ArenaBox> boxes;
  std::vector<ArenaSpawn> spawn_points;
  std::vector<glm::vec3> roaming_points;
};

/// Fewest spawn points and roaming points an arena must have.
inline constexpr std::size_t kMinSpawnPoints = 10;
inline constexpr std::size_t kMinRoamingPoints = 10;
/// Largest arena: floor sides, box sides and distances from the centre on any axis are at most
/// this (units), and it holds at most kMaxArenaBoxes boxes. Larger files are refused.
inline constexpr float kMaxArenaSide = 500.0f;
inline constexpr std::size_t kMaxArenaBoxes = 1024;

/// Parses an arena; on failure `error` names what is wrong ("boxes[3].size: expected 3 numbers").
std::optional<ArenaData> ParseArena(const std::string& json_text, std::string& error);
/// Reads and parses an arena file; on failure `error` starts with the file's path.
std::optional<ArenaData> LoadArena(const std::string& path, std::string& error);

/// The folder the game's data files live in: pb::assets_dir() (platform/services/Folders.h).
std::string AssetsFolder();
/// The arena played when nothing else is chosen.
inline constexpr std::string_view kDefaultArena = "paint_yard";
/// Whether `name` can name an arena file: 1 to 64 letters, digits, '_' or '-' (so a name can
/// never reach outside the arenas folder).
bool IsArenaName(std::string_view name);
/// assets/arenas/<name>.json.
std::string ArenaPath(std::string_view name);
/// The names of every arena file under assets/arenas (without ".json"), sorted.
std::vector<std::string> ArenaNames();
/// The file of the arena the session has chosen (GameManager::ArenaName).
std::string MatchArenaPath();

}  // namespace scenes
