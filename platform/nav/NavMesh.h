#pragma once
// The navigation mesh: the walkable surface of an arena, built once from its static geometry
// (floor, walls, cover) when the scene loads, then queried by agents and by game code.
//
//   NavGeometry          triangle soup the arena hands over (helpers for floors and boxes)
//   NavMeshBuildSettings voxel sizes and the size of the walker the surface is cut for
//   NavMesh::build       voxelises the geometry and turns the walkable part into polygons
//
// A build that fails logs one error and yields an empty mesh: every query on it answers
// "nothing found", and agents on it stand still. Units are world units and seconds throughout.
// Queries run on the main thread only.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Digest.h"

namespace pb {

/// Static geometry to build a navigation mesh from: triangles as index triples into `vertices`.
/// A triangle is walkable ground when it faces up (counter-clockwise seen from above) and is not
/// steeper than the settings allow; every other triangle only blocks.
struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;  // three per triangle

  void add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);
  /// A horizontal quad of `size` (x, z) centred on `centre`, facing up.
  void add_floor(glm::vec3 centre, glm::vec2 size);
  /// A closed box with outward-facing sides; `half_extents` along its own axes.
  void add_box(glm::vec3 centre, glm::vec3 half_extents,
               glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  bool empty() const { return indices.empty(); }
};

/// How the mesh is cut. The defaults suit a flat arena of about 60 x 60 and capsule walkers of
/// radius 0.5 and height 2.
struct NavMeshBuildSettings {
  /// Horizontal voxel size [Limit: > 0]. Smaller is more exact and slower (cost ~ 1/size^2).
  float cell_size = 0.25f;
  /// Vertical voxel size [Limit: > 0]. Ground lies within one cell_height of its triangles
  /// (exactly on them for the lowest floor).
  float cell_height = 0.1f;
  /// Walker radius: the surface keeps this far from walls and cover [Limit: >= 0].
  float agent_radius = 0.5f;
  /// Walker height: lower gaps are not walkable [Limit: > 0; at least 3 x cell_height is used].
  float agent_height = 2.0f;
  /// Highest step a walker takes [Limit: >= 0].
  float agent_max_climb = 0.4f;
  /// Steepest walkable slope, degrees [Limit: 0 <= value < 90].
  float agent_max_slope = 45.0f;
  /// Walkable islands smaller than this area (square units) are dropped [Limit: >= 0].
  float region_min_area = 2.0f;
  /// Regions smaller than this area (square units) merge into neighbours when they can
  /// [Limit: >= 0].
  float region_merge_area = 20.0f;
  /// Longest polygon edge along the mesh border; 0 for no limit [Limit: >= 0].
  float edge_max_length = 12.0f;
  /// How far a simplified border may stray from the voxel outline [Limit: >= 0].
  float edge_max_error = 0.3f;
  /// Most corners a polygon may have [Limit: 3..6].
  int max_verts_per_poly = 6;
  /// Spacing of height samples inside polygons; below 0.9 only polygon corners are sampled
  /// [Limit: >= 0].
  float detail_sample_distance = 1.5f;
  /// Largest height error the sampled surface may keep [Limit: >= 0].
  float detail_sample_max_error = 0.1f;
};

enum class PathStatus {
  None,      // no path: an end is not near the mesh, or the mesh is empty
  Partial,   // the goal cannot be reached; the path ends at the closest reachable point
  Complete,  // the path reaches the goal's nearest mesh point
};

struct NavPath {
  PathStatus status = PathStatus::None;
  /// Start, each turn, end; all on the mesh.
  std::vector<glm::vec3> corners;
  /// Sum of the corner-to-corner distances.
  float length() const;
};

class NavMesh {
 public:
  /// Half size of the box searched around a position for the nearest mesh point.
  static constexpr glm::vec3 kDefaultSearchExtents{4.0f, 4.0f, 4.0f};

  /// An empty mesh: valid() is false and every query finds nothing.
  NavMesh();
  ~NavMesh();
  NavMesh(NavMesh&&) noexcept;
  NavMesh& operator=(NavMesh&&) noexcept;

  /// Builds the mesh and logs the time it took. On failure logs an error saying why and returns
  /// an empty mesh.
  static NavMesh build(const NavGeometry& geometry, const NavMeshBuildSettings& settings = {});

  // Caching. A built mesh can be stored as bytes and loaded again instead of built: much faster,
  // and the same mesh to the bit. The bytes carry the key of what the mesh was built from and a
  // digest of their own, so bytes of other geometry or settings, cut short or damaged are refused.
  // The digest is no defence against bytes made to pass it, so the tile inside is checked through
  // before Detour sees it: every count against the bytes there are, every index against what it
  // indexes, every number against the range Detour's arithmetic takes, and the detail triangles'
  // edge flags against their polygon's outline. Detour trusts its tiles and would read out of
  // bounds on a crafted one.

  /// The key of a mesh built from this geometry with these settings.
  static Sha256 cache_key(const NavGeometry& geometry, const NavMeshBuildSettings& settings = {});
  /// The mesh as cache bytes under `key`; empty for an empty mesh.
  std::string to_cache_bytes(const Sha256& key) const;
  /// The mesh from cache bytes stored under `key` for a build with `settings`; nullopt (nothing
  /// logged) when the bytes are not such a mesh. `problem`, if given, is set to what is wrong
  /// when the bytes are under `key` but damaged, and left empty when they are another key's.
  static std::optional<NavMesh> from_cache_bytes(std::string_view bytes, const Sha256& key,
                                                 const NavMeshBuildSettings& settings = {},
                                                 std::string* problem = nullptr);

  bool valid() const;
  int polygon_count() const;
  /// Wall-clock milliseconds the build (or the load from cache bytes) took; 0 for an empty mesh.
  double build_milliseconds() const { return build_ms_; }
  /// The settings the mesh was built with.
  const NavMeshBuildSettings& settings() const { return settings_; }

  /// The mesh point nearest to `position` inside the box `position` +- `half_extents`, or
  /// nothing when no walkable polygon overlaps that box.
  std::optional<glm::vec3> nearest_point(glm::vec3 position,
                                         glm::vec3 half_extents = kDefaultSearchExtents) const;
  /// True when `position` lies over a walkable polygon and at most `max_height_offset` above or
  /// below its surface [Limit: >= 0].
  bool is_on_mesh(glm::vec3 position, float max_height_offset = 0.5f) const;
  /// The shortest walk from the nearest mesh point of `from` to that of `to`.
  NavPath find_path(glm::vec3 from, glm::vec3 to,
                    glm::vec3 half_extents = kDefaultSearchExtents) const;
  /// As above, into `path`, reusing its storage: no allocation once it has grown.
  void find_path(glm::vec3 from, glm::vec3 to, NavPath& path,
                 glm::vec3 half_extents = kDefaultSearchExtents) const;
  /// A point on the mesh, polygons weighted by area. `random01` gives numbers in [0, 1) (values
  /// outside are clamped); pass the game's generator for repeatable picks. Nothing on an empty
  /// mesh.
  std::optional<glm::vec3> random_point(const std::function<float()>& random01) const;

 private:
  friend class NavigationSystem;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  NavMeshBuildSettings settings_;
  double build_ms_ = 0.0;
};

}  // namespace pb
