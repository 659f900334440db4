// The arena file: the one the game ships is playable, and broken files are refused clearly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "scenes/Arena.h"
#include "support/TempDir.h"

namespace {

// Whether the segment from a to b, at eye height, passes through the box (seen from above).
bool blocks(const scenes::ArenaBox& box, glm::vec3 a, glm::vec3 b, float eye = 1.5f) {
  // A box wholly below or above eye height cannot hide anything. One centred at y = 1 with height
  // 2 spans 0 to 2 and so can block an eye at 1.5.
  if (box.center.y + box.size.y * 0.5f < eye || box.center.y - box.size.y * 0.5f > eye) return false;
  const float yaw = glm::radians(box.yaw);
  const float c = std::cos(yaw);
  const float s = std::sin(yaw);
  // Turns a point into the box's own frame, where its sides line up with the axes. With a yaw of
  // 90 degrees, the world offset (1, 0) in x and z becomes (0, 1).
  auto local = [&](glm::vec3 p) {
    const float x = p.x - box.center.x;
    const float z = p.z - box.center.z;
    return glm::vec2(c * x - s * z, s * x + c * z);
  };
  const glm::vec2 p = local(a);
  const glm::vec2 d = local(b) - p;
  // t0 to t1 is the part of the segment still inside the box, as fractions from a to b. Each axis
  // narrows it, and the box is missed once nothing is left. Starting at -3 and moving 6 past a
  // half width of 1 gives 2/6 to 4/6.
  float t0 = 0.0f;
  float t1 = 1.0f;
  const glm::vec2 half{box.size.x * 0.5f, box.size.z * 0.5f};
  for (int axis = 0; axis < 2; ++axis) {
    // Parallel to this pair of sides: dividing would blow up. The segment is either outside them
    // for its whole length or not limited by them.
    if (std::abs(d[axis]) < 1e-9f) {
      if (std::abs(p[axis]) > half[axis]) return false;
      continue;
    }
    float ta = (-half[axis] - p[axis]) / d[axis];
    float tb = (half[axis] - p[axis]) / d[axis];
    // Moving in the negative direction meets the far side first, so the two are put in order.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // Strictly greater, so a segment that just touches a corner counts as blocked.
    if (t0 > t1) return false;
  }
  return true;
}

// Every arena the game ships: enough points, and each spawn point faces into the arena and is
// out of sight of most others.
TEST(ArenaTest, EveryShippedArenaIsPlayable) {
  const std::filesystem::path folder = std::filesystem::path(scenes::AssetsFolder()) / "arenas";
  int arenas = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    ++arenas;
    SCOPED_TRACE(entry.path().filename().string());
    std::string error;
    const auto arena = scenes::LoadArena(entry.path().string(), error);
    ASSERT_TRUE(arena) << error;
    EXPECT_GE(arena->spawn_points.size(), 10u);
    EXPECT_GE(arena->roaming_points.size(), 10u);

    for (std::size_t i = 0; i < arena->spawn_points.size(); ++i) {
      const scenes::ArenaSpawn& spawn = arena->spawn_points[i];
      // No wall within 3 units straight ahead.
      const float yaw = glm::radians(spawn.yaw);
      // Yaw 0 faces +z and yaw 90 faces +x.
      const glm::vec3 ahead = spawn.position + 3.0f * glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
      for (const auto& box : arena->boxes)
        EXPECT_FALSE(blocks(box, spawn.position, ahead, spawn.position.y + 1.5f))
            << "spawn point " << i << " faces " << box.name;
      // Nobody spawns in sight of three others (a clear line within a bot's sight range).
      int in_sight = 0;
      for (std::size_t j = 0; j < arena->spawn_points.size(); ++j) {
        if (i == j) continue;
        const glm::vec3 a = spawn.position;
        const glm::vec3 b = arena->spawn_points[j].position;
        if (glm::distance(a, b) > 30.0f) continue;
        bool clear = true;
        // Tested at the eye height of the higher point: for ground at 0 and 2 that is 3.5, so a
        // low wall between them does not count as cover.
        for (const auto& box : arena->boxes) clear &= !blocks(box, a, b, std::max(a.y, b.y) + 1.5f);
        in_sight += clear;
      }
      EXPECT_LT(in_sight, 3) << "spawn point " << i;
    }
  }
  // An empty folder would otherwise pass without one arena being checked.
  EXPECT_GE(arenas, 1);
}

TEST(ArenaTest, BrokenFilesNameTheFileAndTheField) {
  // Holds exactly 10 spawn points and 10 roaming points, the fewest the checks here accept, so
  // taking away a single spawn point is enough to break it.
  const std::string good = R"({"name": "A", "floor": {"size": [10, 10], "tag": "walls"},
    "boxes": [{"name": "B", "tag": "walls", "center": [0, 1, 0], "size": [1, 2, 1]}],
    "spawn_points": [)" + [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += std::string(i ? "," : "") + R"({"position": [1, 0, 1]})";
    return s;
  }() + R"(], "roaming_points": [)" + [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += std::string(i ? "," : "") + "[2, 0, 2]";
    return s;
  }() + "]}";
  std::string error;
  // The unedited text must parse, or the cases below could fail for a reason other than their
  // edit.
  ASSERT_TRUE(scenes::ParseArena(good, error)) << error;

  struct Case {
    std::string from;
    std::string to;
    std::string expected;
  };
  const Case cases[] = {
      {"\"size\": [1, 2, 1]", "\"size\": [1, 2]", "boxes[0].size: expected 3 numbers"},
      {"\"size\": [1, 2, 1]", "\"size\": [1, -2, 1]", "boxes[0].size: every side must be above 0"},
      {"\"tag\": \"walls\", \"center\"", "\"center\"", "boxes[0].tag: expected a text"},
      {"\"size\": [10, 10]", "\"size\": \"big\"", "floor.size: expected 2 numbers"},
      {"[2, 0, 2]", "[2, 0, 99]", "roaming_points[0]: outside the floor"},
      {"{\"position\": [1, 0, 1]},", "", "spawn_points: expected a list of at least 10"},
      {"\"name\": \"A\",", "", "arena.name: expected a text"},
      {"\"size\": [1, 2, 1]", "\"size\": [1, 2, 1], \"surface\": \"lava\"", "boxes[0].surface: expected one of"},
      {"{\"name\"", "[{\"name\"", "not valid JSON"},
      // Finite as a double, infinite as the float the game keeps.
      {"\"center\": [0, 1, 0]", "\"center\": [1e39, 1, 0]", "boxes[0].center[0]: expected a number within"},
      {"[2, 0, 2]", "[2, 1e400, 2]", "not valid JSON"},
      {"\"size\": [10, 10]", "\"size\": [10, 600]", "floor.size: each side must be at most 500"},
      {"\"center\": [0, 1, 0]", "\"center\": [0, 300, 0]", "boxes[0].center: lies more than 250"},
      {"\"size\": [1, 2, 1]", "\"size\": [1, 2, 900]", "boxes[0].size: each side must be at most 500"},
      {"{\"position\": [1, 0, 1]}", "{\"position\": [1, -1e30, 1]}", "spawn_points[0].position: lies more"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    // Replaces the first match only, which is why the expected messages name index 0. The searched
    // text must occur in the good file: replace throws when find returns npos.
    text.replace(text.find(c.from), c.from.size(), c.to);
    error.clear();
    EXPECT_FALSE(scenes::ParseArena(text, error)) << c.expected;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }

  std::string crowded = good;
  // Must match the box in the good text character for character, because it is searched for there.
  const std::string box = R"({"name": "B", "tag": "walls", "center": [0, 1, 0], "size": [1, 2, 1]})";
  std::string boxes;
  // The <= is intended: it makes one box more than the limit, 1025 against 1024.
  for (std::size_t i = 0; i <= scenes::kMaxArenaBoxes; ++i) boxes += (i ? "," : "") + box;
  crowded.replace(crowded.find(box), box.size(), boxes);
  EXPECT_FALSE(scenes::ParseArena(crowded, error));
  EXPECT_NE(error.find("boxes: 1025 boxes, more than the 1024"), std::string::npos) << error;

  test::TempDir dir;
  test::write_file(dir.file("arena.json"), "{");
  EXPECT_FALSE(scenes::LoadArena(dir.file("arena.json"), error));
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(error.rfind(dir.file("arena.json"), 0), 0u) << "the message starts with the file: " << error;
}

}  // namespace
