#pragma once
// Position, rotation and scale of a scene object relative to its parent. World values are worked
// out through the parent chain on request. Axes: +Y is up, +Z is forward, +X is right.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>

namespace pb {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return owner_; }

  glm::vec3 local_position() const { return local_position_; }
  glm::quat local_rotation() const { return local_rotation_; }
  glm::vec3 local_scale() const { return local_scale_; }
  void set_local_position(glm::vec3 p) { local_position_ = p; }
  void set_local_rotation(glm::quat r) { local_rotation_ = glm::normalize(r); }
  void set_local_scale(glm::vec3 s) { local_scale_ = s; }

  glm::vec3 position() const;
  glm::quat rotation() const;
  void set_position(glm::vec3 world);
  void set_rotation(glm::quat world);
  void set_position_and_rotation(glm::vec3 world_position, glm::quat world_rotation);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

  /// Turns by `degrees` about `axis` given in the object's own frame (after its local rotation).
  void rotate_local(glm::vec3 axis, float degrees);
  /// Turns to face a world point, keeping world up as up.
  void look_at(glm::vec3 target, glm::vec3 world_up = glm::vec3(0, 1, 0));

  glm::mat4 local_matrix() const;
  glm::mat4 world_matrix() const;
  glm::vec3 transform_point(glm::vec3 local) const;
  glm::vec3 inverse_transform_point(glm::vec3 world) const;

  // Hierarchy. Children are kept in the order they were attached.
  Transform* parent() const { return parent_; }
  /// Re-parents; with keep_world the world pose stays as it was. nullptr makes a root.
  void set_parent(Transform* parent, bool keep_world = true);
  Transform* root();
  Transform* first_child() const { return first_child_; }
  Transform* next_sibling() const { return next_sibling_; }
  int child_count() const;
  /// The direct child with this object name, or nullptr.
  Transform* find(std::string_view name) const;
  bool is_child_of(const Transform& ancestor) const;

 private:
  friend class World;
  void unlink();

  Object& owner_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
  Transform* parent_ = nullptr;
  Transform* first_child_ = nullptr;
  Transform* last_child_ = nullptr;
  Transform* next_sibling_ = nullptr;
  Transform* prev_sibling_ = nullptr;
};

}  // namespace pb
