#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/render_gl/DrawList.h"
#include "platform/render_gl/Mesh.h"

namespace {

using pb::Primitive;
using pb::render::MeshData;
constexpr std::uint8_t kCoarsest = pb::render::kDetailLevels - 1;

struct Shape {
  const char* name;
  MeshData mesh;
  glm::vec3 half_extent;  // the mesh lies within +-this
  bool closed;            // a solid: every normal points away from the centre
};

// Every primitive: indices in range, unit normals, triangles wound so their geometric normal
// agrees with the vertex normals (what back-face culling relies on), and the documented size.
TEST(MeshTest, PrimitivesAreWoundOutwardWithUnitNormalsAndTheirDocumentedSize) {
  const Shape shapes[] = {
      {"box", pb::render::make_box(), glm::vec3(0.5f), true},
      {"sphere", pb::render::make_sphere(), glm::vec3(0.5f), true},
      {"capsule", pb::render::make_capsule(2.5f), {0.5f, 1.25f, 0.5f}, true},
      {"plane", pb::render::make_plane(), {0.5f, 0.0f, 0.5f}, false},
      {"disc", pb::render::make_disc(), {0.5f, 0.0f, 0.5f}, false},
      {"cylinder", pb::render::make_cylinder(), glm::vec3(0.5f), true},
      {"sphere, middle detail", pb::render::make_mesh(Primitive::Sphere, 0, 1), glm::vec3(0.5f), true},
      {"sphere, least detail", pb::render::make_mesh(Primitive::Sphere, 0, kCoarsest), glm::vec3(0.5f), true},
      {"cylinder, least detail", pb::render::make_mesh(Primitive::Cylinder, 0, kCoarsest), glm::vec3(0.5f), true},
      {"capsule, least detail",
       pb::render::make_mesh(Primitive::Capsule, pb::render::capsule_variant(1.0f, 2.5f), kCoarsest),
       {0.5f, 1.25f, 0.5f}, true},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const MeshData& m = s.mesh;
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      if (s.closed && glm::length(v.position) > 1e-3f) {
        EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
      }
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(hi[a], s.half_extent[a], 1e-4f);
      EXPECT_NEAR(lo[a], -s.half_extent[a], 1e-4f);
    }
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(m.indices[i + 2], m.vertices.size());
      const auto& a = m.vertices[m.indices[i]];
      const auto& b = m.vertices[m.indices[i + 1]];
      const auto& c = m.vertices[m.indices[i + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle at " << i;
      EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i << " faces inward";
    }
  }
}

// The largest gap, in diameters, between a rounded mesh's edges and the true surface: where an
// edge's midpoint sinks below it.
float deepest_edge(const MeshData& m, float half_height) {
  float deepest = 0.0f;
  for (std::size_t i = 0; i < m.indices.size(); ++i) {
    const glm::vec3 a = m.vertices[m.indices[i]].position;
    const glm::vec3 b = m.vertices[m.indices[i % 3 == 2 ? i - 2 : i + 1]].position;
    glm::vec3 mid = (a + b) * 0.5f;
    // On a capsule, the distance is to the axis segment, not to the centre.
    mid.y = std::copysign(std::max(std::abs(mid.y) - half_height, 0.0f), mid.y);
    deepest = std::max(deepest, 0.5f - glm::length(mid));
  }
  return deepest;
}

// Coarser meshes are picked only for things small enough that their outline stays within a
// pixel of the true one; they really are cheaper; smaller never means finer.
TEST(MeshTest, CoarserDetailIsPickedOnlyWhereItsOutlineStaysWithinAPixel) {
  const std::uint16_t capsule = pb::render::capsule_variant(1.0f, 2.0f);
  std::size_t triangles[2] = {~std::size_t{0}, ~std::size_t{0}};
  for (std::uint8_t level = 0; level < pb::render::kDetailLevels; ++level) {
    const MeshData meshes[2] = {pb::render::make_mesh(Primitive::Sphere, 0, level),
                                pb::render::make_mesh(Primitive::Capsule, capsule, level)};
    for (int k = 0; k < 2; ++k) {
      EXPECT_LT(meshes[k].indices.size(), triangles[k]) << "level " << int(level);
      triangles[k] = meshes[k].indices.size();
    }
  }
  std::uint8_t previous = pb::render::kDetailLevels;
  for (float radius_px = 0.25f; radius_px < 200.0f; radius_px *= 1.1f) {
    const std::uint8_t level = pb::render::detail_for(radius_px);
    ASSERT_LT(level, pb::render::kDetailLevels);
    EXPECT_LE(level, previous) << radius_px;
    previous = level;
    if (level == 0) continue;  // the full mesh is what everything near looks like
    SCOPED_TRACE(radius_px);
    // A unit mesh is one diameter across: gaps in diameters times 2 r are pixels.
    EXPECT_LE(deepest_edge(pb::render::make_mesh(Primitive::Sphere, 0, level), 0.0f) * 2.0f * radius_px, 1.0f);
    EXPECT_LE(deepest_edge(pb::render::make_mesh(Primitive::Capsule, capsule, level), 0.5f) * 2.0f * radius_px, 1.0f);
  }
  EXPECT_EQ(pb::render::detail_for(1.0f), kCoarsest);
  EXPECT_EQ(pb::render::detail_for(100.0f), 0);
}

// A capsule keeps round ends whatever its proportions: the mesh is picked by height in steps and
// scaled uniformly, so the drawn capsule has the renderer's size.
TEST(MeshTest, CapsuleMeshMatchesItsSizeThroughVariantAndScale) {
  struct Case {
    glm::vec3 size;
    float mesh_height;  // in diameters
  };
  const Case cases[] = {
      {{1.0f, 2.0f, 1.0f}, 2.0f},
      {{0.8f, 1.8f, 0.8f}, 2.25f},
      {{1.0f, 1.6f, 1.0f}, 1.6f},
      {{1.0f, 0.5f, 1.0f}, 1.0f},  // shorter than wide: a sphere
  };
  for (const Case& c : cases) {
    const pb::render::MeshKey key = pb::render::mesh_key(Primitive::Capsule, c.size);
    EXPECT_NEAR(pb::render::capsule_height_of(key.variant), c.mesh_height, 1e-4f);
    const glm::vec3 scale = pb::render::mesh_scale(Primitive::Capsule, c.size, key.variant);
    EXPECT_NEAR(scale.x, scale.y, 1e-4f) << "ends would be squashed";
    EXPECT_NEAR(scale.x * c.mesh_height, std::max(c.size.y, c.size.x), 1e-4f);
  }
}

}  // namespace
