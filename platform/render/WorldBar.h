#pragma once
// A bar drawn in the world (a bot's health bar): centred on its object, facing the eye, in a dark
// frame, filled from the left by the fill amount of `image` and in its colour.
#include <glm/vec2.hpp>

#include "platform/core/World.h"

namespace pb {

class Image;

class WorldBar : public Listed<WorldBar> {
 public:
  glm::vec2 size{1.0f, 0.12f};  // units
  /// Fill amount and colour; a full white bar without one. Kept on the bar's own object tree.
  const Image* image = nullptr;
};

}  // namespace pb
