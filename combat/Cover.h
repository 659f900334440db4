#pragma once
// Cover: a roaming point near a combatant that a threat cannot see. Bots that break off a fight
// and the simulator's player that backs off both look for it the same way.
#include <cstdint>
#include <span>

#include <glm/vec3.hpp>

#include "platform/core/Handle.h"

namespace pb {
class Object;
class PhysicsWorld;
}  // namespace pb

struct CoverQuery {
  glm::vec3 here{0.0f};    // who is looking for cover
  glm::vec3 threat{0.0f};  // the eye it hides from
  float max_distance = 18.0f;
  float min_distance = 1.5f;  // nearer than this is where it already stands
  std::uint32_t mask = 0;     // layers the threat's line of sight meets
  int combatant_layer = 0;    // a combatant in the way hides nothing: it may step aside
};

/// The nearest of `points` within the query's distances whose line from the threat ends on
/// something other than a combatant at least half a unit short of the point; none when there is
/// none.
pb::Object* FindCover(pb::PhysicsWorld& physics, std::span<const pb::Handle<pb::Object>> points,
                      const CoverQuery& query);
