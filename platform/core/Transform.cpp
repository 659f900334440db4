/*
 * Works out world poses by walking up the parent chain on each request; nothing is cached, so the
 * cost grows with depth. The world setters go the other way and store a local value found through
 * the parent's inverse. Children form a doubly linked list under their parent. set_parent unlinks,
 * appends at the end of the new parent's list, restores the world pose if asked, and then has the
 * World refresh the active state.
 */
#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace pb {

glm::mat4 Transform::local_matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
  m *= glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

glm::mat4 Transform::world_matrix() const {
  return parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
}

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->world_matrix() * glm::vec4(local_position_, 1.0f))
                 : local_position_;
}

glm::quat Transform::rotation() const {
  // Combines rotations only, so scale plays no part; under an unevenly scaled parent this can
  // differ from the axes of world_matrix.
  return parent_ ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

void Transform::set_position(glm::vec3 world) {
  local_position_ =
      parent_ ? glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(world, 1.0f)) : world;
}

void Transform::set_rotation(glm::quat world) {
  world = glm::normalize(world);
  local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

void Transform::set_position_and_rotation(glm::vec3 world_position, glm::quat world_rotation) {
  set_position(world_position);
  set_rotation(world_rotation);
}

void Transform::rotate_local(glm::vec3 axis, float degrees) {
  local_rotation_ =
      glm::normalize(local_rotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

void Transform::look_at(glm::vec3 target, glm::vec3 world_up) {
  const glm::vec3 dir = target - position();
  // A target closer than about 1e-6 units gives no usable direction to normalize, so the rotation
  // stays as it was.
  if (glm::dot(dir, dir) < 1e-12f) return;
  set_rotation(glm::quatLookAtLH(glm::normalize(dir), world_up));
}

glm::vec3 Transform::transform_point(glm::vec3 local) const {
  return glm::vec3(world_matrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverse_transform_point(glm::vec3 world) const {
  return glm::vec3(glm::inverse(world_matrix()) * glm::vec4(world, 1.0f));
}

void Transform::unlink() {
  if (!parent_) return;
  if (prev_sibling_) prev_sibling_->next_sibling_ = next_sibling_;
  else parent_->first_child_ = next_sibling_;
  if (next_sibling_) next_sibling_->prev_sibling_ = prev_sibling_;
  else parent_->last_child_ = prev_sibling_;
  // Only the link upward is cut; this transform's own children stay attached to it.
  parent_ = next_sibling_ = prev_sibling_ = nullptr;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->is_child_of(*this)) return;  // would make a cycle
  // Read before unlink, because both values are worked out through the old parent.
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  unlink();
  if (parent) {
    parent_ = parent;
    prev_sibling_ = parent->last_child_;
    if (parent->last_child_) parent->last_child_->next_sibling_ = this;
    else parent->first_child_ = this;
    parent->last_child_ = this;
  }
  if (keep_world) {
    set_position(wp);
    set_rotation(wr);
  }
  // Comes last, since the World reads the new parent to decide whether this object and its
  // children are active.
  owner_.world().refresh_after_reparent(owner_);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::child_count() const {
  int n = 0;
  for (Transform* c = first_child_; c; c = c->next_sibling_) ++n;
  return n;
}

Transform* Transform::find(std::string_view name) const {
  for (Transform* c = first_child_; c; c = c->next_sibling_)
    if (c->owner_.name() == name) return c;
  return nullptr;
}

bool Transform::is_child_of(const Transform& ancestor) const {
  for (const Transform* t = parent_; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace pb
