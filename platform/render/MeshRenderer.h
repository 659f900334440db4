#pragma once
// How a scene object looks: one primitive mesh in one colour, with a surface pattern. The renderer
// draws every live MeshRenderer; game and scene code only set it.
#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/World.h"

namespace pb {

enum class Primitive : std::uint8_t { Box, Sphere, Capsule, Plane, Disc, Cylinder };

/// A pattern the renderer paints over the colour, worked out per pixel (no image files).
enum class Surface : std::uint8_t {
  Plain,
  Planks,      // wooden boards along the longer horizontal axis, with seams and grain
  Concrete,    // mottled grey-brown with faint form lines
  Inflatable,  // glossy, with soft seams and a brighter rim: the bunkers of a paintball field
  Grass,       // streaked turf with mown bands
  Net,         // a see-through mesh of cords (drawn with the transparent meshes)
  Metal,       // smooth and shiny (guns)
  Rubber,      // matt with a fine grip texture
  Glow,        // unlit and bright: muzzle flashes, lenses catching the light
};

class MeshRenderer : public Listed<MeshRenderer> {
 public:
  MeshRenderer(Primitive mesh, glm::vec4 rgba, glm::vec3 extent = glm::vec3(1.0f),
               glm::vec3 centre = glm::vec3(0.0f))
      : primitive(mesh), colour(rgba), size(extent), offset(centre) {}

  Primitive primitive;
  glm::vec4 colour;
  /// Box: edge lengths; Sphere: diameter in x; Capsule: diameter in x, height in y; Plane and
  /// Disc: extent in x and z; Cylinder: diameter in x and z, height in y (units, along the
  /// object's axes, before its scale).
  glm::vec3 size;
  /// Centre of the mesh in the object's frame.
  glm::vec3 offset;
  bool cast_shadow = true;
  /// Drawn as a decal: lifted a little along its normal and drawn after the surfaces it lies on.
  bool decal = false;
  Surface surface = Surface::Plain;
};

}  // namespace pb
