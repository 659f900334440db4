#pragma once
// A walker on the navigation mesh. While it is in the crowd, the world's NavigationSystem steers
// it towards its destination around walls, cover and other agents, and writes the walk into its
// object's transform: the position (mesh surface + base_offset) and a turn about world up
// towards the direction of travel.
//
// It is in the crowd while its object is active in the hierarchy and the agent is enabled
// (set_agent_enabled). Out of the crowd it stands still, reports zero velocity and leaves the
// transform alone; when it comes back it starts from wherever its object is then, snapped to the
// mesh, and walks on to the destination it had. An object moved by other code while the agent
// walks is followed the same way at the next navigation update. warp() moves object and agent
// at once.
//
// The destination is kept across leaving and rejoining the crowd; a new one replaces it.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace pb {

class NavigationSystem;

class NavMeshAgent : public Component {
 public:
  NavMeshAgent() = default;
  ~NavMeshAgent() override;

  // Movement. Values outside the limits are clamped; changes apply at once.
  /// Top speed, units/s [Limit: >= 0]. Default 3.5.
  float speed() const { return speed_; }
  void set_speed(float units_per_second);
  /// Largest change of velocity, units/s^2 [Limit: >= 0]. Default 8.
  float acceleration() const { return acceleration_; }
  void set_acceleration(float units_per_second_squared);
  /// Fastest turn towards the direction of travel, degrees/s [Limit: >= 0]. Default 120.
  float angular_speed() const { return angular_speed_; }
  void set_angular_speed(float degrees_per_second);
  /// The agent stops once it is this close to its destination, units [Limit: >= 0]. Default 0.
  float stopping_distance() const { return stopping_distance_; }
  void set_stopping_distance(float units);
  /// Radius kept clear of other agents, units [Limit: >= 0.05]. Default 0.5. Walls are kept at
  /// the distance the mesh was built for.
  float radius() const { return radius_; }
  void set_radius(float units);
  /// Height, units [Limit: >= 0.05]. Default 2.
  float height() const { return height_; }
  void set_height(float units);
  /// Height of the object's origin above the mesh surface, units. Default 0.
  float base_offset() const { return base_offset_; }
  void set_base_offset(float units);

  // Crowd membership.
  /// Enabling joins the crowd where the object stands; disabling leaves it. Separate from the
  /// object's active flag: both are needed to walk. Default true.
  void set_agent_enabled(bool enabled);
  bool agent_enabled() const { return agent_enabled_; }
  /// True while the agent is placed on the mesh and walks with the crowd.
  bool is_on_nav_mesh() const { return crowd_index_ >= 0; }

  // Walking.
  /// Walks to the mesh point nearest `destination` (searched within the system's search
  /// extents). False when the agent is not on the mesh or no mesh point is near; the old
  /// destination then stays.
  bool set_destination(glm::vec3 destination);
  /// The destination on the mesh, as set_destination snapped it.
  glm::vec3 destination() const { return destination_; }
  bool has_destination() const { return has_destination_; }
  /// Forgets the destination; the agent slows to a stop.
  void reset_path();
  /// Moves object and agent to the mesh point nearest `position`, keeping the destination.
  /// False (and nothing moves) when no navigation mesh point is near.
  bool warp(glm::vec3 position);

  /// Velocity, units/s; zero while out of the crowd.
  glm::vec3 velocity() const;
  /// True once the agent has come to its destination (within stopping_distance), or as close
  /// as the mesh lets it; false again after a new destination.
  bool has_arrived() const { return has_destination_ && arrived_; }
  /// Walking distance left to the destination, units: along the path's next turns, straight on
  /// past the last one known. 0 without a destination.
  float remaining_distance() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class NavigationSystem;

  /// Joins or leaves the crowd to match is_live() && agent_enabled().
  void refresh_membership();

  float speed_ = 3.5f;
  float acceleration_ = 8.0f;
  float angular_speed_ = 120.0f;
  float stopping_distance_ = 0.0f;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float base_offset_ = 0.0f;
  bool agent_enabled_ = true;

  // Kept by the NavigationSystem.
  NavigationSystem* system_ = nullptr;  // the system this agent is registered with
  int crowd_index_ = -1;                // slot in the crowd; -1 while not placed
  bool placement_reported_ = false;     // a failed placement was logged already
  bool has_destination_ = false;
  bool arrived_ = false;
  glm::vec3 destination_{0.0f};
  glm::vec3 written_position_{0.0f};  // where the system last put (or found) the object
  // The last destination asked for and the mesh point it snapped to, so asking again for the same
  // point (a bot re-aiming at a target that stands still) skips the nearest-polygon search.
  bool snap_valid_ = false;
  glm::vec3 snap_asked_{0.0f};
  glm::vec3 snap_point_{0.0f};
  std::uint64_t snap_poly_ = 0;
};

}  // namespace pb
