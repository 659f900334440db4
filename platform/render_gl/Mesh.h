#pragma once
// The primitive meshes, generated on the CPU. Each is unit-sized and centred on its origin so a
// MeshRenderer's size and offset become one scale and one translation:
//   box     edges of 1
//   sphere  diameter 1
//   capsule diameter 1, total height `capsule_height` (>= 1): a cylinder capped by half spheres
//   plane   1 x 1 in x and z, facing +Y
//   disc    diameter 1 in x and z, facing +Y
//   cylinder diameter 1 in x and z, height 1 along Y, capped at both ends
// Triangles wind counter-clockwise seen from outside in plain (x, y, z) arithmetic:
// cross(b - a, c - a) points along the outward normal.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/MeshRenderer.h"

namespace pb::render {

struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;  // 0..1 across each face (disc and plane: x, z mapped to u, v)
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;  // triangles
};

/// Capsule heights are kept in steps of this much (of the diameter), so a handful of capsule
/// meshes serve every shape in a scene.
inline constexpr float kCapsuleHeightStep = 0.05f;
/// The capsule height step index for a capsule of `diameter` and total `height`: 20 is a height
/// of one diameter (a sphere), never less.
std::uint16_t capsule_variant(float diameter, float height);
/// The height, in diameters, a variant stands for.
float capsule_height_of(std::uint16_t variant);

/// Rounded meshes come in coarser forms for things that cover few pixels: software renderers
/// pay per triangle, and a far head with 352 triangles costs as much as a wall. Level 0 is the
/// full mesh; each level after it has fewer segments round its axis.
inline constexpr std::uint8_t kDetailLevels = 3;
/// The coarsest level whose outline stays within a pixel (or texel) of the true one, for a
/// sphere, capsule or cylinder whose round part has a radius of `radius_px` pixels.
std::uint8_t detail_for(float radius_px);

/// A primitive's unit mesh. `variant` only matters for capsules (see capsule_variant); `detail`
/// (below kDetailLevels) only for spheres, capsules and cylinders.
MeshData make_mesh(Primitive primitive, std::uint16_t variant = 0, std::uint8_t detail = 0);

MeshData make_box();
/// [Limit: segments >= 3, rings >= 2]
MeshData make_sphere(int segments = 16, int rings = 12);
/// [Limit: height >= 1 diameter, segments >= 3, cap_rings >= 1]
MeshData make_capsule(float height, int segments = 16, int cap_rings = 5);
MeshData make_plane();
/// [Limit: segments >= 3]
MeshData make_disc(int segments = 32);
/// [Limit: segments >= 3]
MeshData make_cylinder(int segments = 16);

}  // namespace pb::render
