#pragma once
// Turns a model on display steadily about its own up axis. Runs on scaled frame time.
#include "platform/core/Behaviour.h"

class rotateModel : public pb::Behaviour {
 public:
  float RotationSpeed = 15.0f;  // degrees per second; negative turns the other way

  void update() override;
};
