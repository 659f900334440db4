#pragma once
// How a scene object looks: one primitive mesh in one colour. The renderer draws every live
// MeshRenderer; game and scene code only set it.
#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace pb {

enum class Primitive : std::uint8_t { Box, Sphere, Capsule, Plane, Disc };

class MeshRenderer : public Component {
 public:
  MeshRenderer(Primitive mesh, glm::vec4 rgba, glm::vec3 extent = glm::vec3(1.0f),
               glm::vec3 centre = glm::vec3(0.0f))
      : primitive(mesh), colour(rgba), size(extent), offset(centre) {}

  Primitive primitive;
  glm::vec4 colour;
  /// Box: edge lengths; Sphere: diameter in x; Capsule: diameter in x, height in y; Plane and
  /// Disc: extent in x and z (units, along the object's axes, before its scale).
  glm::vec3 size;
  /// Centre of the mesh in the object's frame.
  glm::vec3 offset;
  bool cast_shadow = true;
  /// Drawn as a decal: lifted a little along its normal and drawn after the surfaces it lies on.
  bool decal = false;
};

}  // namespace pb
