#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"

namespace {

using pb::Primitive;
using pb::render::MeshData;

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
