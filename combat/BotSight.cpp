/*
 * Turns physics overlaps and rays into answers about possible targets. Candidates come from
 * nearby, sorted; in_cone is pure arithmetic on two directions, and in_clear_view spends a ray on
 * one candidate. ShotLine::clear asks more than sight does, because a ball has width and starts at
 * the muzzle rather than at the eye. Both ray checks remember positive answers only, in LineMemo
 * records that compare exact positions, so a step by either side forces fresh rays.
 */
#include "combat/BotSight.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/norm.hpp>

#include "match/SceneTags.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

std::span<const BotSight::Candidate> BotSight::nearby(pb::PhysicsWorld& physics, glm::vec3 here, float radius,
                                                       std::uint32_t layers) {
  const int found = physics.overlap_sphere(here, radius, found_, layers);
  for (int i = 0; i < found; ++i) {
    pb::Object& o = found_[static_cast<std::size_t>(i)]->object();
    const glm::vec3 p = o.transform().position();
    // Squared distance sorts the same as distance and saves a root: a candidate 3 along x and 4
    // along z away gets 25 as its first key.
    candidates_[static_cast<std::size_t>(i)] = {std::tuple(glm::distance2(p, here), p.x, p.z), p, &o};
  }
  // Sorts just the entries filled by this call; those past found are left over from earlier calls.
  std::sort(candidates_.begin(), candidates_.begin() + found,
            [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
  return {candidates_.data(), static_cast<std::size_t>(found)};
}

bool BotSight::in_cone(glm::vec3 ahead, glm::vec3 direction, float half_angle) {
  const float cosine = glm::dot(ahead, glm::normalize(direction));
  // Rounding can push the cosine of two unit vectors slightly past 1, where acos gives NaN, hence
  // the clamp. A cosine of 0.5 gives 60 degrees, inside a half-angle of 75.
  const float angle = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
  return angle < half_angle;
}

bool BotSight::in_clear_view(pb::PhysicsWorld& physics, glm::vec3 here, const pb::Object& candidate,
                             glm::vec3 there, float range, std::uint32_t mask, double now) {
  // A sight line has no middle point, so here fills both from and via, as it does when the memo is
  // stored below.
  for (const LineMemo& m : seen_)
    if (m.holds(candidate.id(), here, here, there, now)) return true;
  pb::RaycastHit hit;
  if (!physics.raycast(here, there - here, range, hit, mask) || hit.collider->object().name() != candidate.name())
    return false;
  // Kept in the slot of this candidate, or else of the oldest memo.
  LineMemo* slot = &seen_[0];
  for (LineMemo& m : seen_) {
    // A candidate's own memo must win over an older one, and the break keeps it chosen; otherwise
    // one candidate could fill several slots. Unused slots have the time -1e9, so they are taken
    // before any real memo is overwritten.
    if (m.who == candidate.id()) {
      slot = &m;
      break;
    }
    if (m.when < slot->when) slot = &m;
  }
  *slot = {candidate.id(), here, here, there, now};
  return true;
}

bool ShotLine::clear(pb::PhysicsWorld& physics, const pb::Object& target, glm::vec3 body, glm::vec3 muzzle,
                     glm::vec3 target_at, float clearance, std::uint32_t mask, double now) {
  if (last_.holds(target.id(), body, muzzle, target_at, now)) return true;
  const bool clear = test(physics, target, body, muzzle, target_at, clearance, mask);
  // A blocked result also wipes the previous clear line, so last_ describes the latest answer or
  // nothing.
  last_ = clear ? LineMemo{target.id(), body, muzzle, target_at, now} : LineMemo{};
  return clear;
}

bool ShotLine::test(pb::PhysicsWorld& physics, const pb::Object& target, glm::vec3 body, glm::vec3 muzzle,
                    glm::vec3 target_at, float clearance, std::uint32_t mask) {
  // What a ball may touch on its way: the target, or another combatant that steps into the line.
  auto passes = [&](const pb::RaycastHit& hit) {
    const pb::Object& o = hit.collider->object();
    return &o == &target || o.layer() == kCombatantLayer;
  };
  pb::RaycastHit hit;
  // The muzzle must not poke through a wall the body stands against.
  const glm::vec3 reach = muzzle - body;
  // A muzzle within 0.0001 units of the body gives no usable direction, so this ray is skipped.
  if (glm::length2(reach) > 1e-8f && physics.raycast(body, reach, glm::length(reach), hit, mask) &&
      !passes(hit))
    return false;
  // A ball that starts touching a wall goes nowhere; rays from inside the wall would not see it.
  pb::Collider* touching[1] = {};
  // Combatants are masked out here for the same reason passes lets them through; one array slot is
  // enough, since a single contact already blocks the shot.
  if (physics.overlap_sphere(muzzle, clearance, touching, mask & ~pb::layer_bit(kCombatantLayer)) > 0)
    return false;
  const glm::vec3 line = target_at - muzzle;
  const float length = glm::length(line);
  // With the target at the muzzle there is no line to test, and the division below would be by
  // nearly zero.
  if (length < 1e-4f) return true;
  const glm::vec3 along = line / length;
  // For a vertical shot the cross product with world up vanishes and cannot be normalised, so the
  // x axis stands in.
  const glm::vec3 side = glm::length2(glm::cross(along, glm::vec3(0, 1, 0))) > 1e-6f
                             ? glm::normalize(glm::cross(along, glm::vec3(0, 1, 0)))
                             : glm::vec3(1, 0, 0);
  const glm::vec3 up = glm::cross(side, along);
  // The centre line and eight around it: the edge of the ball's swept path.
  const float d = clearance * 0.70710678f;
  // Scaling both parts of a diagonal by d keeps it on the same circle as the others: for a
  // clearance of 0.1, 0.0707 each way is 0.1 from the centre.
  const glm::vec3 offsets[] = {glm::vec3(0.0f),    side * clearance, -side * clearance,
                               up * clearance,     -up * clearance,  (side + up) * d,
                               (side - up) * d,    (up - side) * d,  -(side + up) * d};
  constexpr std::size_t kRays = sizeof(offsets) / sizeof(offsets[0]);
  glm::vec3 origins[kRays];
  for (std::size_t i = 0; i < kRays; ++i) origins[i] = muzzle + offsets[i];
  pb::RaycastHit hits[kRays];
  bool found[kRays];
  physics.raycast_parallel(origins, along, length, hits, found, mask);
  // A ray that found nothing is clear, and its entry in hits is not read.
  for (std::size_t i = 0; i < kRays; ++i)
    if (found[i] && !passes(hits[i])) return false;
  return true;
}
