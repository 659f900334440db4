#include "platform/render_gl/DrawList.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render_gl/Mesh.h"
#include "platform/render/WorldBar.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"

namespace pb::render {
namespace {

enum Pass : std::uint8_t { kOpaque, kSplash, kDecal, kTransparent, kBar, kOverlay, kPassCount };

constexpr float kPi = 3.14159265358979f;
constexpr float kDecalLift = 0.012f;        // units along the surface normal
// Meshes that would cover less than about a pixel (radius over distance, at 720 rows and a
// 70 degree view) are left out, and ones smaller than about two shadow texels cast no shadow.
constexpr float kTinyAngle = 0.0012f;
constexpr float kSmallestCaster = 2.0f;  // shadow texels of bounding radius
constexpr float kBarBorder = 0.025f;        // units of dark frame around a world bar
constexpr glm::vec4 kBarBack{0.04f, 0.04f, 0.05f, 0.65f};

// A number in 0..1 that stays with an object for its life and differs between neighbours.
float object_number(const Object& o) {
  const float x = static_cast<float>(o.id().slot) * 0.6180339887f;
  return x - std::floor(x);
}

glm::vec3 half_extent(const MeshKey& key) {
  switch (key.primitive) {
    case Primitive::Capsule: return {0.5f, 0.5f * capsule_height_of(key.variant), 0.5f};
    case Primitive::Plane:
    case Primitive::Disc: return {0.5f, 0.0f, 0.5f};
    default: return glm::vec3(0.5f);
  }
}

// Bounding sphere radius of a unit mesh under `m`.
float bounding_radius(const glm::mat4& m, const MeshKey& key) {
  const glm::vec3 e = half_extent(key);
  const glm::vec3 a = glm::vec3(m[0]) * e.x;
  const glm::vec3 b = glm::vec3(m[1]) * e.y;
  const glm::vec3 c = glm::vec3(m[2]) * e.z;
  return std::sqrt(glm::dot(a, a) + glm::dot(b, b) + glm::dot(c, c));
}

// Radius of the round part of a sphere, capsule or cylinder under `m`, the size its outline's
// segments are measured against.
float round_radius(const glm::mat4& m, const MeshKey& key) {
  const float across = std::max(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[2])));
  return 0.5f * (key.primitive == Primitive::Sphere ? std::max(across, glm::length(glm::vec3(m[1]))) : across);
}

bool has_detail_levels(Primitive p) {
  return p == Primitive::Sphere || p == Primitive::Capsule || p == Primitive::Cylinder;
}

struct Frustum {
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const glm::mat4& vp) {
    const glm::vec4 row0{vp[0][0], vp[1][0], vp[2][0], vp[3][0]};
    const glm::vec4 row1{vp[0][1], vp[1][1], vp[2][1], vp[3][1]};
    const glm::vec4 row2{vp[0][2], vp[1][2], vp[2][2], vp[3][2]};
    const glm::vec4 row3{vp[0][3], vp[1][3], vp[2][3], vp[3][3]};
    planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool outside(glm::vec3 centre, float radius) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
    return false;
  }
};

// The sun's view, fitted round the stretch of the view that takes shadows: the corners of the
// view out to kShadowDistance, held between the floor and kShadowCeiling, bounded in the sun's
// frame turned so the eye's forward is its up (the map's texels then go where the view is).
struct ShadowFit {
  glm::mat4 light_view{1.0f};
  glm::mat4 light_view_projection{1.0f};
  glm::vec2 half{1.0f};
  float extent = 1.0f;
  bool covers(glm::vec3 centre, float radius) const {
    const glm::vec3 p{light_view * glm::vec4(centre, 1.0f)};
    return std::abs(p.x) < half.x + radius && std::abs(p.y) < half.y + radius;
  }
};

ShadowFit fit_shadow(const Transform& eye, const View& v, float aspect, float fov_degrees, glm::vec3 sun) {
  sun = glm::dot(sun, sun) > 1e-12f ? glm::normalize(sun) : glm::vec3(0, 1, 0);
  const glm::vec3 forward = eye.forward(), right = eye.right(), up = eye.up();
  const float tan_half = std::tan(glm::radians(std::clamp(fov_degrees, 1.0f, 170.0f)) * 0.5f);
  const float far = std::min(kShadowDistance, v.far_plane);
  std::array<glm::vec3, 8> corners;
  std::size_t n = 0;
  for (const float d : {v.near_plane, far})
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        glm::vec3 c = v.eye + forward * d + right * (sx * d * tan_half * std::max(aspect, 0.01f)) + up * (sy * d * tan_half);
        c.y = std::clamp(c.y, 0.0f, kShadowCeiling);
        corners[n++] = c;
      }
  // The map's up: the eye's forward across the sun's view (any side when the eye looks sunward).
  glm::vec3 map_up = forward - sun * glm::dot(forward, sun);
  if (glm::dot(map_up, map_up) < 1e-6f) map_up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::vec3 centre(0.0f);
  for (const glm::vec3& c : corners) centre += c * 0.125f;
  ShadowFit fit;
  const glm::mat4 look = glm::lookAt(centre + sun * (kShadowDepth * 0.5f), centre, glm::normalize(map_up));
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (const glm::vec3& c : corners) {
    const glm::vec2 p{look * glm::vec4(c, 1.0f)};
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Centred on the corners' box, its size in whole units so it changes in steps, and moved in
  // whole texels so shadow edges hold still while the eye walks.
  fit.half = glm::max(glm::ceil((hi - lo) * 0.5f), glm::vec2(1.0f));
  const glm::vec2 mid = (lo + hi) * 0.5f;
  const glm::vec2 texel = fit.half * (2.0f / static_cast<float>(kShadowMapSize));
  const glm::vec2 snapped = glm::round(mid / texel) * texel;
  fit.light_view = glm::translate(glm::mat4(1.0f), glm::vec3(-snapped, 0.0f)) * look;
  fit.light_view_projection =
      glm::ortho(-fit.half.x, fit.half.x, -fit.half.y, fit.half.y, 0.0f, kShadowDepth) * fit.light_view;
  fit.extent = 2.0f * std::max(fit.half.x, fit.half.y);
  return fit;
}

void emit_batches(std::vector<detail::PendingItem>& items, std::vector<Instance>& instances,
                  std::vector<Batch>* const (&by_pass)[kPassCount]) {
  for (const detail::PendingItem& item : items) {
    std::vector<Batch>& batches = *by_pass[item.pass];
    const auto index = static_cast<std::uint32_t>(instances.size());
    instances.push_back(item.instance);
    if (!batches.empty() && batches.back().mesh == item.mesh && batches.back().look == item.look &&
        batches.back().first + batches.back().count == index)
      ++batches.back().count;
    else
      batches.push_back({item.mesh, index, 1, item.look});
  }
}

}  // namespace

void DrawLists::clear() {
  view = View{};
  instances.clear();
  opaque.clear();
  splashes.clear();
  decals.clear();
  transparent.clear();
  bars.clear();
  overlay.clear();
  shadow_instances.clear();
  shadow.clear();
  canvases.clear();
  culled = 0;
  pending_.clear();
  pending_shadow_.clear();
}

Look look_of(Surface surface) {
  switch (surface) {
    case Surface::Planks: return kLookPlanks;
    case Surface::Concrete: return kLookConcrete;
    case Surface::Inflatable: return kLookInflatable;
    case Surface::Grass: return kLookGrass;
    case Surface::Net: return kLookNet;
    case Surface::Glow: return kLookGlow;
    default: return kLookPlain;
  }
}

MeshKey mesh_key(Primitive primitive, glm::vec3 size) {
  if (primitive == Primitive::Capsule) return {primitive, capsule_variant(size.x, size.y)};
  return {primitive, 0};
}

glm::vec3 mesh_scale(Primitive primitive, glm::vec3 size, std::uint16_t variant) {
  switch (primitive) {
    case Primitive::Box: return size;
    case Primitive::Sphere: return glm::vec3(size.x);
    // Never shorter than wide: a squat capsule is a ball.
    case Primitive::Capsule: return glm::vec3(std::max(size.y, size.x) / capsule_height_of(variant));
    case Primitive::Plane:
    case Primitive::Disc: return {size.x, 1.0f, size.z};
    case Primitive::Cylinder: return size;
  }
  return size;
}

void build_draw_lists(const World& world, float aspect, DrawLists& out, glm::vec3 sun_direction, float rows) {
  out.clear();

  const Camera* camera = Camera::eye_of(world);
  ui::find_canvases(world, out.canvases);

  // Without an eye there is no world to draw; the interface still is.
  if (!camera) return;
  View& v = out.view;
  const Transform* eye_transform = &camera->transform();
  const glm::mat4 eye_pose = glm::translate(glm::mat4(1.0f), eye_transform->position()) *
                             glm::mat4_cast(eye_transform->rotation());
  v.has_camera = true;
  // The engine looks along +Z; GL's eye frame looks along -Z.
  v.view = glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) * glm::inverse(eye_pose);
  v.near_plane = std::max(camera->near_plane, 0.001f);
  v.far_plane = std::max(camera->far_plane, v.near_plane * 2.0f);
  v.projection = glm::perspective(glm::radians(std::clamp(camera->vertical_fov(std::max(aspect, 0.01f)), 1.0f, 170.0f)),
                                  std::max(aspect, 0.01f), v.near_plane, v.far_plane);
  v.eye = eye_transform->position();
  v.forward = eye_transform->forward();
  const Frustum frustum(v.projection * v.view);
  out.time = static_cast<float>(world.time().time());
  const ShadowFit shadow = fit_shadow(*eye_transform, v, aspect, camera->vertical_fov(std::max(aspect, 0.01f)), sun_direction);
  out.light_view_projection = shadow.light_view_projection;
  out.shadow_extent = shadow.extent;
  // Pixels per unit at one unit in front of the eye, and shadow texels per unit.
  const float pixels_per_unit =
      0.5f * std::max(rows, 1.0f) /
      std::tan(glm::radians(std::clamp(camera->vertical_fov(std::max(aspect, 0.01f)), 1.0f, 170.0f)) * 0.5f);
  const float texels_per_unit = static_cast<float>(kShadowMapSize) / shadow.extent;

  const LiveList<MeshRenderer>* meshes = world.find_live_list<MeshRenderer>();
  for (const MeshRenderer* mesh : meshes ? meshes->items() : std::span<MeshRenderer* const>{}) {
    if (mesh->object().is_pending_destroy()) continue;
    const Object& o = mesh->object();
    const MeshKey key = mesh_key(mesh->primitive, mesh->size);
    glm::mat4 m = o.transform().world_matrix();
    m = glm::translate(m, mesh->offset);
    m = glm::scale(m, mesh_scale(mesh->primitive, mesh->size, key.variant));

    Instance inst;
    inst.colour = mesh->colour;
    inst.params = {static_cast<float>(mesh->surface), object_number(o), 0.0f, 0.0f};
    std::uint8_t pass = kOpaque;
    if (&o.transform() == eye_transform || o.transform().is_child_of(*eye_transform)) {
      pass = kOverlay;
    } else if (mesh->decal) {
      pass = mesh->primitive == Primitive::Disc ? kSplash : kDecal;
      const glm::vec3 up{m[1]};
      if (glm::dot(up, up) > 1e-12f) m = glm::translate(glm::mat4(1.0f), glm::normalize(up) * kDecalLift) * m;
    } else if (mesh->colour.a < 0.999f) {
      pass = kTransparent;
    }
    inst.model = m;

    const glm::vec3 centre{m[3]};
    const float radius = bounding_radius(m, key);
    const bool rounded = has_detail_levels(key.primitive);
    const float round = rounded ? round_radius(m, key) : 0.0f;
    if (pass == kOpaque && mesh->cast_shadow && radius * texels_per_unit > kSmallestCaster &&
        shadow.covers(centre, radius)) {
      MeshKey caster = key;
      if (rounded) caster.detail = detail_for(round * texels_per_unit);
      out.pending_shadow_.push_back(
          {kOpaque, kLookPlain, caster, 0.0f, static_cast<std::uint32_t>(out.pending_shadow_.size()), inst});
    }
    // Opaque meshes sort by their nearest point; the others by their centre.
    const float along = glm::dot(centre - v.eye, v.forward);
    if (pass != kOverlay && (frustum.outside(centre, radius) || radius < along * kTinyAngle)) {
      ++out.culled;
      continue;
    }
    const Look surface_look = look_of(mesh->surface);
    const bool own_look = pass == kOpaque || (pass == kTransparent && surface_look == kLookGlow);
    const Look look = own_look ? surface_look : kLookPlain;
    MeshKey shown = key;
    // The gun in view is always close; anything reaching behind the near plane is too.
    if (rounded && pass != kOverlay && along - radius > v.near_plane)
      shown.detail = detail_for(round * pixels_per_unit / along);
    out.pending_.push_back({pass, look, shown, pass == kOpaque ? along - radius : along,
                            static_cast<std::uint32_t>(out.pending_.size()), inst});
  }

  // World bars: a dark frame, then the fill from the left, facing the eye.
  {
    const glm::vec3 right = eye_transform->right();
    const glm::vec3 up = eye_transform->up();
    const glm::vec3 toward_eye = -v.forward;
    const LiveList<WorldBar>* bars = world.find_live_list<WorldBar>();
    for (const WorldBar* bar : bars ? bars->items() : std::span<WorldBar* const>{}) {
      const Object& o = bar->object();
      if (o.is_pending_destroy()) continue;
      const Image* image = bar->image;
      const glm::vec2 size = bar->size;
      const glm::vec3 centre = o.transform().position();
      const float depth = glm::dot(centre - v.eye, v.forward);
      if (frustum.outside(centre, 0.5f * glm::length(size) + kBarBorder)) {
        ++out.culled;
        continue;
      }
      const float alpha = 1.0f;
      auto quad = [&](glm::vec3 at, glm::vec2 extent, glm::vec4 colour, float d) {
        Instance inst;
        inst.model = glm::mat4(glm::vec4(right * extent.x, 0.0f), glm::vec4(toward_eye, 0.0f),
                               glm::vec4(up * extent.y, 0.0f), glm::vec4(at, 1.0f));
        inst.colour = {colour.r, colour.g, colour.b, colour.a * alpha};
        out.pending_.push_back(
            {kBar, kLookPlain, {Primitive::Plane, 0}, d, static_cast<std::uint32_t>(out.pending_.size()), inst});
      };
      quad(centre, size + glm::vec2(2.0f * kBarBorder), kBarBack, depth);
      const bool filled = image && image->fill_method == FillMethod::Horizontal;
      const float fill = filled ? image->fill_amount() : 1.0f;
      if (fill > 0.0f)
        quad(centre + toward_eye * 0.004f + right * (0.5f * size.x * (fill - 1.0f)), {size.x * fill, size.y},
             image ? image->colour : glm::vec4(1.0f), depth - 0.004f);
    }
  }

  // Opaque and overlay by mesh; decals keep scene order (newer over older); transparent and bars
  // far to near.
  std::sort(out.pending_.begin(), out.pending_.end(), [](const detail::PendingItem& a, const detail::PendingItem& b) {
    if (a.pass != b.pass) return a.pass < b.pass;
    if ((a.pass == kTransparent || a.pass == kBar) && a.depth != b.depth) return a.depth > b.depth;
    if (a.look != b.look) return a.look < b.look;
    if (a.pass != kDecal && a.pass != kSplash) {
      // Within a mesh, nearest first, so hidden surfaces fail the depth test before any shading.
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (a.depth != b.depth) return a.depth < b.depth;
    }
    return a.order < b.order;
  });
  std::vector<Batch>* const by_pass[kPassCount] = {&out.opaque,      &out.splashes, &out.decals,
                                                   &out.transparent, &out.bars,     &out.overlay};
  emit_batches(out.pending_, out.instances, by_pass);

  std::sort(out.pending_shadow_.begin(), out.pending_shadow_.end(),
            [](const detail::PendingItem& a, const detail::PendingItem& b) {
              return a.mesh != b.mesh ? a.mesh < b.mesh : a.order < b.order;
            });
  std::vector<Batch>* const shadow_pass[kPassCount] = {&out.shadow, &out.shadow, &out.shadow,
                                                       &out.shadow, &out.shadow, &out.shadow};
  emit_batches(out.pending_shadow_, out.shadow_instances, shadow_pass);
}

}  // namespace pb::render
