#pragma once
// Moves every NavMeshAgent of one world over one navigation mesh as a crowd: agents follow their
// paths, steer round each other and keep apart. Registered with the world on construction, it
// steps once a frame after the behaviours' updates with the scaled frame time, so a time scale of
// 0 holds every agent where it is.
//
// One frame (frame_update):
//   1. place agents that wait for the mesh; follow objects that other code has moved
//   2. step the crowd by the frame time, avoidance steering only for agents with another near
//   3. stop agents that have reached their destination
//   4. write positions and facing into the agents' transforms
//
// The system must go before its world does. Agents that go live while no system is in their
// world stay still (one warning) and join on their next set_destination, warp or enable; scene
// builds awaken their objects only after the build, so a system made anywhere in the build is
// found. Same inputs and frame times give the same walk.
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/nav/NavMesh.h"

namespace pb {

class NavMeshAgent;

struct CrowdSettings {
  /// Agents in the crowd at once; more wait until a place is free [Limit: >= 1].
  int max_agents = 32;
  /// Largest agent radius; sizes the neighbour search, units [Limit: > 0].
  float max_agent_radius = 1.0f;
  /// Half size of the box searched for the nearest mesh point when an agent is placed or given
  /// a destination, units.
  glm::vec3 search_extents = NavMesh::kDefaultSearchExtents;
};

class NavigationSystem final : public System {
 public:
  /// Adds itself to `world`. `mesh` may be empty or null: agents then wait for set_nav_mesh.
  NavigationSystem(World& world, std::shared_ptr<const NavMesh> mesh,
                   const CrowdSettings& settings = {});
  /// Takes every agent out of the crowd and removes itself from the world.
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  /// Swaps the mesh (a new arena): every agent is placed again where its object stands and
  /// walks on to its destination.
  void set_nav_mesh(std::shared_ptr<const NavMesh> mesh);
  /// The mesh agents walk on; null before one is given.
  const NavMesh* nav_mesh() const { return mesh_.get(); }
  const CrowdSettings& settings() const { return settings_; }
  /// Agents placed on the mesh now.
  int agents_on_mesh() const;

  void frame_update(float dt) override;

 private:
  friend class NavMeshAgent;
  struct Crowd;

  void join(NavMeshAgent& agent);
  void leave(NavMeshAgent& agent);
  /// Puts a registered agent into the crowd at its object's position; false when it cannot be.
  bool place(NavMeshAgent& agent);
  void unplace(NavMeshAgent& agent);
  void push_parameters(const NavMeshAgent& agent);
  bool request_destination(NavMeshAgent& agent, glm::vec3 destination);
  void reset_destination(NavMeshAgent& agent);
  bool warp(NavMeshAgent& agent, glm::vec3 position);
  glm::vec3 velocity(const NavMeshAgent& agent) const;
  float remaining_distance(const NavMeshAgent& agent) const;
  void write_transform(NavMeshAgent& agent, float dt);
  /// Turns the crowd's avoidance steering on for the agents with a neighbour this step, off for
  /// the others.
  void gate_avoidance();

  World& world_;
  std::shared_ptr<const NavMesh> mesh_;
  CrowdSettings settings_;
  std::unique_ptr<Crowd> crowd_;
  std::vector<NavMeshAgent*> agents_;  // registered, in the order they joined
};

}  // namespace pb
