#pragma once
// Turns its object steadily about its own up axis (a slowly circling camera). Runs on scaled
// frame time, so it stops while the game is paused.
#include "platform/core/Behaviour.h"

class CameraRotation : public pb::Behaviour {
 public:
  float speed = 10.0f;  // degrees per second; negative turns the other way

  void update() override;
};
