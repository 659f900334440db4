// Any bytes as an arena file: the parser never crashes, and what it accepts is playable as far as
// numbers go: every value finite, within the size limits, with enough spawn and roaming points.
#include <cmath>
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "Check.h"
#include "scenes/Arena.h"

namespace {

bool inside(glm::vec3 p) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(p[i]) || std::abs(p[i]) > scenes::kMaxArenaSide * 0.5f) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto arena = scenes::ParseArena(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!arena) {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
    return 0;
  }
  FUZZ_CHECK(arena->floor_size.x > 0 && arena->floor_size.x <= scenes::kMaxArenaSide, "floor width");
  FUZZ_CHECK(arena->floor_size.y > 0 && arena->floor_size.y <= scenes::kMaxArenaSide, "floor depth");
  FUZZ_CHECK(arena->boxes.size() <= scenes::kMaxArenaBoxes, "box count");
  for (const auto& b : arena->boxes) {
    FUZZ_CHECK(inside(b.center), "box centre");
    FUZZ_CHECK(b.size.x > 0 && b.size.y > 0 && b.size.z > 0, "box size above 0");
    FUZZ_CHECK(b.size.x <= scenes::kMaxArenaSide && b.size.y <= scenes::kMaxArenaSide &&
                   b.size.z <= scenes::kMaxArenaSide,
               "box size within the limit");
    FUZZ_CHECK(std::isfinite(b.yaw), "box yaw");
    FUZZ_CHECK(!b.name.empty() && !b.tag.empty(), "box name and tag");
  }
  FUZZ_CHECK(arena->spawn_points.size() >= scenes::kMinSpawnPoints, "spawn points");
  FUZZ_CHECK(arena->roaming_points.size() >= scenes::kMinRoamingPoints, "roaming points");
  for (const auto& s : arena->spawn_points) FUZZ_CHECK(inside(s.position) && std::isfinite(s.yaw), "spawn");
  for (const auto& p : arena->roaming_points) FUZZ_CHECK(inside(p), "roaming point");
  return 0;
}
