#include "platform/nav/NavMesh.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/nav/NavMeshImpl.h"

namespace pb {

namespace {

constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 256;
// Larger grids are a mis-scaled arena or a far too small cell size, not a game level.
constexpr int kMaxGridCells = 2048;

// Appends the quad a-b-c-d (in order around its edge) as two triangles whose front side faces
// `outward`, whichever way round the corners were given.
void add_quad(NavGeometry& g, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d,
              glm::vec3 outward) {
  if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) std::swap(b, d);
  g.add_triangle(a, b, c);
  g.add_triangle(a, c, d);
}

// Collects Recast's own error lines so a failed step can say why.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR || len <= 0) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<std::size_t>(len));
  }
};

// Owners for Recast's intermediate results, freed with the matching Recast call.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The first thing wrong with the input, or "" when it can be built.
std::string check_input(const NavGeometry& g, const NavMeshBuildSettings& s) {
  if (g.vertices.empty() || g.indices.empty()) return "the geometry has no triangles";
  if (g.indices.size() % 3 != 0)
    return "the index count " + std::to_string(g.indices.size()) + " is not a multiple of 3";
  const auto vertex_count = static_cast<long long>(g.vertices.size());
  for (int i : g.indices)
    if (i < 0 || i >= vertex_count)
      return "index " + std::to_string(i) + " is outside the " + std::to_string(vertex_count) +
             " vertices";
  for (std::size_t i = 0; i < g.vertices.size(); ++i)
    if (!finite(g.vertices[i])) return "vertex " + std::to_string(i) + " is not finite";

  // Written as !(x > 0) so NaN fails too.
  if (!(s.cell_size > 0.0f)) return "cell_size must be > 0";
  if (!(s.cell_height > 0.0f)) return "cell_height must be > 0";
  if (!(s.agent_height > 0.0f)) return "agent_height must be > 0";
  if (!(s.agent_radius >= 0.0f)) return "agent_radius must be >= 0";
  if (!(s.agent_max_climb >= 0.0f)) return "agent_max_climb must be >= 0";
  if (!(s.agent_max_slope >= 0.0f && s.agent_max_slope < 90.0f))
    return "agent_max_slope must be in [0, 90)";
  if (!(s.region_min_area >= 0.0f) || !(s.region_merge_area >= 0.0f))
    return "region areas must be >= 0";
  if (!(s.edge_max_length >= 0.0f) || !(s.edge_max_error >= 0.0f))
    return "edge limits must be >= 0";
  if (s.max_verts_per_poly < 3 || s.max_verts_per_poly > DT_VERTS_PER_POLYGON)
    return "max_verts_per_poly must be in 3.." + std::to_string(DT_VERTS_PER_POLYGON);
  if (!(s.detail_sample_distance >= 0.0f) || !(s.detail_sample_max_error >= 0.0f))
    return "detail sampling values must be >= 0";
  return {};
}

int cells(float length, float cell) { return static_cast<int>(std::ceil(length / cell)); }

std::string format_ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms);
  return text;
}

// The game's random function, reachable from Detour's plain function pointer during one
// random_point call.
thread_local const std::function<float()>* t_random = nullptr;

float call_random() {
  const float v = (*t_random)();
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return std::min(v, std::nextafter(1.0f, 0.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

void NavGeometry::add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::add_floor(glm::vec3 centre, glm::vec2 size) {
  const glm::vec3 hx(size.x * 0.5f, 0.0f, 0.0f);
  const glm::vec3 hz(0.0f, 0.0f, size.y * 0.5f);
  add_quad(*this, centre - hx - hz, centre + hx - hz, centre + hx + hz, centre - hx + hz,
           glm::vec3(0, 1, 0));
}

void NavGeometry::add_box(glm::vec3 centre, glm::vec3 half_extents, glm::quat rotation) {
  const glm::vec3 axes[3] = {rotation * glm::vec3(half_extents.x, 0, 0),
                             rotation * glm::vec3(0, half_extents.y, 0),
                             rotation * glm::vec3(0, 0, half_extents.z)};
  // Each face: its outward axis k, and the two axes spanning it.
  for (int k = 0; k < 3; ++k) {
    const glm::vec3 u = axes[(k + 1) % 3];
    const glm::vec3 v = axes[(k + 2) % 3];
    for (const float side : {-1.0f, 1.0f}) {
      const glm::vec3 c = centre + side * axes[k];
      add_quad(*this, c - u - v, c + u - v, c + u + v, c - u + v, side * axes[k]);
    }
  }
}

float NavPath::length() const {
  float sum = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

// ---------------------------------------------------------------------------------------------
// Build

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

NavMesh NavMesh::build(const NavGeometry& geometry, const NavMeshBuildSettings& s) {
  const auto started = std::chrono::steady_clock::now();
  NavMesh result;
  result.settings_ = s;
  const auto fail = [&](const std::string& why) {
    log::error("Navigation mesh build failed: " + why);
    return NavMesh{};
  };

  if (const std::string wrong = check_input(geometry, s); !wrong.empty()) return fail(wrong);

  static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "Recast reads the vertices as floats");
  const float* verts = &geometry.vertices[0].x;
  const int vert_count = static_cast<int>(geometry.vertices.size());
  const int* tris = geometry.indices.data();
  const int tri_count = static_cast<int>(geometry.indices.size() / 3);

  rcConfig cfg{};
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = s.agent_max_slope;
  cfg.walkableHeight = std::max(3, cells(s.agent_height, s.cell_height));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / s.cell_height));
  cfg.walkableRadius = cells(s.agent_radius, s.cell_size);
  cfg.maxEdgeLen = static_cast<int>(s.edge_max_length / s.cell_size);
  cfg.maxSimplificationError = s.edge_max_error / s.cell_size;
  cfg.minRegionArea = static_cast<int>(s.region_min_area / (s.cell_size * s.cell_size));
  cfg.mergeRegionArea = static_cast<int>(s.region_merge_area / (s.cell_size * s.cell_size));
  cfg.maxVertsPerPoly = s.max_verts_per_poly;
  cfg.detailSampleDist = s.detail_sample_distance < 0.9f ? 0.0f : s.detail_sample_distance;
  cfg.detailSampleMaxError = s.detail_sample_max_error;
  rcCalcBounds(verts, vert_count, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width < 1 || cfg.height < 1) return fail("the geometry covers no ground area");
  if (cfg.width > kMaxGridCells || cfg.height > kMaxGridCells)
    return fail("the grid of " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells is larger than " + std::to_string(kMaxGridCells) +
                " a side; raise cell_size");
  // A flat floor has no height: give the voxel column room for one cell.
  cfg.bmax[1] = std::max(cfg.bmax[1], cfg.bmin[1] + cfg.ch);

  BuildContext ctx;
  const auto step_failed = [&](const char* step) {
    return fail(std::string(step) + (ctx.errors.empty() ? "" : " (" + ctx.errors + ")"));
  };

  // 1. Voxelise: every triangle marks the columns it covers; walkable where it faces up.
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return step_failed("could not make the voxel grid");
  std::vector<unsigned char> areas(static_cast<std::size_t>(tri_count), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, vert_count, tris, tri_count,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, vert_count, tris, areas.data(), tri_count, *solid,
                            cfg.walkableClimb))
    return step_failed("could not voxelise the triangles");

  // 2. Keep only what a walker can stand on: step over low curbs, not off ledges, not under
  //    low ceilings.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  // 3. Open space above the floor, shrunk by the walker's radius, cut into regions.
  std::unique_ptr<rcCompactHeightfield, CompactDeleter> open(rcAllocCompactHeightfield());
  if (!open ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *open))
    return step_failed("could not compact the voxel grid");
  solid.reset();
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *open))
    return step_failed("could not keep the surface clear of walls");
  if (!rcBuildDistanceField(&ctx, *open) ||
      !rcBuildRegions(&ctx, *open, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return step_failed("could not split the surface into regions");

  // 4. Region outlines become convex polygons, with a height detail mesh on top.
  std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *open, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return step_failed("could not trace region outlines");
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polys(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys))
    return step_failed("could not make polygons");
  if (polys->npolys == 0) return fail("no walkable surface in the geometry");
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *open, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail))
    return step_failed("could not sample surface heights");
  for (int i = 0; i < polys->npolys; ++i)
    polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
  // Recast puts a surface on top of the voxel holding it, up to one cell_height above its
  // triangles; ground on the bottom of the grid (the arena floor) is always a whole cell up.
  // Lowering the mesh by one cell puts the floor back where it is and leaves any other ground
  // less than one cell below its triangles.
  for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= cfg.ch;

  // 5. One Detour tile holding the whole arena.
  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyFlags = polys->flags;
  params.polyAreas = polys->areas;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = s.agent_height;
  params.walkableRadius = s.agent_radius;
  params.walkableClimb = s.agent_max_climb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.bmin[1] -= cfg.ch;  // the one-cell drop above, for the polygon corners
  params.bmax[1] -= cfg.ch;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int data_size = 0;
  if (!dtCreateNavMeshData(&params, &data, &data_size))
    return fail("Detour could not pack the polygons (" + std::to_string(polys->npolys) +
                " polygons, " + std::to_string(polys->nverts) + " vertices)");

  auto impl = std::make_unique<Impl>();
  impl->mesh = dtAllocNavMesh();
  if (!impl->mesh || dtStatusFailed(impl->mesh->init(data, data_size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // not taken over by a mesh that failed to start
    return fail("Detour could not load the polygons");
  }
  impl->query = dtAllocNavMeshQuery();
  if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes)))
    return fail("Detour could not start a query");
  impl->polygon_count = polys->npolys;
  impl->path_polys.resize(kMaxPathPolys);
  impl->straight_path.resize(kMaxPathPolys * 3);

  result.impl_ = std::move(impl);
  result.build_ms_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  log::info("Navigation mesh built in " + format_ms(result.build_ms_) + " ms (" +
            std::to_string(result.impl_->polygon_count) + " polygons)");
  return result;
}

// ---------------------------------------------------------------------------------------------
// Cache bytes: magic, key, tile size, digest of the tile, the Detour tile.

namespace {

constexpr std::string_view kCacheMagic{"PBNAVMESH1\n", 11};

template <class T>
void append_raw(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

Sha256 NavMesh::cache_key(const NavGeometry& geometry, const NavMeshBuildSettings& s) {
  std::string bytes(kCacheMagic);
  append_raw(bytes, static_cast<std::uint64_t>(geometry.vertices.size()));
  for (const glm::vec3& v : geometry.vertices) {
    append_raw(bytes, v.x);
    append_raw(bytes, v.y);
    append_raw(bytes, v.z);
  }
  append_raw(bytes, static_cast<std::uint64_t>(geometry.indices.size()));
  for (const int i : geometry.indices) append_raw(bytes, static_cast<std::int32_t>(i));
  for (const float f : {s.cell_size, s.cell_height, s.agent_radius, s.agent_height, s.agent_max_climb,
                        s.agent_max_slope, s.region_min_area, s.region_merge_area, s.edge_max_length,
                        s.edge_max_error, s.detail_sample_distance, s.detail_sample_max_error})
    append_raw(bytes, f);
  append_raw(bytes, static_cast<std::int32_t>(s.max_verts_per_poly));
  return sha256(bytes);
}

std::string NavMesh::to_cache_bytes(const Sha256& key) const {
  if (!impl_) return {};
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl_->mesh)->getTile(0);
  if (!tile || !tile->data || tile->dataSize <= 0) return {};
  const std::string_view data(reinterpret_cast<const char*>(tile->data), static_cast<std::size_t>(tile->dataSize));
  std::string out(kCacheMagic);
  out.append(reinterpret_cast<const char*>(key.data()), key.size());
  append_raw(out, static_cast<std::uint64_t>(data.size()));
  const Sha256 digest = sha256(data);
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  out.append(data);
  return out;
}

namespace {

// Finite and far below where Detour's sums of squares would overflow to infinity (a nearest-point
// search that finds no finite distance leaves its result unset).
bool finite(const float* v, std::size_t n) {
  constexpr float kMaxCoordinate = 1e6f;
  return std::all_of(v, v + n, [](float f) { return std::isfinite(f) && std::abs(f) <= kMaxCoordinate; });
}

// Squared distance in the ground plane (x, z) from p to the segment a-b.
float distance_to_segment_2d_squared(const float* p, const float* a, const float* b) {
  const float dx = b[0] - a[0], dz = b[2] - a[2];
  const float length2 = dx * dx + dz * dz;
  float t = length2 > 0.0f ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / length2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = a[0] + t * dx - p[0], ez = a[2] + t * dz - p[2];
  return ex * ex + ez * ez;
}

// True when both ends of a-b lie within `reach` of one edge of the polygon outline.
bool on_outline(const float* a, const float* b, const float* outline, int corners, float reach) {
  const float reach2 = reach * reach;
  for (int i = 0, j = corners - 1; i < corners; j = i++)
    if (distance_to_segment_2d_squared(a, &outline[j * 3], &outline[i * 3]) < reach2 &&
        distance_to_segment_2d_squared(b, &outline[j * 3], &outline[i * 3]) < reach2)
      return true;
  return false;
}

// The edge flags of one detail triangle: two bits an edge, the low one saying the edge lies on
// the polygon outline (Detour looks only at those edges for the point of a polygon nearest to
// one outside it, and has none to look at when no triangle has one). Recast marks an edge when
// both its ends are within 0.001 of one outline edge; the flags must agree with that, with a
// margin either side for the rounding between Recast's numbers and the tile's.
std::string detail_edge_problem(unsigned char flags, const float* const corner[3], const float* outline,
                                int corners, bool& any_boundary) {
  constexpr unsigned char kFlagBits = DT_DETAIL_EDGE_BOUNDARY | DT_DETAIL_EDGE_BOUNDARY << 2 |
                                      DT_DETAIL_EDGE_BOUNDARY << 4;
  if (flags & ~kFlagBits) return "has edge flags Detour does not know";
  constexpr float kSurelyOn = 0.0005f, kSurelyOff = 0.002f;
  for (int e = 0; e < 3; ++e) {
    const float* a = corner[e];
    const float* b = corner[(e + 1) % 3];
    if (dtGetDetailTriEdgeFlags(flags, e) & DT_DETAIL_EDGE_BOUNDARY) {
      if (!on_outline(a, b, outline, corners, kSurelyOff)) return "marks an inner edge as the polygon's outline";
      any_boundary = true;
    } else if (on_outline(a, b, outline, corners, kSurelyOn)) {
      return "leaves an edge on the polygon's outline unmarked";
    }
  }
  return {};
}

// Checks one Detour tile, laid out as this Detour lays it out (DetourNavMesh.h): the header, then
// the vertices, polygons, links, detail meshes, detail vertices, detail triangles, bounding-volume
// nodes and off-mesh connections, each section padded to 4 bytes. Only what this file's build
// makes is accepted: one tile at (0, 0, 0), ground polygons with a detail mesh each, no off-mesh
// connections. Returns what is wrong, or an empty string for a sound tile. `tile` is aligned
// (from dtAlloc) and `size` bytes long; `cell_size` is the build's.
std::string tile_problem(unsigned char* tile, std::size_t size, float cell_size) {
  const auto align4 = [](std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; };
  if (size < align4(sizeof(dtMeshHeader))) return "the tile is shorter than its header";
  const dtMeshHeader& h = *reinterpret_cast<const dtMeshHeader*>(tile);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "not a Detour tile of this version";
  if (h.x != 0 || h.y != 0 || h.layer != 0) return "the tile is not the only one, at (0, 0, 0)";
  constexpr int kMaxCount = 1 << 20;
  for (const int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount, h.offMeshConCount})
    if (n < 0 || n > kMaxCount) return "a count in the tile header is out of range";
  if (h.polyCount < 1 || h.vertCount < 3 || h.maxLinkCount < 1) return "the tile has no polygons, vertices or links";
  if (h.detailMeshCount != h.polyCount) return "the tile has not one detail mesh per polygon";
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "the tile has off-mesh connections";
  if (h.bvNodeCount > 2 * h.polyCount) return "the tile has more bounding-volume nodes than a tree of its polygons";
  if (!finite(&h.walkableHeight, 1) || !finite(&h.walkableRadius, 1) || !finite(&h.walkableClimb, 1) ||
      !finite(h.bmin, 3) || !finite(h.bmax, 3) || !(h.bvQuantFactor > 0.0f && h.bvQuantFactor <= 1e4f))
    return "a number in the tile header is out of range";
  for (int i = 0; i < 3; ++i)
    if (h.bmin[i] > h.bmax[i]) return "the tile's bounds are inside out";
  // Detour cuts the ground into tiles as wide and deep as this one and visits each tile a query
  // box spans: a build spans at least half a cell each way (its grid has at least one cell).
  if (!(cell_size > 0.0f)) return "the settings have no cell size";
  for (const int i : {0, 2})
    if (!(h.bmax[i] - h.bmin[i] >= 0.5f * cell_size)) return "the tile is narrower than half a cell";
  // Bounding-volume searches scale positions inside the bounds to 16 bits.
  for (int i = 0; i < 3; ++i)
    if (!(h.bvQuantFactor * (h.bmax[i] - h.bmin[i]) + 1.0f < 65535.0f))
      return "the tile's bounds do not fit its bounding-volume scale";

  // Section by section; the counts above keep every size far below overflow.
  std::uint64_t at = align4(sizeof(dtMeshHeader));
  const auto section = [&](std::uint64_t bytes) {
    const std::uint64_t start = at;
    at += align4(bytes);
    return tile + start;
  };
  auto* verts = reinterpret_cast<float*>(section(sizeof(float) * 3 * static_cast<std::uint64_t>(h.vertCount)));
  auto* polys = reinterpret_cast<dtPoly*>(section(sizeof(dtPoly) * static_cast<std::uint64_t>(h.polyCount)));
  auto* links = reinterpret_cast<dtLink*>(section(sizeof(dtLink) * static_cast<std::uint64_t>(h.maxLinkCount)));
  auto* details = reinterpret_cast<const dtPolyDetail*>(
      section(sizeof(dtPolyDetail) * static_cast<std::uint64_t>(h.detailMeshCount)));
  auto* detail_verts = reinterpret_cast<const float*>(
      section(sizeof(float) * 3 * static_cast<std::uint64_t>(h.detailVertCount)));
  auto* detail_tris = section(4 * static_cast<std::uint64_t>(h.detailTriCount));
  auto* nodes = reinterpret_cast<const dtBVNode*>(section(sizeof(dtBVNode) * static_cast<std::uint64_t>(h.bvNodeCount)));
  section(sizeof(dtOffMeshConnection) * static_cast<std::uint64_t>(h.offMeshConCount));
  if (at != size) return "the tile's counts do not match its size";

  if (!finite(verts, 3 * static_cast<std::size_t>(h.vertCount)) ||
      !finite(detail_verts, 3 * static_cast<std::size_t>(h.detailVertCount)))
    return "a vertex of the tile is out of range";
  for (int p = 0; p < h.polyCount; ++p) {
    const dtPoly& poly = polys[p];
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND)
      return "polygon " + std::to_string(p) + " is not a ground polygon of 3 to 6 corners";
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h.vertCount) return "polygon " + std::to_string(p) + " names a vertex the tile lacks";
      const unsigned short nei = poly.neis[j];
      if ((nei & DT_EXT_LINK) ? (nei & 0xff) > 7 : nei > h.polyCount)
        return "polygon " + std::to_string(p) + " names a neighbour the tile lacks";
    }
    float outline[3 * DT_VERTS_PER_POLYGON];
    for (int j = 0; j < poly.vertCount; ++j)
      std::copy_n(&verts[3 * static_cast<std::size_t>(poly.verts[j])], 3, &outline[3 * j]);
    bool any_boundary = false;
    const dtPolyDetail& d = details[p];
    if (d.triCount == 0)  // Detour's nearest-point search takes a triangle's edge as found
      return "the detail mesh of polygon " + std::to_string(p) + " has no triangles";
    if (static_cast<std::uint64_t>(d.vertBase) + d.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
        static_cast<std::uint64_t>(d.triBase) + d.triCount > static_cast<std::uint64_t>(h.detailTriCount))
      return "the detail mesh of polygon " + std::to_string(p) + " reaches past the tile's detail data";
    for (unsigned t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = detail_tris + 4 * (static_cast<std::size_t>(d.triBase) + t);
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= poly.vertCount + d.vertCount)
          return "a detail triangle of polygon " + std::to_string(p) + " names a vertex the tile lacks";
      // Three corners, not fewer: Detour's search of a polygon's edges passes over such a
      // triangle's edges, and would find no edge at all in a polygon made only of them.
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
        return "a detail triangle of polygon " + std::to_string(p) + " repeats a corner";
      const float* corner[3];
      for (int k = 0; k < 3; ++k)
        corner[k] = tri[k] < poly.vertCount ? &verts[3 * static_cast<std::size_t>(poly.verts[tri[k]])]
                                            : &detail_verts[3 * (static_cast<std::size_t>(d.vertBase) + tri[k] - poly.vertCount)];
      if (std::string wrong = detail_edge_problem(tri[3], corner, outline, poly.vertCount, any_boundary); !wrong.empty())
        return "a detail triangle of polygon " + std::to_string(p) + " " + wrong;
    }
    if (!any_boundary) return "no detail triangle of polygon " + std::to_string(p) + " has an edge on its outline";
  }
  for (int n = 0; n < h.bvNodeCount; ++n) {
    const int i = nodes[n].i;  // a leaf's polygon, or minus the step to the node after its subtree
    if (i >= 0 ? i >= h.polyCount : -static_cast<std::int64_t>(i) > h.bvNodeCount - n)
      return "bounding-volume node " + std::to_string(n) + " points outside the tile";
  }
  // The links are Detour's working space, remade when the tile is added; start them clean.
  for (int p = 0; p < h.polyCount; ++p) polys[p].firstLink = DT_NULL_LINK;
  std::fill(links, links + h.maxLinkCount, dtLink{});
  return {};
}

}  // namespace

std::optional<NavMesh> NavMesh::from_cache_bytes(std::string_view bytes, const Sha256& key,
                                                 const NavMeshBuildSettings& settings, std::string* problem) {
  const auto started = std::chrono::steady_clock::now();
  std::string unused;
  std::string& why = problem ? *problem : unused;
  why.clear();
  const auto damaged = [&](std::string what) -> std::optional<NavMesh> {
    why = std::move(what);
    return std::nullopt;
  };
  constexpr std::size_t kHeader = kCacheMagic.size() + 32 + sizeof(std::uint64_t) + 32;
  // Bytes of another format (or version of it), or under another key, are out of date, not damaged.
  if (bytes.substr(0, kCacheMagic.size()) != kCacheMagic) return std::nullopt;
  std::size_t at = kCacheMagic.size();
  if (bytes.size() < kHeader) return damaged("cut short");
  if (bytes.substr(at, 32) != std::string_view(reinterpret_cast<const char*>(key.data()), key.size()))
    return std::nullopt;
  at += 32;
  std::uint64_t size = 0;
  std::copy_n(bytes.data() + at, sizeof size, reinterpret_cast<char*>(&size));
  at += sizeof size;
  const std::string_view digest = bytes.substr(at, 32);
  at += 32;
  if (size == 0 || size > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) || bytes.size() - at != size)
    return damaged("its length is not the length it gives");
  const std::string_view data = bytes.substr(at);
  const Sha256 actual = sha256(data);
  if (digest != std::string_view(reinterpret_cast<const char*>(actual.data()), actual.size()))
    return damaged("its digest does not match");

  auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
  if (!copy) return std::nullopt;
  std::copy(data.begin(), data.end(), copy);
  if (std::string wrong = tile_problem(copy, data.size(), settings.cell_size); !wrong.empty()) {
    dtFree(copy);
    return damaged(std::move(wrong));
  }
  auto impl = std::make_unique<Impl>();
  impl->mesh = dtAllocNavMesh();
  if (!impl->mesh || dtStatusFailed(impl->mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
    dtFree(copy);
    return damaged("Detour refused the tile");
  }
  impl->query = dtAllocNavMeshQuery();
  if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes))) return std::nullopt;
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl->mesh)->getTile(0);
  impl->polygon_count = tile && tile->header ? tile->header->polyCount : 0;
  impl->path_polys.resize(kMaxPathPolys);
  impl->straight_path.resize(kMaxPathPolys * 3);

  NavMesh result;
  result.settings_ = settings;
  result.impl_ = std::move(impl);
  result.build_ms_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool NavMesh::valid() const { return impl_ != nullptr; }
int NavMesh::polygon_count() const { return impl_ ? impl_->polygon_count : 0; }

std::optional<glm::vec3> NavMesh::nearest_point(glm::vec3 position, glm::vec3 half_extents) const {
  glm::vec3 point;
  if (!impl_ || !impl_->nearest(position, half_extents, point)) return std::nullopt;
  return point;
}

bool NavMesh::is_on_mesh(glm::vec3 position, float max_height_offset) const {
  if (!impl_ || !(max_height_offset >= 0.0f)) return false;
  // Only polygons in a narrow column round the point take part; the point is on the mesh when
  // the nearest of them lies straight below or above it (edges between polygons included).
  const glm::vec3 extents(settings_.cell_size, max_height_offset, settings_.cell_size);
  glm::vec3 nearest;
  if (!impl_->nearest(position, extents, nearest)) return false;
  constexpr float kSameSpot = 1e-3f;
  return std::abs(nearest.x - position.x) <= kSameSpot &&
         std::abs(nearest.z - position.z) <= kSameSpot &&
         std::abs(nearest.y - position.y) <= max_height_offset;
}

NavPath NavMesh::find_path(glm::vec3 from, glm::vec3 to, glm::vec3 half_extents) const {
  NavPath path;
  find_path(from, to, path, half_extents);
  return path;
}

void NavMesh::find_path(glm::vec3 from, glm::vec3 to, NavPath& path, glm::vec3 half_extents) const {
  path.status = PathStatus::None;
  path.corners.clear();
  if (!impl_) return;
  glm::vec3 start, end;
  const dtPolyRef start_ref = impl_->nearest(from, half_extents, start);
  const dtPolyRef end_ref = impl_->nearest(to, half_extents, end);
  if (!start_ref || !end_ref) return;

  int poly_count = 0;
  const dtStatus found =
      impl_->query->findPath(start_ref, end_ref, &start.x, &end.x, &impl_->filter,
                             impl_->path_polys.data(), &poly_count, kMaxPathPolys);
  if (dtStatusFailed(found) || poly_count == 0) return;
  // A partial search ends on the polygon closest to the goal; aim for its nearest point.
  const bool partial = impl_->path_polys[static_cast<std::size_t>(poly_count - 1)] != end_ref;
  if (partial) {
    glm::vec3 reachable = end;
    impl_->query->closestPointOnPoly(impl_->path_polys[static_cast<std::size_t>(poly_count - 1)],
                                     &end.x, &reachable.x, nullptr);
    end = reachable;
  }
  int corner_count = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(
          &start.x, &end.x, impl_->path_polys.data(), poly_count, impl_->straight_path.data(),
          nullptr, nullptr, &corner_count, kMaxPathPolys)))
    return;
  path.corners.reserve(static_cast<std::size_t>(kMaxPathPolys));  // the most there can be: a kept path never grows
  for (int i = 0; i < corner_count; ++i) {
    const float* c = &impl_->straight_path[static_cast<std::size_t>(i) * 3];
    path.corners.emplace_back(c[0], c[1], c[2]);
  }
  path.status = partial ? PathStatus::Partial : PathStatus::Complete;
}

std::optional<glm::vec3> NavMesh::random_point(const std::function<float()>& random01) const {
  if (!impl_ || !random01) return std::nullopt;
  t_random = &random01;
  dtPolyRef ref = 0;
  float p[3];
  const dtStatus status = impl_->query->findRandomPoint(&impl_->filter, &call_random, &ref, p);
  t_random = nullptr;
  if (dtStatusFailed(status) || !ref) return std::nullopt;
  return glm::vec3(p[0], p[1], p[2]);
}

}  // namespace pb
