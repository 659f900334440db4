#pragma once
// The eye the renderer draws from: the first live Camera in the scene (in awake order), looking
// along its object's forward axis (+Z) with +Y up.
#include <cmath>

#include "platform/core/World.h"

namespace pb {

class Camera : public Listed<Camera> {
 public:
  float fov_degrees = 70.0f;  // vertical field of view
  /// When above 0, the horizontal field of view in degrees: kept whatever the window's shape,
  /// and fov_degrees is not used.
  float horizontal_fov_degrees = 0.0f;
  /// The player's own view, which follows the field-of-view setting.
  bool follows_view_setting = false;
  /// An onlooker's eye that is no part of the scene (a replay's viewer): the eye whenever it is live.
  bool takes_over = false;

  /// The vertical field of view (degrees) for a window of `aspect` (width / height).
  float vertical_fov(float aspect) const;
  float near_plane = 0.05f;   // units
  float far_plane = 250.0f;   // units

  /// The eye of `world`: its first live camera in awake order, or nullptr.
  static const Camera* eye_of(const World& world);
};

inline const Camera* Camera::eye_of(const World& world) {
  const Camera* first = nullptr;
  if (const LiveList<Camera>* cameras = world.find_live_list<Camera>())
    for (const Camera* c : cameras->items()) {
      if (c->object().is_pending_destroy()) continue;
      if (c->takes_over) return c;
      if (!first) first = c;
    }
  return first;
}

inline float Camera::vertical_fov(float aspect) const {
  if (horizontal_fov_degrees <= 0.0f) return fov_degrees;
  const float half = std::tan(horizontal_fov_degrees * 0.5f * 0.017453292f);
  return 2.0f * std::atan(half / (aspect > 0.01f ? aspect : 0.01f)) * 57.29578f;
}

}  // namespace pb
