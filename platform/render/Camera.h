#pragma once
// The eye the renderer draws from: the first live Camera in the scene (in awake order), looking
// along its object's forward axis (+Z) with +Y up.
#include "platform/core/World.h"

namespace pb {

class Camera : public Listed<Camera> {
 public:
  float fov_degrees = 70.0f;  // vertical field of view
  float near_plane = 0.05f;   // units
  float far_plane = 250.0f;   // units
};

}  // namespace pb
