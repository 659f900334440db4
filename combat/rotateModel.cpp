/*
 * Turns by speed times frame time: 15 degrees per second over 0.02 s gives 0.3 degrees.
 */
#include "combat/rotateModel.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void rotateModel::update() {
  transform().rotate_local(glm::vec3(0, 1, 0), RotationSpeed * time().delta_time());
}
