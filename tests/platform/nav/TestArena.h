#pragma once
// A small walled arena for navigation tests: a 20 x 20 floor at y = 0, walls 2 high round its
// edge, and one 4 x 2 x 4 box in the middle that blocks the straight line from west to east.
#include <cmath>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/nav/NavMesh.h"

namespace test {

inline constexpr float kArenaHalf = 10.0f;
inline constexpr glm::vec3 kBoxCentre{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kBoxHalf{2.0f, 1.0f, 2.0f};

inline pb::NavGeometry arena_geometry() {
  pb::NavGeometry g;
  g.add_floor(glm::vec3(0.0f), glm::vec2(2.0f * kArenaHalf));
  const float h = kArenaHalf;
  g.add_box({0, 1, h}, {h, 1, 0.25f});
  g.add_box({0, 1, -h}, {h, 1, 0.25f});
  g.add_box({h, 1, 0}, {0.25f, 1, h});
  g.add_box({-h, 1, 0}, {0.25f, 1, h});
  g.add_box(kBoxCentre, kBoxHalf);
  return g;
}

/// The arena's mesh, built once for the whole test run.
inline std::shared_ptr<const pb::NavMesh> arena_mesh() {
  static const auto mesh =
      std::make_shared<const pb::NavMesh>(pb::NavMesh::build(arena_geometry()));
  return mesh;
}

/// True when `p` lies inside the box's footprint grown by `margin`.
inline bool inside_box(glm::vec3 p, float margin = 0.0f) {
  return std::abs(p.x - kBoxCentre.x) < kBoxHalf.x + margin &&
         std::abs(p.z - kBoxCentre.z) < kBoxHalf.z + margin;
}

}  // namespace test
