/*
 * Keeps the agent's settings and hands whatever needs the crowd to the NavigationSystem in
 * system_. That pointer is set by join and cleared by leave, so while it is null the setters only
 * store, and placement reads the stored values later. Registered is not the same as placed:
 * system_ may be set while crowd_index_ is still -1.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/nav/NavigationSystem.h"

namespace pb {

namespace {
// NaN falls to the minimum too.
float at_least(float value, float minimum) { return value >= minimum ? value : minimum; }
}  // namespace

NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->leave(*this);
}

void NavMeshAgent::set_speed(float units_per_second) {
  speed_ = at_least(units_per_second, 0.0f);
  if (system_) system_->push_parameters(*this);
}

void NavMeshAgent::set_acceleration(float units_per_second_squared) {
  acceleration_ = at_least(units_per_second_squared, 0.0f);
  if (system_) system_->push_parameters(*this);
}

void NavMeshAgent::set_angular_speed(float degrees_per_second) {
  // Not pushed: write_transform reads it afresh whenever it turns the object.
  angular_speed_ = at_least(degrees_per_second, 0.0f);
}

void NavMeshAgent::set_stopping_distance(float units) {
  stopping_distance_ = at_least(units, 0.0f);
}

void NavMeshAgent::set_radius(float units) {
  radius_ = at_least(units, 0.05f);
  // The crowd's ranges scale with the radius: 0.5 gives a neighbour range of 6 and a path shortcut
  // range of 15.
  if (system_) system_->push_parameters(*this);
}

void NavMeshAgent::set_height(float units) {
  height_ = at_least(units, 0.05f);
  if (system_) system_->push_parameters(*this);
}

void NavMeshAgent::set_base_offset(float units) {
  // NaN or infinity keeps the old offset, since it is added to the position written to the
  // transform.
  if (std::isfinite(units)) base_offset_ = units;
}

void NavMeshAgent::set_agent_enabled(bool enabled) {
  agent_enabled_ = enabled;
  refresh_membership();
}

void NavMeshAgent::refresh_membership() {
  const bool wanted = is_live() && agent_enabled_;
  if (wanted && !system_) {
    if (auto* system = world().navigation()) {
      system->join(*this);
    } else if (!placement_reported_) {
      log::warning("Navigation: no NavigationSystem in the world of '" + object().name() +
                   "'; its agent stands still");
      placement_reported_ = true;
    }
  } else if (!wanted && system_) {
    system_->leave(*this);
  }
}

bool NavMeshAgent::set_destination(glm::vec3 destination) {
  refresh_membership();
  // Placing here lets a waiting agent take a destination without waiting for the next frame; an
  // agent already placed passes straight through.
  if (!system_ || !system_->place(*this)) return false;
  return system_->request_destination(*this, destination);
}

void NavMeshAgent::reset_path() {
  if (system_)
    system_->reset_destination(*this);
  else
    has_destination_ = arrived_ = false;
}

bool NavMeshAgent::warp(glm::vec3 position) {
  refresh_membership();
  // An agent out of the crowd has no system_, so the world's system finds the mesh point and moves
  // just the object.
  NavigationSystem* system = system_ ? system_ : world().navigation();
  return system && system->warp(*this, position);
}

glm::vec3 NavMeshAgent::velocity() const {
  return system_ ? system_->velocity(*this) : glm::vec3(0.0f);
}

float NavMeshAgent::remaining_distance() const {
  return system_ ? system_->remaining_distance(*this) : 0.0f;
}

void NavMeshAgent::on_enable() { refresh_membership(); }
void NavMeshAgent::on_disable() { refresh_membership(); }
void NavMeshAgent::on_destroy() {
  // leave clears system_, so the destructor does not leave twice.
  if (system_) system_->leave(*this);
}

}  // namespace pb
