#pragma once
// What one frame draws, worked out on the CPU from the scene before any GL call, so its cost can
// be measured apart from the driver and tested without a GL context. The renderer reads the
// scene and writes nothing back.
//
// Passes, in drawing order:
//   shadow       opaque meshes with cast_shadow near the eye, seen from the sun
//   overlay      meshes under the camera's object (the gun in view), drawn first in a slice of
//                depth in front of the world, so they never poke through a wall the player
//                stands against and hide what lies behind them before it is shaded
//   opaque       every other solid mesh (alpha 1), culled to the view
//   splashes     discs with `decal` (paint splashes): lifted along their normal, cut to a splat
//   decals       other meshes with `decal`, lifted the same way
//   transparent  meshes with alpha < 1, far to near
//   bars         world-space bars, unlit, far to near
//
// What is drawn comes from the world's live lists (LiveList.h), never from a walk over every
// object: MeshRenderers, the eye (the first live Camera, in awake order), WorldBars and the root
// Canvases.
#include <compare>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/MeshRenderer.h"

namespace pb {
class Object;
class World;
}  // namespace pb

namespace pb::render {

struct MeshKey {
  Primitive primitive = Primitive::Box;
  std::uint16_t variant = 0;  // capsule height step (see capsule_variant); 0 otherwise
  std::uint8_t detail = 0;    // rounded meshes: 0 the full mesh, coarser above (Mesh.h)
  friend auto operator<=>(const MeshKey&, const MeshKey&) = default;
};

/// One drawn copy of a unit mesh; the GPU reads it per instance.
struct Instance {
  glm::mat4 model{1.0f};  // unit mesh to world
  glm::vec4 colour{1.0f};
  glm::vec4 params{0.0f};  // y: a number in 0..1 that stays with the object (varies splat shapes)
};

/// The surface programs: each pattern is its own program so a pixel pays for one pattern only.
/// Plain, metal and rubber share the plain one; glow has its own, unlit, so a muzzle flash near
/// the eye costs next to nothing per pixel.
enum Look : std::uint8_t {
  kLookPlain,
  kLookPlanks,
  kLookConcrete,
  kLookInflatable,
  kLookGrass,
  kLookNet,
  kLookGlow,
  kLookCount
};
Look look_of(Surface surface);

/// A run of instances of one mesh, drawn with one surface program.
struct Batch {
  MeshKey mesh;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  Look look = kLookPlain;
};

struct View {
  bool has_camera = false;
  glm::mat4 view{1.0f};        // world to the GL eye frame (looking down -Z)
  glm::mat4 projection{1.0f};
  glm::vec3 eye{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  float near_plane = 0.05f;
  float far_plane = 250.0f;
};

namespace detail {
struct PendingItem {
  std::uint8_t pass;
  Look look;  // kLookPlain outside the opaque pass, but for glow in the transparent one
  MeshKey mesh;
  float depth;         // along the view direction; sorts the transparent pass
  std::uint32_t order; // scene order, the last tie-break (sorting then needs no scratch memory)
  Instance instance;
};
}  // namespace detail

struct DrawLists {
  View view;
  std::vector<Instance> instances;  // every main-pass instance, batch after batch
  std::vector<Batch> opaque;
  std::vector<Batch> splashes;
  std::vector<Batch> decals;
  std::vector<Batch> transparent;
  std::vector<Batch> bars;
  std::vector<Batch> overlay;
  std::vector<Instance> shadow_instances;
  std::vector<Batch> shadow;
  /// World to the shadow map's clip space (x, y in -1..1, depth 0..1 after the bias), fitted to
  /// the part of the view that shadows fall on (see kShadowDistance); and the map's extent in
  /// world units along its wider side.
  glm::mat4 light_view_projection{1.0f};
  float shadow_extent = 1.0f;
  /// Scaled game seconds (clouds drift with them).
  float time = 0.0f;
  /// Root canvases (a Canvas with none above it), in awake order.
  std::vector<const Object*> canvases;
  std::uint32_t culled = 0;  // meshes outside the view this frame

  void clear();

  // Scratch kept between frames so building allocates nothing once warm.
  std::vector<detail::PendingItem> pending_;
  std::vector<detail::PendingItem> pending_shadow_;
};

/// Shadows are drawn on what lies within this many units of the eye; the shadow map covers the
/// view out to here, between the floor and kShadowCeiling, seen from the sun.
inline constexpr float kShadowDistance = 30.0f;
inline constexpr float kShadowCeiling = 4.0f;
/// Texels along each edge of the shadow map.
inline constexpr int kShadowMapSize = 1024;
/// Depth (units) of the sun's view.
inline constexpr float kShadowDepth = 160.0f;
/// Toward the sun, by default.
inline constexpr glm::vec3 kDefaultSunDirection{0.55f, 0.62f, -0.56f};

/// Fills `out` (its buffers are reused from frame to frame) from the live objects of `world`,
/// for a view of width / height = `aspect` and `rows` pixels high, lit from `sun_direction`
/// (toward the sun). Spheres, capsules and cylinders get the coarsest mesh that looks the same
/// at the size they cover on the screen, or in the shadow map.
void build_draw_lists(const World& world, float aspect, DrawLists& out,
                      glm::vec3 sun_direction = kDefaultSunDirection, float rows = 720.0f);

/// The scale that turns a primitive's unit mesh into a MeshRenderer of `size`.
glm::vec3 mesh_scale(Primitive primitive, glm::vec3 size, std::uint16_t variant);
/// The mesh a MeshRenderer of `primitive` and `size` draws with.
MeshKey mesh_key(Primitive primitive, glm::vec3 size);

}  // namespace pb::render
