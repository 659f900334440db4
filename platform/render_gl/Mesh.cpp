#include "platform/render_gl/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace pb::render {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::uint16_t kSphereVariant = 20;  // 1.0 / kCapsuleHeightStep

std::uint16_t index_of(const MeshData& m) { return static_cast<std::uint16_t>(m.vertices.size()); }

void add_triangle(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Rows of vertices around the Y axis, from the top down: row r has `segments + 1` vertices (the
// seam is doubled so u runs 0..1). Each row is a polar angle and a height offset; consecutive
// rows are joined by quads wound outward. The first and last rows may be poles.
struct Row {
  float theta;     // polar angle from +Y
  float y_offset;  // added to the unit-sphere height (capsule halves)
};

void add_lathe(MeshData& m, const std::vector<Row>& rows, int segments, float total_height) {
  const auto base = index_of(m);
  for (const Row& row : rows) {
    const float st = std::sin(row.theta);
    const float ct = std::cos(row.theta);
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
      const glm::vec3 n{st * std::cos(phi), ct, st * std::sin(phi)};
      const glm::vec3 p = n * 0.5f + glm::vec3(0.0f, row.y_offset, 0.0f);
      const float v = 0.5f - p.y / total_height;
      m.vertices.push_back({p, n, {static_cast<float>(j) / static_cast<float>(segments), v}});
    }
  }
  const int stride = segments + 1;
  const int last = static_cast<int>(rows.size()) - 1;
  for (int r = 0; r < last; ++r) {
    const bool top_pole = r == 0 && rows[0].theta <= 0.0f;
    const bool bottom_pole = r + 1 == last && rows[static_cast<std::size_t>(last)].theta >= kPi;
    for (int j = 0; j < segments; ++j) {
      const auto a = static_cast<std::uint16_t>(base + r * stride + j);
      const auto b = static_cast<std::uint16_t>(a + stride);
      if (!top_pole) add_triangle(m, a, static_cast<std::uint16_t>(a + 1), b);
      if (!bottom_pole) add_triangle(m, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(b + 1), b);
    }
  }
}

// One face of a box or a plane: `n` is the outward normal and cross(u, v) == n.
void add_quad(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
  const auto base = index_of(m);
  const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (const glm::vec2 c : corners)
    m.vertices.push_back({centre + c.x * u + c.y * v, n, c + glm::vec2(0.5f)});
  add_triangle(m, base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2));
  add_triangle(m, base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3));
}

}  // namespace

std::uint16_t capsule_variant(float diameter, float height) {
  if (!(diameter > 0.0f) || !(height > diameter)) return kSphereVariant;
  const float steps = std::round(height / diameter / kCapsuleHeightStep);
  return static_cast<std::uint16_t>(std::clamp(steps, static_cast<float>(kSphereVariant), 2000.0f));
}

float capsule_height_of(std::uint16_t variant) {
  return static_cast<float>(std::max(variant, kSphereVariant)) * kCapsuleHeightStep;
}

namespace {
// Per level: segments round the axis, sphere rings, capsule cap rings.
struct Detail {
  int segments, rings, cap_rings;
  float largest_radius_px;  // the level serves radii below this
};
// Where a level's facets sink furthest below the true surface (the middle of a quad's diagonal,
// measured in MeshTest) the outline is a pixel inside the circle's at 7.4 pixels of radius for
// 8 segments and at 15.4 for 12. Without antialiasing an edge is a pixel's stair anyway.
// Rings step by the same angle as the segments, and segments come in fours so every level keeps
// the full extent along each axis.
constexpr Detail kDetails[kDetailLevels] = {{16, 12, 5, 1e30f}, {12, 6, 3, 15.4f}, {8, 4, 2, 7.4f}};
}  // namespace

std::uint8_t detail_for(float radius_px) {
  std::uint8_t level = 0;
  while (level + 1 < kDetailLevels && radius_px < kDetails[level + 1].largest_radius_px) ++level;
  return level;
}

MeshData make_mesh(Primitive primitive, std::uint16_t variant, std::uint8_t detail) {
  const Detail& d = kDetails[std::min<std::size_t>(detail, kDetailLevels - 1)];
  switch (primitive) {
    case Primitive::Box: return make_box();
    case Primitive::Sphere: return make_sphere(d.segments, d.rings);
    case Primitive::Capsule: return make_capsule(capsule_height_of(variant), d.segments, d.cap_rings);
    case Primitive::Plane: return make_plane();
    case Primitive::Disc: return make_disc();
    case Primitive::Cylinder: return make_cylinder(d.segments);
  }
  return make_box();
}

MeshData make_box() {
  MeshData m;
  const glm::vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  add_quad(m, x * 0.5f, y, z, x);
  add_quad(m, -x * 0.5f, z, y, -x);
  add_quad(m, y * 0.5f, z, x, y);
  add_quad(m, -y * 0.5f, x, z, -y);
  add_quad(m, z * 0.5f, x, y, z);
  add_quad(m, -z * 0.5f, y, x, -z);
  return m;
}

MeshData make_sphere(int segments, int rings) {
  MeshData m;
  std::vector<Row> rows;
  for (int i = 0; i <= rings; ++i)
    rows.push_back({kPi * static_cast<float>(i) / static_cast<float>(rings), 0.0f});
  add_lathe(m, rows, segments, 1.0f);
  return m;
}

MeshData make_capsule(float height, int segments, int cap_rings) {
  MeshData m;
  const float half_cylinder = std::max(height - 1.0f, 0.0f) * 0.5f;
  std::vector<Row> rows;
  for (int i = 0; i <= cap_rings; ++i)
    rows.push_back({0.5f * kPi * static_cast<float>(i) / static_cast<float>(cap_rings), half_cylinder});
  for (int i = 0; i <= cap_rings; ++i)
    rows.push_back({0.5f * kPi * (1.0f + static_cast<float>(i) / static_cast<float>(cap_rings)),
                    -half_cylinder});
  add_lathe(m, rows, segments, std::max(height, 1.0f));
  return m;
}

MeshData make_plane() {
  MeshData m;
  add_quad(m, glm::vec3(0.0f), {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  // Plane's uv follows x and z like the disc's.
  for (Vertex& v : m.vertices) v.uv = {v.position.x + 0.5f, v.position.z + 0.5f};
  return m;
}

MeshData make_disc(int segments) {
  MeshData m;
  const glm::vec3 up{0, 1, 0};
  m.vertices.push_back({glm::vec3(0.0f), up, {0.5f, 0.5f}});
  for (int j = 0; j < segments; ++j) {
    const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    const glm::vec3 p{0.5f * std::cos(phi), 0.0f, 0.5f * std::sin(phi)};
    m.vertices.push_back({p, up, {p.x + 0.5f, p.z + 0.5f}});
  }
  for (int j = 0; j < segments; ++j) {
    const auto here = static_cast<std::uint16_t>(1 + j);
    const auto next = static_cast<std::uint16_t>(1 + (j + 1) % segments);
    add_triangle(m, 0, next, here);
  }
  return m;
}

MeshData make_cylinder(int segments) {
  MeshData m;
  // The side: one ring at each end, normals straight out; the seam is doubled so u runs 0..1.
  for (int j = 0; j <= segments; ++j) {
    const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    const glm::vec3 n{std::cos(phi), 0.0f, std::sin(phi)};
    const float u = static_cast<float>(j) / static_cast<float>(segments);
    m.vertices.push_back({n * 0.5f + glm::vec3(0.0f, 0.5f, 0.0f), n, {u, 0.0f}});
    m.vertices.push_back({n * 0.5f - glm::vec3(0.0f, 0.5f, 0.0f), n, {u, 1.0f}});
  }
  for (int j = 0; j < segments; ++j) {
    const auto top = static_cast<std::uint16_t>(2 * j);
    const auto bottom = static_cast<std::uint16_t>(top + 1);
    add_triangle(m, top, static_cast<std::uint16_t>(top + 2), bottom);
    add_triangle(m, static_cast<std::uint16_t>(top + 2), static_cast<std::uint16_t>(bottom + 2), bottom);
  }
  // The caps: fans round a centre.
  for (const float side : {1.0f, -1.0f}) {
    const glm::vec3 n{0.0f, side, 0.0f};
    const auto centre = index_of(m);
    m.vertices.push_back({n * 0.5f, n, {0.5f, 0.5f}});
    for (int j = 0; j < segments; ++j) {
      const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
      const glm::vec3 p{0.5f * std::cos(phi), 0.5f * side, 0.5f * std::sin(phi)};
      m.vertices.push_back({p, n, {p.x + 0.5f, p.z + 0.5f}});
    }
    for (int j = 0; j < segments; ++j) {
      const auto here = static_cast<std::uint16_t>(centre + 1 + j);
      const auto next = static_cast<std::uint16_t>(centre + 1 + (j + 1) % segments);
      if (side > 0.0f)
        add_triangle(m, centre, next, here);
      else
        add_triangle(m, centre, here, next);
    }
  }
  return m;
}

}  // namespace pb::render
