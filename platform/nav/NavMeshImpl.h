#pragma once
// Inside of NavMesh, shared by the navigation sources only. Includes Detour: nothing outside
// platform/nav may include this header.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <glm/vec3.hpp>
#include <vector>

#include "platform/nav/NavMesh.h"

namespace pb {

/// Polygon flag carried by every walkable polygon; Detour's filters skip polygons without flags.
inline constexpr unsigned short kWalkableFlag = 0x01;

struct NavMesh::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  /// Nearest polygon to `position` within the box, and the nearest point on it; 0 when none.
  dtPolyRef nearest(glm::vec3 position, glm::vec3 half_extents, glm::vec3& point) const {
    dtPolyRef ref = 0;
    float p[3];
    if (dtStatusFailed(query->findNearestPoly(&position.x, &half_extents.x, &filter, &ref, p)))
      return 0;
    if (ref) point = glm::vec3(p[0], p[1], p[2]);
    return ref;
  }

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int polygon_count = 0;
  std::vector<dtPolyRef> path_polys;  // scratch for find_path
  std::vector<float> straight_path;   // scratch for find_path, 3 floats a corner
};

}  // namespace pb
