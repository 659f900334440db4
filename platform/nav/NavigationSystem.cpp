#include "platform/nav/NavigationSystem.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshImpl.h"

namespace pb {

namespace {

// Destinations closer than this to the current one are the same request.
constexpr float kSameDestination = 1e-3f;
// A destination moved by at most this much is followed along the existing path instead of
// planning anew: cheap for targets that walk a little every frame.
constexpr float kFollowDistance = 1.0f;
// An agent this close to the end of its path has arrived even with a stopping distance of 0;
// the crowd's own slowing down would otherwise only creep towards the point.
constexpr float kArrivalTolerance = 0.05f;
// An object found this far from where the system last put it was moved by other code.
constexpr float kMovedTolerance = 1e-3f;
// Below this horizontal speed the agent keeps its facing.
constexpr float kTurnMinSpeed = 0.05f;
constexpr int kTargetQueryNodes = 256;

glm::vec3 to_vec(const float* v) { return {v[0], v[1], v[2]}; }
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// How far round an agent the crowd looks for neighbours and walls to steer round.
float collision_query_range(const NavMeshAgent& agent) { return agent.radius() * 12.0f; }
// The crowd's look round an agent with no other agent near: as far as an agent touching it would
// stand. It steers round nothing then, and a wide look would only gather wall segments nobody
// uses; a narrow one is gathered often but costs little.
float alone_query_range(const NavMeshAgent& agent) { return agent.radius() * 2.0f; }

dtCrowdAgentParams crowd_parameters(const NavMeshAgent& agent) {
  dtCrowdAgentParams p{};
  p.radius = agent.radius();
  p.height = agent.height();
  p.maxAcceleration = agent.acceleration();
  p.maxSpeed = agent.speed();
  // Neighbours and walls within a few strides are steered round; a clear line of sight this far
  // ahead shortcuts the path.
  p.collisionQueryRange = collision_query_range(agent);
  p.pathOptimizationRange = agent.radius() * 30.0f;
  // No separation push: near its goal an agent slows down, and the push of a neighbour walking
  // the other way can cancel its pull exactly, leaving both standing short of their goals.
  // Avoidance steering and the crowd's collision step keep agents apart without it.
  p.separationWeight = 0.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS |
                  DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

// Signed angle from `from` to `to`, both radians, wrapped into [-pi, pi].
float angle_between(float from, float to) {
  float d = std::fmod(to - from, glm::two_pi<float>());
  if (d > glm::pi<float>()) d -= glm::two_pi<float>();
  if (d < -glm::pi<float>()) d += glm::two_pi<float>();
  return d;
}

}  // namespace

struct NavigationSystem::Crowd {
  Crowd() = default;
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;
  ~Crowd() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
  }
  dtCrowd* crowd = nullptr;
  dtNavMeshQuery* query = nullptr;  // moves path ends of agents following a moving destination
};

NavigationSystem::NavigationSystem(World& world, std::shared_ptr<const NavMesh> mesh,
                                   const CrowdSettings& settings)
    : world_(world), settings_(settings) {
  settings_.max_agents = std::max(1, settings_.max_agents);
  if (!(settings_.max_agent_radius > 0.0f)) settings_.max_agent_radius = 1.0f;
  world_.add_system(this);
  if (!world_.navigation()) world_.set_navigation(this);
  set_nav_mesh(std::move(mesh));
}

NavigationSystem::~NavigationSystem() {
  for (NavMeshAgent* a : agents_) {
    a->crowd_index_ = -1;
    a->system_ = nullptr;
  }
  world_.remove_system(this);
  if (world_.navigation() == this) world_.set_navigation(world_.system<NavigationSystem>());
}

void NavigationSystem::set_nav_mesh(std::shared_ptr<const NavMesh> mesh) {
  for (NavMeshAgent* a : agents_) {
    unplace(*a);
    a->snap_valid_ = false;
  }
  crowd_.reset();
  mesh_ = std::move(mesh);
  if (!mesh_ || !mesh_->valid()) {
    if (mesh_) log::error("Navigation: the navigation mesh is empty; agents stand still");
    return;
  }
  auto crowd = std::make_unique<Crowd>();
  crowd->crowd = dtAllocCrowd();
  crowd->query = dtAllocNavMeshQuery();
  dtNavMesh* detour_mesh = mesh_->impl_->mesh;
  if (!crowd->crowd || !crowd->query ||
      !crowd->crowd->init(settings_.max_agents, settings_.max_agent_radius, detour_mesh) ||
      dtStatusFailed(crowd->query->init(detour_mesh, kTargetQueryNodes))) {
    log::error("Navigation: could not start the crowd for " + std::to_string(settings_.max_agents) +
               " agents; agents stand still");
    return;
  }
  crowd_ = std::move(crowd);
  for (NavMeshAgent* a : agents_) place(*a);
}

int NavigationSystem::agents_on_mesh() const {
  return static_cast<int>(
      std::count_if(agents_.begin(), agents_.end(), [](auto* a) { return a->crowd_index_ >= 0; }));
}

// ---------------------------------------------------------------------------------------------
// Membership

void NavigationSystem::join(NavMeshAgent& agent) {
  if (agent.system_ == this) return;
  agent.system_ = this;
  agent.snap_valid_ = false;  // snapped on another system's mesh, if any
  agents_.push_back(&agent);
  place(agent);
}

void NavigationSystem::leave(NavMeshAgent& agent) {
  const bool freed_a_place = agent.crowd_index_ >= 0;
  unplace(agent);
  std::erase(agents_, &agent);
  agent.system_ = nullptr;
  if (freed_a_place)  // the first agent waiting for room takes it
    for (NavMeshAgent* a : agents_)
      if (a->crowd_index_ < 0 && place(*a)) break;
}

bool NavigationSystem::place(NavMeshAgent& agent) {
  if (agent.crowd_index_ >= 0) return true;
  if (!crowd_) return false;
  const glm::vec3 position = agent.transform().position();
  const glm::vec3 foot = position - glm::vec3(0.0f, agent.base_offset(), 0.0f);
  glm::vec3 on_mesh;
  if (!finite(foot) || !mesh_->impl_->nearest(foot, settings_.search_extents, on_mesh)) {
    if (!agent.placement_reported_)
      log::warning("Navigation: '" + agent.object().name() +
                   "' is not near the navigation mesh; its agent waits");
    agent.placement_reported_ = true;
    return false;
  }
  const dtCrowdAgentParams params = crowd_parameters(agent);
  const int index = crowd_->crowd->addAgent(&on_mesh.x, &params);
  if (index < 0) {
    if (!agent.placement_reported_)
      log::warning("Navigation: the crowd is full (max_agents " +
                   std::to_string(settings_.max_agents) + "); the agent of '" +
                   agent.object().name() + "' waits");
    agent.placement_reported_ = true;
    return false;
  }
  agent.crowd_index_ = index;
  agent.placement_reported_ = false;
  agent.written_position_ = position;
  agent.arrived_ = false;
  if (agent.has_destination_) {
    agent.has_destination_ = false;  // so the request below is not taken as a repeat
    request_destination(agent, agent.destination_);
  }
  return true;
}

void NavigationSystem::unplace(NavMeshAgent& agent) {
  if (agent.crowd_index_ < 0) return;
  if (crowd_) crowd_->crowd->removeAgent(agent.crowd_index_);
  agent.crowd_index_ = -1;
}

void NavigationSystem::push_parameters(const NavMeshAgent& agent) {
  if (agent.crowd_index_ < 0) return;
  const dtCrowdAgentParams params = crowd_parameters(agent);
  crowd_->crowd->updateAgentParameters(agent.crowd_index_, &params);
}

// ---------------------------------------------------------------------------------------------
// Requests

bool NavigationSystem::request_destination(NavMeshAgent& agent, glm::vec3 destination) {
  if (agent.crowd_index_ < 0 || !finite(destination)) return false;
  glm::vec3 target;
  dtPolyRef target_ref;
  if (agent.snap_valid_ && agent.snap_asked_ == destination) {
    target = agent.snap_point_;
    target_ref = static_cast<dtPolyRef>(agent.snap_poly_);
  } else {
    target_ref = mesh_->impl_->nearest(destination, settings_.search_extents, target);
    if (!target_ref) return false;
    agent.snap_valid_ = true;
    agent.snap_asked_ = destination;
    agent.snap_point_ = target;
    agent.snap_poly_ = target_ref;
  }

  dtCrowdAgent* ag = crowd_->crowd->getEditableAgent(agent.crowd_index_);
  const float moved = glm::distance(target, agent.destination_);
  if (agent.has_destination_ && moved < kSameDestination &&
      (agent.arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_FAILED))
    return true;

  if (agent.has_destination_ && !agent.arrived_ && moved <= kFollowDistance &&
      ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial) {
    const dtQueryFilter* filter = crowd_->crowd->getFilter(ag->params.queryFilterType);
    ag->corridor.moveTargetPosition(&target.x, crowd_->query, filter);
    if (glm::distance(to_vec(ag->corridor.getTarget()), target) < kSameDestination) {
      // Keep the crowd's own record in step, so a later replan aims at the new point.
      ag->targetRef = ag->corridor.getLastPoly();
      std::copy_n(&target.x, 3, ag->targetPos);
      agent.destination_ = target;
      return true;
    }
    // Blocked on the way (a wall between old and new end): plan the whole path below.
  }

  if (!crowd_->crowd->requestMoveTarget(agent.crowd_index_, target_ref, &target.x)) return false;
  agent.destination_ = target;
  agent.has_destination_ = true;
  agent.arrived_ = false;
  return true;
}

void NavigationSystem::reset_destination(NavMeshAgent& agent) {
  if (agent.crowd_index_ >= 0) crowd_->crowd->resetMoveTarget(agent.crowd_index_);
  agent.has_destination_ = false;
  agent.arrived_ = false;
}

bool NavigationSystem::warp(NavMeshAgent& agent, glm::vec3 position) {
  if (!crowd_ || !finite(position)) return false;
  const glm::vec3 offset(0.0f, agent.base_offset(), 0.0f);
  glm::vec3 on_mesh;
  if (!mesh_->impl_->nearest(position - offset, settings_.search_extents, on_mesh)) return false;
  agent.transform().set_position(on_mesh + offset);
  if (agent.crowd_index_ >= 0) {
    unplace(agent);
    place(agent);
  }
  return true;
}

glm::vec3 NavigationSystem::velocity(const NavMeshAgent& agent) const {
  if (agent.crowd_index_ < 0) return glm::vec3(0.0f);
  return to_vec(crowd_->crowd->getAgent(agent.crowd_index_)->vel);
}

float NavigationSystem::remaining_distance(const NavMeshAgent& agent) const {
  if (agent.crowd_index_ < 0 || !agent.has_destination_) return 0.0f;
  const dtCrowdAgent* ag = crowd_->crowd->getAgent(agent.crowd_index_);
  const glm::vec3 position = to_vec(ag->npos);
  if (agent.arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
    return glm::distance(position, agent.destination_);
  float distance = 0.0f;
  glm::vec3 previous = position;
  for (int i = 0; i < ag->ncorners; ++i) {
    const glm::vec3 corner = to_vec(&ag->cornerVerts[i * 3]);
    distance += glm::distance(previous, corner);
    previous = corner;
  }
  if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
    distance += glm::distance(previous, to_vec(ag->corridor.getTarget()));
  return distance;
}

// ---------------------------------------------------------------------------------------------
// Frame

void NavigationSystem::frame_update(float dt) {
  if (!(dt > 0.0f) || !crowd_) return;

  for (NavMeshAgent* a : agents_) {
    if (a->crowd_index_ < 0) {
      place(*a);
    } else if (glm::distance(a->transform().position(), a->written_position_) > kMovedTolerance) {
      unplace(*a);  // teleported by other code: start again from there
      place(*a);
    }
  }

  gate_avoidance();
  crowd_->crowd->update(dt, nullptr);

  for (NavMeshAgent* a : agents_) {
    if (a->crowd_index_ < 0) continue;
    const dtCrowdAgent* ag = crowd_->crowd->getAgent(a->crowd_index_);
    if (a->has_destination_ && !a->arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      // Without a target the crowd brakes at full acceleration; start early enough to come to
      // rest at the stopping distance.
      const float speed = glm::length(to_vec(ag->vel));
      const float braking =
          a->acceleration() > 0.0f ? speed * speed / (2.0f * a->acceleration()) : 0.0f;
      const float remaining = remaining_distance(*a);
      if (remaining <= kArrivalTolerance || remaining <= a->stopping_distance() + braking) {
        crowd_->crowd->resetMoveTarget(a->crowd_index_);
        a->arrived_ = true;
      }
    }
    write_transform(*a, dt);
  }
}

void NavigationSystem::gate_avoidance() {
  // The crowd's avoidance samples candidate velocities against nearby agents and walls. With no
  // agent near it only steers round walls, which the path along the mesh keeps clear of anyway,
  // at the cost of dozens of samples a frame: it runs only while another agent is near enough to
  // be a neighbour in this step (the crowd's own test: within the query range across, the
  // heights overlapping). An agent alone also looks only just round itself for walls and
  // neighbours; when one comes near, its walls are gathered afresh at the full range.
  dtCrowd& crowd = *crowd_->crowd;
  for (NavMeshAgent* a : agents_) {
    if (a->crowd_index_ < 0) continue;
    dtCrowdAgent* ag = crowd.getEditableAgent(a->crowd_index_);
    const float range = collision_query_range(*a);
    bool near = false;
    for (const NavMeshAgent* b : agents_) {
      if (b == a || b->crowd_index_ < 0) continue;
      const dtCrowdAgent* other = crowd.getAgent(b->crowd_index_);
      const float dy = ag->npos[1] - other->npos[1];
      if (std::fabs(dy) >= (ag->params.height + other->params.height) / 2.0f) continue;
      const float dx = ag->npos[0] - other->npos[0];
      const float dz = ag->npos[2] - other->npos[2];
      if (dx * dx + dz * dz <= range * range) {
        near = true;
        break;
      }
    }
    if (near) {
      ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      if (ag->params.collisionQueryRange != range) {
        ag->params.collisionQueryRange = range;
        ag->boundary.reset();
      }
    } else {
      ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
      ag->params.collisionQueryRange = alone_query_range(*a);
    }
  }
}

void NavigationSystem::write_transform(NavMeshAgent& agent, float dt) {
  const dtCrowdAgent* ag = crowd_->crowd->getAgent(agent.crowd_index_);
  Transform& t = agent.transform();
  t.set_position(to_vec(ag->npos) + glm::vec3(0.0f, agent.base_offset(), 0.0f));
  agent.written_position_ = t.position();

  // Turn about world up towards the direction of travel, no faster than angular_speed.
  const glm::vec2 travel(ag->vel[0], ag->vel[2]);
  if (glm::length(travel) < kTurnMinSpeed) return;
  const float wanted = std::atan2(travel.x, travel.y);
  const glm::vec3 forward = t.forward();
  const float current = glm::length(glm::vec2(forward.x, forward.z)) > 1e-4f
                            ? std::atan2(forward.x, forward.z)
                            : wanted;
  const float max_turn = glm::radians(agent.angular_speed()) * dt;
  const float turn = std::clamp(angle_between(current, wanted), -max_turn, max_turn);
  t.set_rotation(glm::angleAxis(current + turn, glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace pb
