/*
 * Builds navigation meshes from a small walled arena and from broken input, and checks what the
 * builder logs and what the finished meshes answer. The build tests make their own meshes under a
 * log capture, because they count the messages of one build. The query tests share a single
 * read-only arena mesh through the fixture, so they do not depend on each other's order. Expected
 * positions follow from the arena's measurements and a walker radius of 0.5, with slack for the
 * voxel grid the ground is sampled on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestArena.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMesh.h"

namespace {

using test::inside_box;

class NavMeshTest : public ::testing::Test {
 protected:
  // The reference outlives the call because a static pointer inside arena_mesh keeps the mesh
  // alive.
  static const pb::NavMesh& mesh() { return *test::arena_mesh(); }
};

TEST(NavMeshBuildTest, BuildLogsTimeAndPolygonCount) {
  // The capture has to be in place before the build starts, or the single message expected below
  // would be missed.
  pb::LogCapture log;
  const pb::NavMesh mesh = pb::NavMesh::build(test::arena_geometry());
  ASSERT_TRUE(mesh.valid());
  EXPECT_GT(mesh.polygon_count(), 0);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Info);
  EXPECT_TRUE(log.contains("Navigation mesh built in "));
  EXPECT_TRUE(log.contains(" ms (" + std::to_string(mesh.polygon_count()) + " polygons)"));
}

TEST(NavMeshBuildTest, BadInputLogsAnErrorAndGivesAnEmptyMesh) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    pb::NavGeometry geometry;
    pb::NavMeshBuildSettings settings;
    const char* reason;
  };
  pb::NavGeometry upside_down;  // a floor seen from below: nothing to stand on
  // The edges (2, 0, 0) and (0, 0, 2) have the cross product (0, -4, 0), so the face points down.
  upside_down.add_triangle({0, 0, 0}, {2, 0, 0}, {0, 0, 2});
  pb::NavGeometry wall_only;  // upright in the x-y plane: no extent along z
  wall_only.add_triangle({0, 0, 0}, {0, 2, 0}, {2, 0, 0});
  pb::NavGeometry bad_index = test::arena_geometry();
  // The vertex count is the first index out of range.
  bad_index.indices.back() = static_cast<int>(bad_index.vertices.size());
  pb::NavGeometry dangling = test::arena_geometry();
  // One index fewer leaves the last triangle with two corners.
  dangling.indices.pop_back();
  pb::NavGeometry not_finite = test::arena_geometry();
  not_finite.vertices[1].y = nan;
  pb::NavMeshBuildSettings zero_cell;
  zero_cell.cell_size = 0.0f;
  pb::NavMeshBuildSettings nan_slope;
  nan_slope.agent_max_slope = nan;
  pb::NavMeshBuildSettings tiny_cells;
  // The 20-unit floor alone would need 20000 cells along each side, or 400 million in all.
  tiny_cells.cell_size = 0.001f;

  const Case cases[] = {
      {"empty", {}, {}, "no triangles"},
      {"upside down", upside_down, {}, "no walkable surface"},
      {"no ground area", wall_only, {}, "no ground area"},
      {"index out of range", bad_index, {}, "outside the"},
      {"index count", dangling, {}, "not a multiple of 3"},
      {"vertex not finite", not_finite, {}, "not finite"},
      {"cell size", test::arena_geometry(), zero_cell, "cell_size"},
      {"slope NaN", test::arena_geometry(), nan_slope, "agent_max_slope"},
      {"grid too large", test::arena_geometry(), tiny_cells, "raise cell_size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so that the count of one message covers this build alone.
    pb::LogCapture log;
    const pb::NavMesh mesh = pb::NavMesh::build(c.geometry, c.settings);
    EXPECT_FALSE(mesh.valid());
    EXPECT_EQ(mesh.polygon_count(), 0);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Error);
    EXPECT_TRUE(log.contains("Navigation mesh build failed: ")) << log.entries()[0].text;
    EXPECT_TRUE(log.contains(c.reason)) << log.entries()[0].text;
    // An empty mesh answers every query with "nothing".
    EXPECT_FALSE(mesh.nearest_point({0, 0, 0}));
    // On the intact arena this spot is open floor, so the answer no comes from the mesh being
    // empty.
    EXPECT_FALSE(mesh.is_on_mesh({-5, 0, 0}));
    EXPECT_EQ(mesh.find_path({-5, 0, 0}, {5, 0, 0}).status, pb::PathStatus::None);
    EXPECT_FALSE(mesh.random_point([] { return 0.5f; }));
  }
}

TEST_F(NavMeshTest, PointsOnAndOffTheMesh) {
  struct Case {
    const char* name;
    glm::vec3 point;
    bool on_mesh;
  };
  // The box's side is at x = 2 and the walker's radius is 0.5, so ground beside it starts near
  // 2.5: 2.3 is too close and 3.0 is clear. The two heights show that a point may float a little
  // above the ground, but not 1.5 above it.
  const Case cases[] = {
      {"open floor", {-6, 0, -6}, true},
      {"a little above the floor", {-6, 0.4f, 3}, true},
      {"well above the floor", {-6, 1.5f, 3}, false},
      {"inside the box", {0, 0, 0}, false},
      {"beside the box, inside the clearance", {2.3f, 0, 0}, false},
      {"beside the box, past the clearance", {3.0f, 0, 0}, true},
      {"beyond the outer wall", {12, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mesh().is_on_mesh(c.point), c.on_mesh);
  }
}

TEST_F(NavMeshTest, NearestPointLeavesObstaclesForTheClosestWalkableSpot) {
  // From inside the box the nearest ground lies past its side by the walker's radius, and at
  // most one voxel more where the side falls on a voxel boundary.
  const auto from_box = mesh().nearest_point({1.5f, 0, 0.3f});
  ASSERT_TRUE(from_box);
  // The side at 2.0 plus the radius 0.5 gives 2.5, less 0.05 for rounding.
  EXPECT_GE(from_box->x, 2.45f);
  EXPECT_LE(from_box->x, 2.5f + mesh().settings().cell_size + 0.05f);
  // The near side is 0.5 away along x, while the sides along z are 1.7 or more away, so the point
  // moves out along x and z stays about the same.
  EXPECT_NEAR(from_box->z, 0.3f, 0.15f);
  EXPECT_TRUE(mesh().is_on_mesh(*from_box));

  // Beyond the outer wall the nearest ground is just inside it.
  const auto from_outside = mesh().nearest_point({12, 1, -3});
  ASSERT_TRUE(from_outside);
  // The wall's inner face is at 10 - 0.25 = 9.75, and the radius takes off another 0.5.
  EXPECT_NEAR(from_outside->x, 9.25f, 0.15f);
  EXPECT_NEAR(from_outside->y, 0.0f, 0.1f);

  // Outside the search box there is nothing.
  EXPECT_FALSE(mesh().nearest_point({30, 0, 0}));
  // A reach of 1 from x = 12 gets no further than 11, short of the ground that ends near 9.25.
  EXPECT_FALSE(mesh().nearest_point({12, 1, -3}, {1, 1, 1}));
}

TEST_F(NavMeshTest, PathGoesRoundTheBox) {
  const pb::NavPath path = mesh().find_path({-6, 0, 0}, {6, 0, 0});
  ASSERT_EQ(path.status, pb::PathStatus::Complete);
  // A straight walk would have two corners, its start and its end.
  ASSERT_GE(path.corners.size(), 3u) << "it must turn at the box";
  EXPECT_NEAR(glm::distance(path.corners.front(), glm::vec3(-6, 0, 0)), 0.0f, 0.1f);
  EXPECT_NEAR(glm::distance(path.corners.back(), glm::vec3(6, 0, 0)), 0.0f, 0.1f);
  // The straight line is 12 long. Turning at (-2.5, 2.5) and (2.5, 2.5) gives 4.3 + 5 + 4.3 =
  // 13.6, so the bounds allow for voxel error but not for a cut through the box or a wide detour.
  EXPECT_GT(path.length(), 12.5f);
  EXPECT_LT(path.length(), 16.0f);
  // No leg of the walk cuts through the box.
  for (std::size_t i = 1; i < path.corners.size(); ++i)
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
      EXPECT_FALSE(inside_box(glm::mix(path.corners[i - 1], path.corners[i], t), 0.4f));
}

TEST_F(NavMeshTest, PathToAnUnreachableSpotEndsAtTheClosestReachablePoint) {
  // A second walled pen beside the arena has ground of its own that no path reaches.
  pb::NavGeometry g = test::arena_geometry();
  // A floor takes its full size and a box its half size. This floor runs from x = 12 to 20,
  // leaving a gap of 2 beyond the arena's floor, which ends at 10.
  g.add_floor({16, 0, 0}, {8, 8});
  g.add_box({16, 1, 4}, {4, 1, 0.25f});
  g.add_box({16, 1, -4}, {4, 1, 0.25f});
  g.add_box({20, 1, 0}, {0.25f, 1, 4});
  const pb::NavMesh two_pens = pb::NavMesh::build(g);
  ASSERT_TRUE(two_pens.valid());
  const pb::NavPath path = two_pens.find_path({-6, 0, 0}, {16, 0, 0});
  ASSERT_EQ(path.status, pb::PathStatus::Partial);
  // The walk stops at the inside of the arena's east wall, at 10 - 0.25 - 0.5 = 9.25.
  EXPECT_NEAR(path.corners.back().x, 9.25f, 0.2f);
}

TEST_F(NavMeshTest, RandomPointsLieOnTheMeshAndRepeatWithTheSeed) {
  // Each call starts a new generator from the seed, so two calls with one seed draw the same
  // numbers.
  const auto draw = [&](std::uint64_t seed) {
    pb::Random random(seed);
    std::vector<glm::vec3> points;
    for (int i = 0; i < 50; ++i) {
      const auto p = mesh().random_point([&] { return random.value(); });
      // A draw that finds no point is left out, so the size of 50 checked below proves that none
      // failed.
      if (p) points.push_back(*p);
    }
    return points;
  };
  const std::vector<glm::vec3> first = draw(3);
  ASSERT_EQ(first.size(), 50u);
  for (const glm::vec3& p : first) EXPECT_TRUE(mesh().is_on_mesh(p)) << p.x << " " << p.z;
  // Compared exactly, since the same numbers on the same mesh must give the same floats.
  EXPECT_EQ(draw(3), first);
  EXPECT_NE(draw(4), first);
  // A generator that breaks the [0, 1) promise still gives points on the mesh.
  const auto edge = mesh().random_point([] { return 1.0f; });
  ASSERT_TRUE(edge);
  EXPECT_TRUE(mesh().is_on_mesh(*edge));
}

}  // namespace
