#pragma once
// Colliders give a scene object a shape in the physics world (PhysicsWorld). A collider on an object
// without a Rigidbody is static; with a Rigidbody on the same object it is kinematic or dynamic as
// that body says. A collider takes part in the world while it is live (its object active in the
// hierarchy): deactivating the object takes it out of every contact and query at once.
//
// Sizes are in world units along the object's own axes and are multiplied by the object's world
// scale. Shape, centre and scale are read when the collider first goes live and when a setter
// changes them; the layer (Object::layer) is read each time it goes live.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace pb {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct Body;
}

class Collider : public Component {
 public:
  enum class Shape : std::uint8_t { Box, Sphere, Capsule, Mesh };

  ~Collider() override;

  Shape shape() const { return shape_; }
  /// Centre of the shape in the object's frame, before scale (units).
  glm::vec3 center() const { return center_; }
  void set_center(glm::vec3 center);
  /// The Rigidbody on the same object, or nullptr for a static collider.
  Rigidbody* attached_rigidbody() const;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 protected:
  Collider(Shape shape, glm::vec3 center) : shape_(shape), center_(center) {}
  /// Rebuilds the shape of a collider that is already in the world.
  void shape_changed();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  Shape shape_;
  glm::vec3 center_;
  PhysicsWorld* physics_ = nullptr;
  detail::Body* body_ = nullptr;
  bool missing_world_logged_ = false;
};

/// An oriented box.
class BoxCollider final : public Collider {
 public:
  /// `size`: full edge lengths (units) [Limit: each > 0].
  explicit BoxCollider(glm::vec3 size = glm::vec3(1.0f), glm::vec3 center = glm::vec3(0.0f))
      : Collider(Shape::Box, center), size_(size) {}
  glm::vec3 size() const { return size_; }
  void set_size(glm::vec3 size);

 private:
  glm::vec3 size_;
};

/// A sphere; with a non-uniform scale the largest axis scale applies.
class SphereCollider final : public Collider {
 public:
  /// `radius` in units [Limit: > 0].
  explicit SphereCollider(float radius = 0.5f, glm::vec3 center = glm::vec3(0.0f))
      : Collider(Shape::Sphere, center), radius_(radius) {}
  float radius() const { return radius_; }
  void set_radius(float radius);

 private:
  float radius_;
};

/// An upright capsule along the object's Y axis.
class CapsuleCollider final : public Collider {
 public:
  /// `radius` in units [Limit: > 0]; `height` end to end, caps included (units); a height below
  /// twice the radius makes a sphere.
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f,
                           glm::vec3 center = glm::vec3(0.0f))
      : Collider(Shape::Capsule, center), radius_(radius), height_(height) {}
  float radius() const { return radius_; }
  float height() const { return height_; }
  void set_size(float radius, float height);

 private:
  float radius_;
  float height_;
};

/// A triangle mesh in the object's frame. Triangle meshes are always static: a Rigidbody on the
/// same object does not move them. A mesh has no inside: overlaps and rays meet only its surface.
class MeshCollider final : public Collider {
 public:
  /// `indices` holds three vertex indices per triangle [Limit: size a multiple of 3, each index
  /// below vertices.size()].
  MeshCollider(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices)
      : Collider(Shape::Mesh, glm::vec3(0.0f)),
        vertices_(std::move(vertices)),
        indices_(std::move(indices)) {}
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace pb
