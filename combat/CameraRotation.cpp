/*
 * Scales the turn by frame time, making speed frame-rate independent.
 */
#include "combat/CameraRotation.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void CameraRotation::update() {
  transform().rotate_local(glm::vec3(0, 1, 0), speed * time().delta_time());
}
