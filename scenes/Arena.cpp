/*
 * Turns the JSON text of an arena into a checked ArenaData, and maps arena names to files in the
 * "arenas" folder of the assets. LoadArena reads the file and hands the text to ParseArena, which
 * walks it field by field through the small readers. The first fault ends the parse: the reader
 * that meets it writes one message with the field's path, and its caller only passes the failure
 * up. The result is therefore either a complete arena or nullopt with `error` set. A match gets
 * its file through MatchArenaPath, which takes the name from GameManager and checks it before it
 * becomes part of a path.
 */
#include "scenes/Arena.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "match/GameManager.h"
#include "platform/core/Json.h"
#include "platform/services/Files.h"
#include "platform/services/Folders.h"

namespace scenes {
namespace {

using nlohmann::json;

// Reading helpers: each returns false after writing what is wrong, with the field's path.
bool read_number(const json& j, const std::string& where, float& out, std::string& error) {
  // Whole numbers and fractions both pass; a quoted "3" or a null is refused, not converted.
  if (!j.is_number()) {
    error = where + ": expected a number";
    return false;
  }
  // The check is on the float the game uses: 1e39 is a finite double but an infinite float.
  const float v = j.get<float>();
  if (!std::isfinite(v)) {
    error = where + ": expected a number within +-3.4e38";
    return false;
  }
  out = v;
  return true;
}

// Everything must lie within this distance of the centre on every axis, and no side may be longer
// than the arena is wide: the navigation mesh covers the whole of it.
bool within_extent(glm::vec3 p, const std::string& where, std::string& error) {
  // Exactly half of kMaxArenaSide still passes. A NaN would pass too, because the comparison is
  // false for it, so `p` must have come through read_number, which refuses one.
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i]) > kMaxArenaSide * 0.5f) {
      error = where + ": lies more than " + std::to_string(static_cast<int>(kMaxArenaSide / 2)) +
              " from the centre";
      return false;
    }
  return true;
}

// The list must have exactly N entries. They are written as they are read, so [1, "x", 3] fails at
// "[1]" with out[0] already set to 1; callers pass a local array and use it only on success.
template <int N>
bool read_vector(const json& j, const std::string& where, float (&out)[N], std::string& error) {
  if (!j.is_array() || j.size() != static_cast<std::size_t>(N)) {
    error = where + ": expected " + std::to_string(N) + " numbers";
    return false;
  }
  for (int i = 0; i < N; ++i)
    if (!read_number(j[static_cast<std::size_t>(i)], where + "[" + std::to_string(i) + "]", out[i], error))
      return false;
  return true;
}

// Goes through a local array, so `out` is either set whole or left as it was.
bool read_vec3(const json& j, const std::string& where, glm::vec3& out, std::string& error) {
  float v[3];
  if (!read_vector<3>(j, where, v, error)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

// The colour is optional: without the key this succeeds and `out` keeps the value it came with. A
// key that is present must be right, so a null is an error. The file gives three parts, and the
// fourth is set to 1.
bool read_colour(const json& parent, const std::string& where, glm::vec4& out, std::string& error) {
  const auto it = parent.find("colour");
  if (it == parent.end()) return true;
  float v[3];
  if (!read_vector<3>(*it, where + ".colour", v, error)) return false;
  for (float c : v)
    if (c < 0.0f || c > 1.0f) {
      error = where + ".colour: each part must be within 0..1";
      return false;
    }
  out = {v[0], v[1], v[2], 1.0f};
  return true;
}

bool read_surface(const json& parent, const std::string& where, pb::Surface& out, std::string& error) {
  const auto it = parent.find("surface");
  if (it == parent.end()) return true;
  // The match is exact, so "Metal" is refused. The message below repeats these names by hand: a
  // new surface has to be added in both places.
  static constexpr std::pair<std::string_view, pb::Surface> kNames[] = {
      {"plain", pb::Surface::Plain},           {"planks", pb::Surface::Planks}, {"concrete", pb::Surface::Concrete},
      {"inflatable", pb::Surface::Inflatable}, {"grass", pb::Surface::Grass},   {"metal", pb::Surface::Metal}};
  if (it->is_string())
    for (const auto& [name, surface] : kNames)
      if (it->get<std::string>() == name) {
        out = surface;
        return true;
      }
  error = where + ".surface: expected one of plain, planks, concrete, inflatable, grass, metal";
  return false;
}

bool read_string(const json& parent, const char* key, const std::string& where, std::string& out,
                 std::string& error) {
  const auto it = parent.find(key);
  // A missing key, a value of another type and an empty text all get the same message.
  if (it == parent.end() || !it->is_string() || it->get<std::string>().empty()) {
    error = where + "." + key + ": expected a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// The pointer leads into `parent`'s document and is good only while that document lives. Null
// means `error` is already written. An empty `where` stands for the top level and drops the dot:
// "floor: missing", not ".floor: missing".
const json* member(const json& parent, const char* key, const std::string& where, std::string& error) {
  const auto it = parent.find(key);
  if (it == parent.end()) {
    error = where + (where.empty() ? "" : ".") + key + ": missing";
    return nullptr;
  }
  return &*it;
}

}  // namespace

// Keys that are not looked up here are ignored. `error` has a meaning only when the result is
// nullopt; success does not clear it.
std::optional<ArenaData> ParseArena(const std::string& text, std::string& error) {
  std::string why;
  const std::optional<json> parsed = pb::parse_json(text, why);
  if (!parsed) {
    error = "not valid JSON: " + why;
    return std::nullopt;
  }
  // All the pointers taken below lead into `parsed`, so it has to stay alive until the return.
  const json& j = *parsed;
  if (!j.is_object()) {
    error = "expected a JSON object";
    return std::nullopt;
  }
  ArenaData a;
  if (!read_string(j, "name", "arena", a.name, error)) return std::nullopt;

  const json* floor = member(j, "floor", "", error);
  if (!floor) return std::nullopt;
  float size[2];
  // The floor needs no object check of its own: looking up a key in another kind of value finds
  // nothing, so "floor": 5 is reported as "floor.size: missing".
  const json* floor_size = member(*floor, "size", "floor", error);
  if (!floor_size || !read_vector<2>(*floor_size, "floor.size", size, error)) return std::nullopt;
  if (size[0] <= 0.0f || size[1] <= 0.0f) {
    error = "floor.size: both sides must be above 0";
    return std::nullopt;
  }
  if (size[0] > kMaxArenaSide || size[1] > kMaxArenaSide) {
    error = "floor.size: each side must be at most " + std::to_string(static_cast<int>(kMaxArenaSide));
    return std::nullopt;
  }
  // The second number is the side along z, although it is kept in y; on_floor below compares it
  // with p.z.
  a.floor_size = {size[0], size[1]};
  if (!read_string(*floor, "tag", "floor", a.floor_tag, error)) return std::nullopt;
  if (!read_colour(*floor, "floor", a.floor_colour, error)) return std::nullopt;
  if (!read_surface(*floor, "floor", a.floor_surface, error)) return std::nullopt;

  const json* boxes = member(j, "boxes", "", error);
  if (!boxes) return std::nullopt;
  if (!boxes->is_array()) {
    error = "boxes: expected a list";
    return std::nullopt;
  }
  // Tested before the loop, so an overlong list is refused by its count without reading its
  // entries.
  if (boxes->size() > kMaxArenaBoxes) {
    error = "boxes: " + std::to_string(boxes->size()) + " boxes, more than the " +
            std::to_string(kMaxArenaBoxes) + " an arena may hold";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < boxes->size(); ++i) {
    const std::string where = "boxes[" + std::to_string(i) + "]";
    const json& b = (*boxes)[i];
    if (!b.is_object()) {
      error = where + ": expected an object";
      return std::nullopt;
    }
    ArenaBox box;
    if (!read_string(b, "name", where, box.name, error) || !read_string(b, "tag", where, box.tag, error))
      return std::nullopt;
    const json* c = member(b, "center", where, error);
    if (!c || !read_vec3(*c, where + ".center", box.center, error)) return std::nullopt;
    const json* s = member(b, "size", where, error);
    if (!s || !read_vec3(*s, where + ".size", box.size, error)) return std::nullopt;
    if (box.size.x <= 0.0f || box.size.y <= 0.0f || box.size.z <= 0.0f) {
      error = where + ".size: every side must be above 0";
      return std::nullopt;
    }
    if (!within_extent(box.center, where + ".center", error)) return std::nullopt;
    if (box.size.x > kMaxArenaSide || box.size.y > kMaxArenaSide || box.size.z > kMaxArenaSide) {
      error = where + ".size: each side must be at most " + std::to_string(static_cast<int>(kMaxArenaSide));
      return std::nullopt;
    }
    // Yaw and pitch are optional and keep ArenaBox's own values when absent. Yaw may be any finite
    // number.
    if (auto y = b.find("yaw"); y != b.end() && !read_number(*y, where + ".yaw", box.yaw, error))
      return std::nullopt;
    if (auto p = b.find("pitch"); p != b.end()) {
      if (!read_number(*p, where + ".pitch", box.pitch, error)) return std::nullopt;
      // The limits themselves are refused: 59.9 passes, 60 and -60 do not.
      if (std::abs(box.pitch) >= 60.0f) {
        error = where + ".pitch: must lie between -60 and 60 degrees";
        return std::nullopt;
      }
    }
    if (!read_colour(b, where, box.colour, error)) return std::nullopt;
    if (!read_surface(b, where, box.surface, error)) return std::nullopt;
    a.boxes.push_back(std::move(box));
  }

  const json* spawns = member(j, "spawn_points", "", error);
  if (!spawns) return std::nullopt;
  // The type is tested first because size() of an object counts its members, and indexing an
  // object by number in the loop would throw.
  if (!spawns->is_array() || spawns->size() < kMinSpawnPoints) {
    error = "spawn_points: expected a list of at least " + std::to_string(kMinSpawnPoints);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < spawns->size(); ++i) {
    const std::string where = "spawn_points[" + std::to_string(i) + "]";
    const json& s = (*spawns)[i];
    if (!s.is_object()) {
      error = where + ": expected an object";
      return std::nullopt;
    }
    ArenaSpawn sp;
    const json* p = member(s, "position", where, error);
    // The order matters: the position is tested against the extent only once it has been read.
    if (!p || !read_vec3(*p, where + ".position", sp.position, error) ||
        !within_extent(sp.position, where + ".position", error))
      return std::nullopt;
    if (auto y = s.find("yaw"); y != s.end() && !read_number(*y, where + ".yaw", sp.yaw, error))
      return std::nullopt;
    a.spawn_points.push_back(sp);
  }

  const json* roam = member(j, "roaming_points", "", error);
  if (!roam) return std::nullopt;
  if (!roam->is_array() || roam->size() < kMinRoamingPoints) {
    error = "roaming_points: expected a list of at least " + std::to_string(kMinRoamingPoints);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < roam->size(); ++i) {
    glm::vec3 p;
    const std::string where = "roaming_points[" + std::to_string(i) + "]";
    // A roaming point is a bare list of three numbers, not an object with a "position" as a spawn
    // point is.
    if (!read_vec3((*roam)[i], where, p, error) || !within_extent(p, where, error)) return std::nullopt;
    a.roaming_points.push_back(p);
  }

  // Everything stands on the floor.
  const glm::vec2 half = a.floor_size * 0.5f;
  // The floor is centred on the origin and its edge counts as inside. With floor.size [20, 10],
  // half is (10, 5): x = 10, z = -5 is on the floor, z = 6 is not. Height is not looked at here;
  // within_extent has already limited it.
  auto on_floor = [&](glm::vec3 p) { return std::abs(p.x) <= half.x && std::abs(p.z) <= half.y; };
  for (std::size_t i = 0; i < a.spawn_points.size(); ++i)
    if (!on_floor(a.spawn_points[i].position)) {
      error = "spawn_points[" + std::to_string(i) + "].position: outside the floor";
      return std::nullopt;
    }
  for (std::size_t i = 0; i < a.roaming_points.size(); ++i)
    if (!on_floor(a.roaming_points[i])) {
      error = "roaming_points[" + std::to_string(i) + "]: outside the floor";
      return std::nullopt;
    }
  return a;
}

std::optional<ArenaData> LoadArena(const std::string& path, std::string& error) {
  std::string read_error;
  auto text = pb::files().read_all(path, 4u << 20, read_error);
  if (!text) {
    error = path + ": cannot be read (" + read_error + ")";
    return std::nullopt;
  }
  auto arena = ParseArena(*text, error);
  // ParseArena knows only the text, so the path is put in front here: "<path>: floor: missing".
  if (!arena) error = path + ": " + error;
  return arena;
}

std::string AssetsFolder() { return pb::assets_dir(); }

// Dots and slashes are refused, so a name such as "../x" cannot lead out of the arenas folder. Up
// to 64 bytes pass.
bool IsArenaName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// Does not check `name`; text from outside has to pass IsArenaName first.
std::string ArenaPath(std::string_view name) {
  return pb::path_join(pb::path_join(AssetsFolder(), "arenas"), std::string(name) + ".json");
}

std::vector<std::string> ArenaNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // With `ec`, a missing folder gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(pb::path_join(AssetsFolder(), "arenas"), ec)) {
    const std::filesystem::path& p = entry.path();
    // Only the name is judged: "yard.json" is listed as "yard", "yard.v2.json" is skipped for the
    // dot in its stem. The contents are not read, so a listed arena can still fail in LoadArena.
    if (p.extension() == ".json" && IsArenaName(p.stem().string())) names.push_back(p.stem().string());
  }
  // Directory order is unspecified; sorting gives the same list for the same files.
  std::sort(names.begin(), names.end());
  return names;
}

// An empty or malformed name falls back to kDefaultArena without a message. A well-formed name
// that has no file keeps its own path, and the failure shows when that path is loaded.
std::string MatchArenaPath() {
  const std::string& name = GameManager::Instance().ArenaName;
  return ArenaPath(IsArenaName(name) ? name : kDefaultArena);
}

}  // namespace scenes
