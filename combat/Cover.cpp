/*
 * Finds the nearest hidden point in one pass, casting rays only for points that could still beat
 * the best so far.
 */
#include "combat/Cover.h"

#include <glm/geometric.hpp>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

pb::Object* FindCover(pb::PhysicsWorld& physics, std::span<const pb::Handle<pb::Object>> points,
                      const CoverQuery& query) {
  pb::Object* best = nullptr;
  float best_distance = query.max_distance;
  for (const auto& point : points) {
    pb::Object* p = point.get();
    if (!p) continue;
    const glm::vec3 at = p->transform().position();
    const float d = glm::distance(query.here, at);
    // best_distance starts at max_distance and shrinks with each find; on a tie the earlier point
    // stays.
    if (d >= best_distance || d < query.min_distance) continue;
    const glm::vec3 line = at - query.threat;
    const float length = glm::length(line);
    pb::RaycastHit hit;
    // For a point 10 units from the threat, a wall hit at 9.4 hides it and one at 9.6 does not.
    const bool hidden = length > 1e-3f && physics.raycast(query.threat, line, length, hit, query.mask) &&
                        hit.collider->object().layer() != query.combatant_layer && hit.distance < length - 0.5f;
    if (hidden) {
      best = p;
      best_distance = d;
    }
  }
  return best;
}
